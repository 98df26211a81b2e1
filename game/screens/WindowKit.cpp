/*
 * Lets windows use scene references that may be unset or already destroyed: helpers taking a
 * reference resolve it first and do nothing when it is dead.
 */
#include "game/screens/WindowKit.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "game/services/SoundManager.h"

namespace game {

// The endless loops do not finish by themselves, so the pulse runs until it is killed, for a
// button through KillTweens.
engine::Tween Pulse(engine::GameObject& go, float size, float time) {
  return engine::Tweens::Scale(go.transform(), size, time)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

void KillTweens(const engine::Ref<engine::Button>& button) {
  if (engine::Button* b = button.Get()) engine::Tweens::Kill(b->gameObject());
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool value) {
  if (engine::Button* b = button.Get()) b->SetInteractable(value);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->text = std::move(value);
}

void SetActive(engine::GameObject* go, bool value) {
  if (go) go->SetActive(value);
}

void PlayClip(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (!clip) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(clip, false, 1);
}

// Only the first "{0}" is replaced, 3 being its length: "Level {0}" with 7 gives "Level 7". A
// format without it comes back unchanged.
std::string Format(const std::string& format, long long value) {
  std::string out = format;
  auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, std::to_string(value));
  return out;
}

void ButtonListeners::Add(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
  engine::Button* b = button.Get();
  if (!b) return;
  // The token is kept so that RemoveAll takes off this listener alone.
  entries_.push_back({button, b->onClick.AddListener(std::move(fn))});
}

void ButtonListeners::RemoveAll() {
  for (const Entry& e : entries_)
    if (engine::Button* b = e.button.Get()) b->onClick.RemoveListener(e.token);
  // Clearing makes a second call harmless, as when the destructor follows an explicit RemoveAll.
  entries_.clear();
}

}  // namespace game
