// How the autoplay bot aims like a person who has learnt the slingshot: it looks for the place
// on the model's face where a shot, even one that strays by the slingshot's spread, brings down
// the most stone, tries the stick directions a finger can make and keeps the one whose
// ballistic flight passes closest to it, then turns that direction back into a finger drag.
#pragma once
#include <optional>
#include <random>
#include <vector>

#include "engine/Math.h"
#include "game/level/slingshot/TrajectoryMath.h"

namespace autoplay {

struct AimModel {
  engine::Vec3 origin;   // the slingshot's position (the pouch at rest)
  engine::Vec3 forward;  // the slingshot's forward direction
  game::PullSettings pull;
  engine::Vec3 gravity{0, -9.81f, 0};
  float sensitivity = 0.01f;    // stick units per pixel of finger offset
  float limitPixels = 100;      // the largest finger offset the stick takes
  float spreadDegrees = 0;      // the launch's random spread either way, pitch and yaw
  float cell = 0.2f;            // the model's voxel size
  float clearance = 0;          // the projectile's radius: a flight lower than this meets the podium
};

// A voxel still standing, as the bot sees it.
struct AimTarget {
  engine::Vec3 position;
  // How many standing voxels come down when this one breaks (itself included); 0 when a shot
  // cannot break it.
  float yield = 1;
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
  // Picks a target on the face the slingshot sees (the nearest voxel of each cell across the
  // line of fire) where the spread's square around it holds the most yield, and the drag that
  // flies nearest to it; none without targets.
  std::optional<AimPlan> Plan(const AimModel& model, const std::vector<AimTarget>& standing);
  // A shot at this target brought nothing down (it may lie where the podium or a stronger voxel
  // shields it): places near it count less from now on.
  void Fruitless(engine::Vec3 target);
  // A new level scene (a restart too): what was learnt of the one before no longer holds.
  void Forget() {
    fruitless_.clear();
    unreachable_.clear();
  }
  // The closest distance of the flight for a stick direction to a point.
  static float Miss(const AimModel& model, engine::Vec3 stick, engine::Vec3 target);

 private:
  std::mt19937 rng_;
  std::optional<AimPlan> PlanOnce(const AimModel& model, const std::vector<AimTarget>& standing);

  std::vector<engine::Vec3> fruitless_;
  std::vector<engine::Vec3> unreachable_;  // voxels no stick direction flies to
};

}  // namespace autoplay
