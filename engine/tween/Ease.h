// Easing curves: progress t in 0..1 to an eased progress that starts at 0 and ends at 1 (back
// and elastic curves overshoot in between).
#pragma once
#include <optional>

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  OutBounce,
};

inline constexpr float kDefaultBackOvershoot = 1.70158f;
inline constexpr float kDefaultElasticAmplitude = 1.0f;
inline constexpr float kDefaultElasticPeriod = 0.3f;

// The overshoot (back curves) or amplitude (elastic) and the period (elastic) fall back to the
// defaults above when not given. Elastic-out with amplitude a >= 1 and period p is
// 1 + a * 2^(-10t) * sin((t - s) * 2pi / p) with s = p / (2pi) * asin(1 / a); an amplitude
// below 1 counts as 1. The ends are exact: 0 at t <= 0 and 1 at t >= 1.
float EaseValue(Ease ease, float t, std::optional<float> overshootOrAmplitude = std::nullopt,
                std::optional<float> period = std::nullopt);

const char* EaseName(Ease ease);

}  // namespace engine
