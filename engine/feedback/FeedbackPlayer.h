// A feedback player: a prepared set of feedbacks played together on a cue (a praise text
// floating up from where something happened, a punch of a transform, any call), each after
// its own delay.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/haptics/Haptics.h"
#include "engine/tween/Ease.h"

namespace engine {

class AudioClip;
class Canvas;
class FeedbackPlayer;

class FeedbackEntry {
 public:
  virtual ~FeedbackEntry() = default;
  std::string label;
  bool active = true;
  float delay = 0;
  virtual float Duration() const = 0;
  // position: where the cue happened, in the world.
  virtual void Play(FeedbackPlayer& player, Vec3 position) = 0;
  virtual void Stop() {}
};

// A text shown where the cue happened (projected by the main camera onto the canvas) that
// rises and fades away.
class FloatingTextFeedback : public FeedbackEntry {
 public:
  std::string text;
  Ref<Canvas> canvas;         // none: the topmost root canvas
  Vec3 worldOffset{0, 0, 0};  // added to the cue's position
  float lifetime = 1;
  float rise = 150;  // canvas units
  int fontSize = 72;
  Color color = Color::White();
  Ease ease = Ease::OutQuad;

  float Duration() const override { return lifetime; }
  void Play(FeedbackPlayer& player, Vec3 position) override;
  void Stop() override;
  GameObject* lastText() const { return last_.Get(); }

 private:
  Ref<GameObject> last_;
};

class PunchScaleFeedback : public FeedbackEntry {
 public:
  Ref<GameObject> target;  // none: the player's object
  Vec3 punch{0.2f, 0.2f, 0.2f};
  float duration = 0.3f;
  int vibrato = 5;
  float elasticity = 1;
  float Duration() const override { return duration; }
  void Play(FeedbackPlayer& player, Vec3 position) override;
};

// A haptic preset; a failing haptics library is logged, never passed on.
class HapticFeedback : public FeedbackEntry {
 public:
  HapticPreset preset = HapticPreset::LightImpact;
  float Duration() const override { return 0; }
  void Play(FeedbackPlayer& player, Vec3 position) override;
};

// A sound, played once on the effects channel.
class SoundFeedback : public FeedbackEntry {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float Duration() const override;
  void Play(FeedbackPlayer& player, Vec3 position) override;
};

class CallbackFeedback : public FeedbackEntry {
 public:
  std::function<void(Vec3)> call;
  float Duration() const override { return 0; }
  void Play(FeedbackPlayer&, Vec3 position) override {
    if (call) call(position);
  }
};

class FeedbackPlayer : public Component {
 public:
  template <typename T>
  T& Add() {
    entries_.push_back(std::make_unique<T>());
    return static_cast<T&>(*entries_.back());
  }
  template <typename T>
  T* Find() const {
    for (const auto& e : entries_)
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<FeedbackEntry>>& entries() const { return entries_; }

  // Plays every active entry at the player's own position, or at a given one.
  void Play();
  void Play(Vec3 position);
  void Stop();
  bool isPlaying() const;
  float totalDuration() const;

  Event<> played;

 private:
  std::vector<std::unique_ptr<FeedbackEntry>> entries_;
  std::vector<InvokeHandle> pending_;
  double endsAt_ = -1;
};

}  // namespace engine
