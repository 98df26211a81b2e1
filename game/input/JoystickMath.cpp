/*
 * Computes one frame of the stick without keeping any state; the caller stores the result.
 */
#include "game/input/JoystickMath.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

StickState StepStick(StickState current, Vec3 circlePosition, Vec2 finger, int limitOffset, float sensitivity,
                     float speed, float deltaTime) {
  Vec3 offset = Vec3(finger.x, finger.y, 0) - circlePosition;
  const float limit = static_cast<float>(limitOffset);
  // With a limit of 100, an offset of (300, 400) is 500 long and becomes (60, 80).
  if (offset.Length() > limit) offset = offset.Normalized() * limit;
  const Vec2 target(offset.x * sensitivity, offset.y * sensitivity);
  // The clamp prevents overshoot on long frames: speed 10 and 0.2 seconds give 1, not 2.
  const float t = engine::math::Clamp01(speed * deltaTime);
  StickState next;
  next.knob = Vec2::Lerp(current.knob, target, t);
  next.direction = Vec3::LerpUnclamped(current.direction, Vec3(target.x, target.y, 0), t);
  next.direction.z = 0;
  return next;
}

}  // namespace game
