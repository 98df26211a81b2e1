// The slingshot's aiming arithmetic: the launch velocity of a pull, the pouch's target, the
// random spread of a launch, and the dotted preview's points and aim marker.
#pragma once
#include <vector>

#include "engine/Math.h"

namespace game {

struct PullSettings {
  float strengthShoot = 20;   // launch speed factor
  float strengthTension = 2;  // how far the pouch goes back, world units
  float speedTension = 6;     // how fast the pouch follows, per second
  engine::Vec3 directionUp;   // upward bias added to the slingshot's forward direction
};

// The launch velocity: the stick's direction (screen x, y), negated and turned 31 degrees about the
// vertical, added to the biased forward direction times the launch strength.
engine::Vec3 PullVelocity(engine::Vec3 forward, engine::Vec3 stick, const PullSettings& s);
// Where the pouch is pulled to: back from the slingshot against the launch direction.
engine::Vec3 PullTarget(engine::Vec3 slingshot, engine::Vec3 velocity, const PullSettings& s);
// The launch direction turned by a pitch about the world x axis, then a yaw about world y.
engine::Vec3 Spread(engine::Vec3 velocity, float pitchDegrees, float yawDegrees);

// The preview's point count: length / step to the nearest integer, halves to even. A step of
// 0 or less (or a non-finite quotient) gives 0 points; the caller reports it at load.
int PreviewPointCount(float length, float step);
// Point i at time step x i of a ballistic flight.
engine::Vec3 PreviewPoint(engine::Vec3 origin, engine::Vec3 velocity, engine::Vec3 gravity, float step, int i);
// The aim marker's scale for a spread in degrees: 3.5 x tan(spread), at least 0.4.
float AimScale(float spreadDegrees);

}  // namespace game
