// The fail screen: the level's progress, the consolation coins, the skin card, one rewarded
// video offer, and the restart.
#pragma once
#include "game/screens/ResultWindow.h"

namespace game {

class IConsolationCoins;
class ProgressBar;

class FailWindow : public ResultWindow {
 public:
  engine::Ref<engine::Text> _coinsReward;
  engine::Ref<ProgressBar> _levelProgressBar;
  IConsolationCoins* _coinsAsset = nullptr;  // the level's coin asset; lives as long as the level

  void Setup(UIManager& uiManager) override;
  const char* WindowName() const override { return "FailWindow"; }

 protected:
  void AnimationWindow() override;
  void LeaveLevel() override;
};

}  // namespace game
