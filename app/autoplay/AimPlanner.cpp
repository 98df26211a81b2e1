#include "app/autoplay/AimPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

using engine::Vec2;
using engine::Vec3;

float AimPlanner::Miss(const AimModel& model, Vec3 stick, Vec3 target) {
  const Vec3 velocity = game::PullVelocity(model.forward, stick, model.pull);
  float best = std::numeric_limits<float>::max();
  const float step = 0.01f;
  Vec3 previous = model.origin;
  for (int i = 1; i < 400; ++i) {
    Vec3 p = game::PreviewPoint(model.origin, velocity, model.gravity, step, i);
    // Distance from the target to the segment previous..p.
    Vec3 seg = p - previous, rel = target - previous;
    float len2 = seg.SqrLength();
    float t = len2 > 0 ? std::clamp(Vec3::Dot(rel, seg) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, (rel - seg * t).Length());
    previous = p;
    if (p.y < target.y - 10) break;
  }
  return best;
}

std::optional<AimPlan> AimPlanner::Plan(const AimModel& model, const std::vector<Vec3>& standing) {
  if (standing.empty()) return std::nullopt;
  // A target in the lower third of what stands, picked at random.
  std::vector<Vec3> sorted = standing;
  std::sort(sorted.begin(), sorted.end(), [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
  size_t pool = std::max<size_t>(1, sorted.size() / 3);
  Vec3 target = sorted[std::uniform_int_distribution<size_t>(0, pool - 1)(rng_)];

  AimPlan best{};
  best.miss = std::numeric_limits<float>::max();
  const float maxStick = model.limitPixels * model.sensitivity;
  const int n = 24;
  for (int iy = -n; iy <= n; ++iy) {
    for (int ix = -n; ix <= n; ++ix) {
      Vec3 stick{maxStick * ix / n, maxStick * iy / n, 0};
      if (stick.Length() > maxStick) continue;
      float miss = Miss(model, stick, target);
      if (miss < best.miss) best = {Vec2{stick.x, stick.y} / model.sensitivity, stick, target, miss};
    }
  }
  return best;
}

}  // namespace app
