// The virtual stick's arithmetic, one frame of a touch: the finger's offset from the circle,
// clamped to the limit, scaled by the sensitivity, is chased by the knob and the direction
// with the fraction speed * dt of the remaining way (clamped to 0..1).
#pragma once
#include "engine/Math.h"

namespace game {

struct StickState {
  engine::Vec2 knob;       // the knob's anchored position
  engine::Vec3 direction;  // the stick's direction; z is always 0
};

StickState StepStick(StickState current, engine::Vec3 circlePosition, engine::Vec2 finger, int limitOffset,
                     float sensitivity, float speed, float deltaTime);

}  // namespace game
