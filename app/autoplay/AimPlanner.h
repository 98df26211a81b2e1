// How the autoplay bot aims like a person who has learnt the slingshot: it tries the stick
// directions a finger can make and keeps the one whose ballistic flight passes closest to a
// voxel it wants to hit, then turns that direction back into a finger drag in screen pixels.
#pragma once
#include <optional>
#include <random>
#include <vector>

#include "engine/Math.h"
#include "game/level/slingshot/TrajectoryMath.h"

namespace app {

struct AimModel {
  engine::Vec3 origin;   // the slingshot's position (the pouch at rest)
  engine::Vec3 forward;  // the slingshot's forward direction
  game::PullSettings pull;
  engine::Vec3 gravity{0, -9.81f, 0};
  float sensitivity = 0.01f;    // stick units per pixel of finger offset
  float limitPixels = 100;      // the largest finger offset the stick takes
  float spreadDegrees = 0;      // the launch's random spread either way, pitch and yaw
};

struct AimPlan {
  engine::Vec2 drag;      // finger offset from the touch-down point, pixels
  engine::Vec3 stick;     // the stick direction it makes
  engine::Vec3 target;    // the voxel aimed at
  float miss = 0;         // closest distance of the flight to the target
};

class AimPlanner {
 public:
  explicit AimPlanner(std::uint32_t seed) : rng_(seed) {}
  // Picks a target among the voxels still standing where a shot that strays by the spread still
  // finds the most stone, low stone counting more (what rests on it comes down too), and the
  // drag that flies nearest to it; none without targets.
  std::optional<AimPlan> Plan(const AimModel& model, const std::vector<engine::Vec3>& standing);
  // The closest distance of the flight for a stick direction to a point.
  static float Miss(const AimModel& model, engine::Vec3 stick, engine::Vec3 target);

 private:
  std::mt19937 rng_;
};

}  // namespace app
