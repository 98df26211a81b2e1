// Tween handles. A handle names a running tween or sequence by id; once the tween is killed
// (or completes, which kills it) the handle reads inactive and its calls do nothing. Setters
// chain: Tweens::Scale(t, 1.2f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
class TweenManager;

enum class LoopType { Restart, Yoyo };

namespace detail {
class TweenHandleBase {
 public:
  TweenHandleBase() = default;
  explicit TweenHandleBase(std::uint64_t id) : id_(id) {}
  std::uint64_t Id() const { return id_; }
  bool IsActive() const;    // not killed yet
  bool IsPlaying() const;   // active, not paused, past its delay
  bool IsNested() const;    // part of a sequence, driven by it
  float Duration(bool includeLoops = false) const;  // without the delay; endless loops: infinity
  float Elapsed() const;    // time since its delay ended (top-level tweens)
  int CompletedLoops() const;

  void Kill(bool complete = false) const;
  void Complete() const;  // jumps to the end, runs its completion callback and kills it
  void Pause() const;
  void Play() const;

 protected:
  void SetEaseImpl(Ease ease, std::optional<float> overshootOrAmplitude, std::optional<float> period) const;
  void SetDelayImpl(float seconds) const;
  void SetLoopsImpl(int loops, LoopType type) const;
  void SetUnscaledImpl(bool unscaled) const;
  void SetTargetImpl(Object* target) const;
  enum class CallbackKind { Start, Update, StepComplete, Complete, Kill };
  void SetCallbackImpl(CallbackKind kind, std::function<void()> fn) const;
  std::uint64_t id_ = 0;
};

template <typename Self>
class TweenApi : public TweenHandleBase {
 public:
  using TweenHandleBase::TweenHandleBase;
  // The default ease is out-quad (sequences: linear).
  Self& SetEase(Ease ease, std::optional<float> overshootOrAmplitude = std::nullopt,
                std::optional<float> period = std::nullopt) {
    SetEaseImpl(ease, overshootOrAmplitude, period);
    return self();
  }
  // A start delay in seconds; nested tweens keep theirs inside the sequence.
  Self& SetDelay(float seconds) {
    SetDelayImpl(seconds);
    return self();
  }
  // loops -1 repeats endlessly; Yoyo plays every second loop backwards.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    SetLoopsImpl(loops, type);
    return self();
  }
  // Real (unscaled) time instead of game time.
  Self& SetUnscaledTime(bool unscaled = true) {
    SetUnscaledImpl(unscaled);
    return self();
  }
  // The object the tween belongs to: Tweens::Kill(object) finds it, and it dies with it.
  Self& SetTarget(Object* target) {
    SetTargetImpl(target);
    return self();
  }
  Self& OnStart(std::function<void()> fn) { return Callback(CallbackKind::Start, std::move(fn)); }
  Self& OnUpdate(std::function<void()> fn) { return Callback(CallbackKind::Update, std::move(fn)); }
  Self& OnStepComplete(std::function<void()> fn) { return Callback(CallbackKind::StepComplete, std::move(fn)); }
  Self& OnComplete(std::function<void()> fn) { return Callback(CallbackKind::Complete, std::move(fn)); }
  Self& OnKill(std::function<void()> fn) { return Callback(CallbackKind::Kill, std::move(fn)); }

 private:
  Self& Callback(CallbackKind kind, std::function<void()> fn) {
    SetCallbackImpl(kind, std::move(fn));
    return self();
  }
  Self& self() { return static_cast<Self&>(*this); }
};
}  // namespace detail

class Tween : public detail::TweenApi<Tween> {
 public:
  using TweenApi::TweenApi;
};

// A timeline of tweens, intervals and callbacks. Append puts a tween at the end of the
// timeline, Join at the start of the one appended or inserted last, Insert at a time.
class Sequence : public detail::TweenApi<Sequence> {
 public:
  using TweenApi::TweenApi;
  operator Tween() const { return Tween(id_); }  // NOLINT: a sequence nests like a tween

  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atSeconds, const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& JoinCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

}  // namespace engine
