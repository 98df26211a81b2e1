/*
 * Pure functions shared by the real launch and its preview; they hold no state, so the same input
 * gives the same result.
 */
#include "game/level/slingshot/TrajectoryMath.h"

#include <cmath>

namespace game {

using engine::Quat;
using engine::Vec3;

Vec3 PullVelocity(Vec3 forward, Vec3 stick, const PullSettings& s) {
  Vec3 aim = Quat::AngleAxis(31.0f, Vec3::Up()) * -stick;
  // With forward (0, 0, 1), the default bias and a centred stick this is (0, 5, 20).
  return (forward + s.directionUp) * s.strengthShoot + aim;
}

Vec3 PullTarget(Vec3 slingshot, Vec3 velocity, const PullSettings& s) {
  return slingshot - velocity.Normalized() * s.strengthTension;
}

Vec3 Spread(Vec3 velocity, float pitchDegrees, float yawDegrees) {
  Vec3 pitched = Quat::AngleAxis(pitchDegrees, Vec3::Right()) * velocity;
  return Quat::AngleAxis(yawDegrees, Vec3::Up()) * pitched;
}

int PreviewPointCount(float length, float step) {
  // Written as a negation so that a NaN step is refused too.
  if (!(step > 0)) return 0;
  double n = std::nearbyint(static_cast<double>(length) / step);
  if (!std::isfinite(n) || n < 0) return 0;
  return n > 100000 ? 100000 : static_cast<int>(n);
}

Vec3 PreviewPoint(Vec3 origin, Vec3 velocity, Vec3 gravity, float step, int i) {
  float t = step * static_cast<float>(i);
  return origin + velocity * t + gravity * (0.5f * t * t);
}

// The floor takes over below about 6.5 degrees; 15 degrees gives about 0.94.
float AimScale(float spreadDegrees) {
  // 3.5 / tan(90 - spread), which is 3.5 x tan(spread), with a floor.
  return std::max(3.5f * std::tan(spreadDegrees * engine::kDeg2Rad), 0.4f);
}

}  // namespace game
