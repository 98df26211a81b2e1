// What the fail and complete screens share: the skin card that fills up with this level's
// skin score and reveals a newly unlocked skin, the first button that offers one rewarded
// video for Game Points, and the second button that leaves the level.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/screens/ImageSet.h"
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"
#include "game/skins/SkinReveal.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class ResultWindow : public UIWindow {
 public:
  // Scene data.
  engine::Ref<engine::Button> _firstButton;   // offers the rewarded video
  engine::Ref<engine::Button> _secondButton;  // shown after the video: leaves the level
  engine::Ref<engine::GameObject> CoinsPanel;
  engine::Ref<engine::Text> CoinsText;
  engine::Ref<engine::Text> _levelText;
  engine::Ref<engine::Image> _back;
  engine::Ref<engine::GameObject> _slingshot;  // the skin card
  engine::Ref<engine::Image> _mainImage;
  engine::Ref<engine::Image> _silhouetteImage;
  std::vector<ImageSet> _setsImage;
  std::shared_ptr<const engine::AudioClip> _openNewSkin;
  float _endSize = 1.1f;
  float _animationTime = 0.7f;

  void Setup(UIManager& uiManager) override;
  void Teardown() override;

  // The skin reveal, after delay seconds; nothing to reveal: the first button is enabled.
  void RunReveal(float delay);
  void AnimationNewSkin(const SkinReveal& reveal);
  // Fades the first button in; once faded it becomes interactable and pulses.
  void EnableFirstButton();
  // The rewarded-video offer: taken at most once per screen.
  void ClickFirstButton();
  void ClickSecondButton();

  bool OfferTaken() const { return offerTaken_; }
  // The running reveal's fill value (for tests and the UI dump).
  float RevealValue() const { return revealValue_; }

 protected:
  virtual void AnimationWindow() = 0;
  virtual void LeaveLevel() = 0;
  void HideFirstButtonImage();
  UIManager* _uiManager = nullptr;
  engine::ConnectionList connections_;

 private:
  ButtonListeners buttons_;
  bool offerTaken_ = false;
  float revealValue_ = 0;
};

}  // namespace game
