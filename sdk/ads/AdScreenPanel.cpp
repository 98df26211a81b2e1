/*
 * Builds the ad panel in code and runs it from countdown to close. Install routes each presented
 * ad to Open, which creates the canvas, wires the two buttons and records the panel for Current.
 * OnUpdate then counts down, reports the reward and swaps the skip button for the close button.
 * Skip and Close both finish in End, which tells the ad's owner and destroys the panel.
 */
#include "sdk/ads/AdScreenPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace sdk {

namespace {
using engine::Color;
using engine::GameObject;

// Refers to the panel opened last in this run; Open overwrites it.
struct PanelRun {
  engine::Ref<AdScreenPanel> current;
};

engine::Text* Label(GameObject* go, const std::string& text, int size, Color color) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->fontStyle = engine::FontStyle::Bold;
  // The text must not take touches, since it lies over the button that should receive them.
  t->raycastTarget = false;
  return t;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, Color color) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, anchor, position, size);
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->type = engine::ImageType::Sliced;
  image->color = color;
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  Label(engine::Ui::CreateStretched("Label", &go->transform()), caption, 48, Color{1, 1, 1, 1});
  return button;
}
}  // namespace

AdScreenPanel* AdScreenPanel::Current() {
  const PanelRun* run = engine::FindRunState<PanelRun>();
  AdScreenPanel* p = run ? run->current.Get() : nullptr;
  // A panel that has ended counts as none, even if its object still exists.
  return p && !p->ended_ ? p : nullptr;
}

void AdScreenPanel::Install() {
  AdScreen::SetPresenter([](const AdScreenShow& show) { Open(show); });
}

AdScreenPanel* AdScreenPanel::Open(const AdScreenShow& show) {
  engine::Canvas* canvas = engine::Ui::CreateCanvas(kObjectName, kCanvasSortingOrder);
  GameObject* root = canvas->gameObject();
  // The ad has to outlast a scene change, or its close callback would not be reached.
  engine::KeepAcrossScenes(root);
  // Kept inactive while it is being built, and switched on below once its children, handlers and
  // fields are in place.
  root->SetActive(false);
  auto* panel = root->AddComponent<AdScreenPanel>();
  panel->show_ = show;

  GameObject* back = engine::Ui::CreateStretched("Backdrop", &root->transform());
  auto* backImage = back->AddComponent<engine::Image>();
  backImage->color = Color{0.03f, 0.03f, 0.06f, 1};  // takes every touch: the game waits behind it
  GameObject* stage = engine::Ui::CreateAnchored("Video", &root->transform(), {0.5f, 0.55f}, {0, 0}, {900, 900});
  auto* stageImage = stage->AddComponent<engine::Image>();
  stageImage->SetSprite("RoundButton");
  stageImage->type = engine::ImageType::Sliced;
  stageImage->color = Color{0.16f, 0.2f, 0.36f, 1};
  // Touches pass through the picture to the backdrop, which takes them.
  stageImage->raycastTarget = false;
  Label(engine::Ui::CreateAnchored("Network", &stage->transform(), {0.5f, 0.75f}, {0, 0}, {860, 120}),
        "Ad by " + show.network, 64, Color{1, 1, 1, 1});
  Label(engine::Ui::CreateAnchored("Kind", &stage->transform(), {0.5f, 0.6f}, {0, 0}, {860, 80}),
        show.rewarded ? "Rewarded video" : "Video ad", 44, Color{0.8f, 0.85f, 1, 1});
  panel->countdownText = Label(engine::Ui::CreateAnchored("Countdown", &stage->transform(), {0.5f, 0.35f}, {0, 0},
                                                          {600, 200}),
                               "", 140, Color{1, 0.82f, 0.3f, 1});
  // The handlers hold a reference that they check on each click, not a bare pointer, so a click
  // after the panel is gone does nothing.
  engine::Ref<AdScreenPanel> self(panel);
  engine::Button* skip = MakeButton("Skip", &root->transform(), "Skip", {0.5f, 0.12f}, {-230, 0}, {380, 140},
                                    Color{0.4f, 0.42f, 0.5f, 1});
  skip->onClick.AddListener([self] {
    if (AdScreenPanel* p = self.Get()) p->Skip();
  });
  engine::Button* close = MakeButton("Close", &root->transform(), "Close", {0.5f, 0.12f}, {230, 0}, {380, 140},
                                     Color{0.22f, 0.72f, 0.38f, 1});
  close->onClick.AddListener([self] {
    if (AdScreenPanel* p = self.Get()) p->Close();
  });
  // Hidden until the countdown is over; OnUpdate shows it.
  close->gameObject()->SetActive(false);
  panel->skipButton = skip;
  panel->closeButton = close;
  panel->countdownText->text = std::to_string(static_cast<int>(kSeconds));
  root->SetActive(true);
  engine::RunState<PanelRun>().current = panel;
  return panel;
}

void AdScreenPanel::OnUpdate() {
  // Once left_ has reached zero this returns on each later frame, so the reward and the button
  // swap below happen once per panel.
  if (ended_ || left_ <= 0) return;
  // Clamped at zero, so a long frame cannot leave a negative time for SecondsLeft. Unscaled time
  // keeps the countdown going while the game's time scale is zero.
  left_ = std::max(0.0f, left_ - engine::Time::unscaledDeltaTime());
  // Rounded up, so the number drops to 0 only at the very end: 4.2 seconds left shows 5, and 0.3
  // shows 1.
  if (engine::Text* t = countdownText.Get()) t->text = std::to_string(static_cast<int>(std::ceil(left_)));
  if (left_ > 0) return;
  // Watched to the end: the reward is earned and the ad may be closed.
  if (show_.rewarded && show_.earn) show_.earn();
  if (engine::Text* t = countdownText.Get()) {
    // The caption is longer than a digit and needs a smaller font than the countdown's 140.
    t->fontSize = 72;
    t->text = show_.rewarded ? "Reward earned" : "";
  }
  if (engine::Button* c = closeButton.Get()) c->gameObject()->SetActive(true);
  if (engine::Button* s = skipButton.Get()) s->gameObject()->SetActive(false);
}

void AdScreenPanel::Skip() { End(); }

void AdScreenPanel::Close() {
  // Skip is the way out before the end. The button is hidden until then, but code can call this
  // directly.
  if (left_ > 0) return;
  End();
}

void AdScreenPanel::End() {
  if (ended_) return;
  // Set before the callback, so a close handler that calls Skip or Close again returns at once and
  // the close is reported a single time.
  ended_ = true;
  if (show_.close) show_.close();
  engine::Destroy(gameObject());
}

}  // namespace sdk
