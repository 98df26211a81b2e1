// The level-complete screen: the caption and background fade in, the logo scales in, then the
// skin card; one rewarded video offer (tappable from the start), and the next level.
#pragma once
#include "engine/tween/Tween.h"
#include "game/screens/ResultWindow.h"

namespace game {

class GameCompleteWindow : public ResultWindow {
 public:
  engine::Ref<engine::Image> _background;
  engine::Ref<engine::GameObject> _logo;

  const char* WindowName() const override { return "GameCompleteWindow"; }
  void Teardown() override;
  void AnimationSecondPart();

 protected:
  void AnimationWindow() override;
  void LeaveLevel() override;

 private:
  engine::Sequence _sequence;
};

}  // namespace game
