// Small pieces the screens share: the endless pulse of a button, button listeners that are
// removed by token, texts written only when their object exists, and "{0}" formatting.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// Scales the object to size over time and back, in-out sine, for ever.
engine::Tween Pulse(engine::GameObject& go, float size, float time);
// Kills the tweens of a button's object (a dead button: nothing).
void KillTweens(const engine::Ref<engine::Button>& button);
void SetInteractable(const engine::Ref<engine::Button>& button, bool value);
void SetText(const engine::Ref<engine::Text>& text, std::string value);
void SetActive(engine::GameObject* go, bool value);
// Plays a click or close sound through the sound service, not looping, at volume 1.
void PlayClip(const std::shared_ptr<const engine::AudioClip>& clip);
// "{0}" in format replaced by value.
std::string Format(const std::string& format, long long value);

// Click listeners added to buttons, removed together; buttons already gone are skipped.
class ButtonListeners {
 public:
  void Add(const engine::Ref<engine::Button>& button, std::function<void()> fn);
  void RemoveAll();
  size_t Size() const { return entries_.size(); }
  ~ButtonListeners() { RemoveAll(); }

 private:
  struct Entry {
    engine::Ref<engine::Button> button;
    std::uint64_t token;
  };
  std::vector<Entry> entries_;
};

}  // namespace game
