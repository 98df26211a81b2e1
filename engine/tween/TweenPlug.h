// What a tween animates: it captures its start when the tween starts (after any delay) and
// applies an eased progress. A plug whose target died reports it, and its tween stops.
#pragma once
#include <functional>
#include <utility>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class ITweenPlug {
 public:
  virtual ~ITweenPlug() = default;
  virtual bool Alive() const = 0;
  virtual void Capture() = 0;
  virtual void Apply(float eased) = 0;
};

inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 TweenLerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 TweenLerp(Vec3 a, Vec3 b, float t) { return Vec3::LerpUnclamped(a, b, t); }
inline Color TweenLerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Lerps a value of type V on a target object T from its value at the start to an end value.
template <typename T, typename V>
class LerpPlug final : public ITweenPlug {
 public:
  using Getter = std::function<V(T&)>;
  using Setter = std::function<void(T&, V)>;
  LerpPlug(T* target, V end, Getter get, Setter set)
      : target_(target), end_(end), get_(std::move(get)), set_(std::move(set)) {}
  bool Alive() const override { return target_.Alive(); }
  void Capture() override {
    if (T* t = target_.Get()) start_ = get_(*t);
  }
  void Apply(float eased) override {
    if (T* t = target_.Get()) set_(*t, TweenLerp(start_, end_, eased));
  }

 private:
  Ref<T> target_;
  V start_{};
  V end_;
  Getter get_;
  Setter set_;
};

// A value without an object: from a getter (or a fixed start) to an end, through a setter.
template <typename V>
class ValuePlug final : public ITweenPlug {
 public:
  ValuePlug(std::function<V()> get, std::function<void(V)> set, V end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}
  bool Alive() const override { return true; }
  void Capture() override {
    if (get_) start_ = get_();
  }
  void Apply(float eased) override {
    if (set_) set_(TweenLerp(start_, end_, eased));
  }
  void SetStart(V start) { start_ = start; }

 private:
  std::function<V()> get_;
  std::function<void(V)> set_;
  V start_{};
  V end_;
};

}  // namespace engine
