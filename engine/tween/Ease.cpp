/*
 * Maps linear progress to eased progress with closed-form curves, and gives each curve a printable
 * name. EaseValue settles both ends first, so its formulas see progress strictly between 0 and 1.
 * Nothing is stored between calls, so a caller may step progress forwards, backwards or in jumps.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/Math.h"

namespace engine {

namespace {
// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet at 1. At t = 2 / 2.75 the second gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1 and the third
// 0.0625 + 0.9375 = 1.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t, std::optional<float> overshootOrAmplitude, std::optional<float> period) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float s = overshootOrAmplitude.value_or(kDefaultBackOvershoot);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack:
      // Below zero while t < s / (s + 1): the default overshoot at t = 0.5 gives 0.25 * (1.35079 -
      // 1.70158), about -0.088.
      return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      // Whatever k is, both halves give 0.5 at the middle, where u is 1 in the first and -1 in the
      // second.
      float k = s * 1.525f;
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((k + 1) * u - k));
      u -= 2;
      return 0.5f * (u * u * ((k + 1) * u + k) + 2);
    }
    case Ease::OutElastic: {
      float a = overshootOrAmplitude.value_or(kDefaultElasticAmplitude);
      float p = period.value_or(kDefaultElasticPeriod);
      if (p <= 0) p = kDefaultElasticPeriod;
      // asin(1 / a) is defined only for a >= 1 here, and the period is a divisor, hence both
      // corrections.
      if (a < 1) a = 1;
      // With the defaults this is 0.3 / 4 = 0.075, which puts the sine at -1 for t = 0, so the
      // curve leaves from 0.
      float shift = p / (2 * kPi) * std::asin(1 / a);
      return 1 + a * std::pow(2.0f, -10 * t) * std::sin((t - shift) * 2 * kPi / p);
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::OutElastic: return "OutElastic";
    case Ease::OutBounce: return "OutBounce";
  }
  return "?";
}

}  // namespace engine
