#include "app/autoplay/AimPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {


using engine::Vec2;
using engine::Vec3;

float AimPlanner::Miss(const AimModel& model, Vec3 stick, Vec3 target) {
  const Vec3 velocity = game::PullVelocity(model.forward, stick, model.pull);
  // The projectile leaves from the pouch, pulled back against the launch direction.
  const Vec3 origin = game::PullTarget(model.origin, velocity, model.pull);
  float best = std::numeric_limits<float>::max();
  const float step = 0.01f;
  Vec3 previous = origin;
  for (int i = 1; i < 400; ++i) {
    Vec3 p = game::PreviewPoint(origin, velocity, model.gravity, step, i);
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
  // Where a stray shot lands: within the spread's box around the aim point, seen from the
  // slingshot. Candidates are standing voxels; the one whose box holds the most (low) stone wins.
  float top = 0;
  for (const Vec3& v : standing) top = std::max(top, v.y);
  const float distance = std::max(1.0f, std::abs(standing.front().z - model.origin.z));
  const float box = std::max(0.35f, distance * std::tan(model.spreadDegrees * engine::kDeg2Rad));
  const size_t stride = std::max<size_t>(1, standing.size() / 3000);
  std::uniform_int_distribution<size_t> pick(0, standing.size() - 1);
  Vec3 target = standing[pick(rng_)];
  float bestScore = -1;
  for (int c = 0; c < 64; ++c) {
    const Vec3 candidate = standing[pick(rng_)];
    float score = 0;
    for (size_t i = 0; i < standing.size(); i += stride) {
      const Vec3& v = standing[i];
      if (std::abs(v.x - candidate.x) < box && std::abs(v.y - candidate.y) < box)
        score += 1.0f + (top > 0 ? 1.0f - v.y / top : 0.0f);
    }
    if (score > bestScore) {
      bestScore = score;
      target = candidate;
    }
  }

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
