/*
 * Runs a result screen from its showing to the exit. A subclass's AnimationWindow starts the
 * visuals; RunReveal fills the skin card, AnimationNewSkin finishes it, and EnableFirstButton then
 * fades in the video offer. Taking the offer swaps the first button for the second, which leaves
 * the level through the subclass's LeaveLevel. Once offerTaken_ is set it stays set, and a late
 * fade can no longer enable the first button.
 */
#include "game/screens/ResultWindow.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenPorts.h"
#include "game/screens/UIManager.h"
#include "game/skins/SkinController.h"

namespace game {

namespace {
engine::Image* ImageOf(const engine::Ref<engine::Button>& button) {
  engine::Button* b = button.Get();
  return b ? b->gameObject()->GetComponent<engine::Image>() : nullptr;
}
engine::GameObject* ObjectOf(const engine::Ref<engine::Button>& button) {
  engine::Button* b = button.Get();
  return b ? b->gameObject() : nullptr;
}
}  // namespace

void ResultWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  buttons_.Add(_firstButton, [this] { ClickFirstButton(); });
  buttons_.Add(_secondButton, [this] { ClickSecondButton(); });
  connections_.Add(OnShowing.Connect([this] { AnimationWindow(); }));
}

void ResultWindow::Teardown() {
  // The reveal's tweens are this window's: they end with it.
  engine::Tweens::Kill(this);
  KillTweens(_firstButton);
  KillTweens(_secondButton);
  // The unlock bounce runs on the card without this window as its target, so it is killed
  // separately.
  if (engine::GameObject* card = _slingshot.Get()) engine::Tweens::Kill(card);
  buttons_.RemoveAll();
  connections_.Clear();
}

// Only the alpha goes to 0 and the object stays active, so EnableFirstButton can fade the same
// picture and captions back in.
void ResultWindow::HideFirstButtonImage() {
  if (engine::Image* image = ImageOf(_firstButton)) image->SetAlpha(0);
  // The button's caption goes with its picture.
  if (engine::GameObject* go = ObjectOf(_firstButton))
    for (engine::Text* caption : go->GetComponentsInChildren<engine::Text>(true)) caption->SetAlpha(0);
  SetInteractable(_firstButton, false);
}

void ResultWindow::RunReveal(float delay) {
  if (!_uiManager) return;
  std::optional<SkinReveal> plan = SkinReveal::For(_uiManager->SkinController(), _setsImage.size());
  if (!plan) {
    EnableFirstButton();
    return;
  }
  SetActive(_slingshot.Get(), true);
  // For was given the number of image sets, and num must lie below it, since the index is not
  // checked again here.
  const ImageSet& set = _setsImage[static_cast<size_t>(plan->num)];
  if (engine::Image* main = _mainImage.Get()) {
    main->SetSprite(set.Main);
    main->SetFillAmount(plan->from);
  }
  if (engine::Image* silhouette = _silhouetteImage.Get()) silhouette->SetSprite(set.Silhouette);
  // Set before the delay, so RevealValue reports the starting fill while the tween still waits.
  revealValue_ = plan->from;
  engine::Ref<engine::Image> main = _mainImage;
  // The completion callback runs after this method has returned, so it needs its own copy of the
  // plan.
  SkinReveal reveal = *plan;
  engine::Tweens::Float(plan->from, plan->to, plan->duration,
                        [this, main](float v) {
                          revealValue_ = v;
                          if (engine::Image* m = main.Get()) m->SetFillAmount(v);
                        })
      .SetDelay(delay)
      .SetTarget(this)
      .OnComplete([this, reveal] { AnimationNewSkin(reveal); });
}

void ResultWindow::AnimationNewSkin(const SkinReveal& reveal) {
  if (reveal.unlocks && _uiManager) {
    PlayClip(_openNewSkin);
    // Distributes the level's score now and saves it with the selection, so the record never
    // holds a selected skin that is still locked.
    _uiManager->SkinController().SelectRevealedSkin(reveal.num);
    if (engine::Image* silhouette = _silhouetteImage.Get()) silhouette->gameObject()->SetActive(false);
    if (engine::GameObject* card = _slingshot.Get())
      engine::Tweens::Scale(card->transform(), 1.2f, 1.1f).SetEase(engine::Ease::OutElastic, 1.5f);
    if (engine::Image* back = _back.Get()) back->color = {0.196f, 0.78f, 0.95f, 1};
  }
  EnableFirstButton();
}

void ResultWindow::EnableFirstButton() {
  engine::Image* image = ImageOf(_firstButton);
  if (!image || offerTaken_) return;
  engine::Ref<engine::Button> button = _firstButton;
  float size = _endSize, time = _animationTime;
  for (engine::Text* caption : image->gameObject()->GetComponentsInChildren<engine::Text>(true))
    engine::Tweens::Fade(*caption, 1, 0.3f);
  engine::Tweens::Fade(*image, 1, 0.3f).OnComplete([this, button, size, time] {
    // The offer may have been taken during the 0.3 s fade, and the button must then stay off.
    if (offerTaken_) return;
    engine::Button* b = button.Get();
    if (!b) return;
    b->SetInteractable(true);
    Pulse(*b->gameObject(), size, time);
  });
}

void ResultWindow::ClickFirstButton() {
  // One offer per screen: a second tap, or one arriving after the video, does nothing.
  if (offerTaken_) return;
  offerTaken_ = true;
  KillTweens(_firstButton);
  SetInteractable(_firstButton, false);
  SetActive(ObjectOf(_firstButton), false);
  IRewardedVideo* ads = RewardedVideoSource::Find();
  // With no video source the offer ends here, and the second button appears at once so the player
  // can still leave.
  if (!ads) {
    SetActive(ObjectOf(_secondButton), true);
    return;
  }
  // The video can outlast this window, so the callback holds a Ref and gives up when Get returns
  // null.
  engine::Ref<ResultWindow> self(this);
  ads->ShowRewardedVideo(true, [self](int points) {
    ResultWindow* w = self.Get();
    if (!w) return;
    // Shown whatever the result: 0 points leaves the coins panel untouched, while 50 shows it with
    // +50.
    SetActive(ObjectOf(w->_secondButton), true);
    if (points > 0) {
      SetText(w->CoinsText, "+" + std::to_string(points));
      SetActive(w->CoinsPanel.Get(), true);
      engine::Log::Info("Result screen: +" + std::to_string(points) + " Game Points");
    }
  });
}

void ResultWindow::ClickSecondButton() {
  // The button is switched off before LeaveLevel, so another tap cannot leave the level twice.
  KillTweens(_secondButton);
  SetInteractable(_secondButton, false);
  LeaveLevel();
  // The first button comes back, not interactable: the offer was taken and is not made again.
  SetActive(ObjectOf(_firstButton), true);
  SetInteractable(_firstButton, false);
  SetActive(ObjectOf(_secondButton), false);
  SetActive(CoinsPanel.Get(), false);
}

}  // namespace game
