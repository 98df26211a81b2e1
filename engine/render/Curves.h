// Piecewise-linear curves over a life fraction 0..1: a colour gradient and a float curve,
// as particle systems use them for colour and size over a particle's life.
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine::render {

template <typename T>
class Keyframes {
 public:
  Keyframes() = default;
  Keyframes(std::initializer_list<std::pair<float, T>> keys) : keys_(keys) { Sort(); }
  static Keyframes Constant(T v) { return Keyframes{{0.0f, v}}; }
  static Keyframes Linear(T from, T to) { return Keyframes{{0.0f, from}, {1.0f, to}}; }

  void Add(float time, T value) {
    keys_.emplace_back(time, value);
    Sort();
  }
  bool Empty() const { return keys_.empty(); }
  const std::vector<std::pair<float, T>>& Keys() const { return keys_; }

  // Before the first key the first value, after the last the last; `fallback` with no keys.
  T Evaluate(float t, T fallback) const {
    if (keys_.empty()) return fallback;
    if (t <= keys_.front().first) return keys_.front().second;
    if (t >= keys_.back().first) return keys_.back().second;
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const auto& k) { return v < k.first; });
    auto lo = hi - 1;
    float span = hi->first - lo->first;
    float f = span > 0 ? (t - lo->first) / span : 0.0f;
    return Mix(lo->second, hi->second, f);
  }

 private:
  static float Mix(float a, float b, float f) { return a + (b - a) * f; }
  static Color Mix(Color a, Color b, float f) { return Color::Lerp(a, b, f); }
  void Sort() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::vector<std::pair<float, T>> keys_;
};

using Gradient = Keyframes<Color>;
using Curve = Keyframes<float>;

}  // namespace engine::render
