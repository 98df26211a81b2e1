#include "autoplay/AimPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace autoplay {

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

void AimPlanner::Fruitless(Vec3 target) { fruitless_.push_back(target); }

std::optional<AimPlan> AimPlanner::PlanOnce(const AimModel& model, const std::vector<AimTarget>& standing) {
  if (standing.empty()) return std::nullopt;
  const float cell = std::max(model.cell, 0.01f);
  // The face the slingshot sees: per cell across the line of fire, the voxel nearest to it.
  // Right and up are taken from the slingshot's forward direction.
  const Vec3 forward = model.forward.Normalized();
  const Vec3 right = Vec3::Cross(Vec3::Up(), forward).Normalized();
  struct Face {
    size_t voxel;
    float depth;
  };
  std::map<std::pair<int, int>, Face> face;
  int minX = std::numeric_limits<int>::max(), maxX = std::numeric_limits<int>::min();
  int minY = minX, maxY = maxX;
  for (size_t i = 0; i < standing.size(); ++i) {
    const Vec3 rel = standing[i].position - model.origin;
    const int cx = static_cast<int>(std::floor(Vec3::Dot(rel, right) / cell + 0.5f));
    const int cy = static_cast<int>(std::floor(rel.y / cell + 0.5f));
    const float depth = Vec3::Dot(rel, forward);
    auto [it, added] = face.try_emplace({cx, cy}, Face{i, depth});
    if (!added && depth < it->second.depth) it->second = {i, depth};
    minX = std::min(minX, cx), maxX = std::max(maxX, cx), minY = std::min(minY, cy), maxY = std::max(maxY, cy);
  }
  // Where a stray shot lands: within the spread's square around the aim point, as seen from
  // the slingshot. The score of a face cell is the worth summed over that square (empty cells,
  // where the shot flies past, count 0), from a summed-area table.
  float distance = 0;
  for (const auto& [key, f] : face) distance += f.depth;
  // Measured from where the projectile leaves: the pouch, pulled back behind the slingshot.
  distance = std::max(1.0f, distance / static_cast<float>(face.size()) + model.pull.strengthTension);
  const int half = std::max(1, static_cast<int>(distance * std::tan(model.spreadDegrees * engine::kDeg2Rad) / cell));
  const int w = maxX - minX + 1, h = maxY - minY + 1;
  std::vector<double> sum(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0.0);
  auto at = [&](int x, int y) -> double& { return sum[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)]; };
  for (const auto& [key, f] : face) {
    // A sure small gain beats a long shot at a large one (a miss brings no coins): the square
    // root of the yield. Each fruitless shot nearby cuts what a place seems worth to a tenth.
    double yield = std::sqrt(static_cast<double>(standing[f.voxel].yield));
    for (const Vec3& miss : fruitless_)
      if ((standing[f.voxel].position - miss).Length() < 2.5f * cell) yield *= 0.1;
    for (const Vec3& far : unreachable_)
      if ((standing[f.voxel].position - far).Length() < 0.5f * cell) yield = 0;
    at(key.first - minX + 1, key.second - minY + 1) = yield;
  }
  for (int y = 1; y <= h; ++y)
    for (int x = 1; x <= w; ++x) at(x, y) += at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
  auto boxSum = [&](int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, 0, w), y0 = std::clamp(y0, 0, h), y1 = std::clamp(y1, 0, h);
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
  };
  double bestScore = -1;
  std::vector<size_t> best;
  for (const auto& [key, f] : face) {
    const int x = key.first - minX, y = key.second - minY;
    // The aim point itself counts twice: shots gather around it more than the square says.
    const double score = boxSum(x - half, y - half, x + half + 1, y + half + 1) + boxSum(x, y, x + 1, y + 1);
    if (score > bestScore + 1e-9) {
      bestScore = score;
      best.assign(1, f.voxel);
    } else if (score > bestScore - 1e-9) {
      best.push_back(f.voxel);
    }
  }
  // Equal places are picked at random, so a player's shots differ from attempt to attempt.
  const Vec3 target = standing[best[std::uniform_int_distribution<size_t>(0, best.size() - 1)(rng_)]].position;
  // Aimed at the bottom row's centre, the projectile would strike the podium in front of it:
  // it flies just above the podium instead and still meets the row.
  Vec3 aimPoint = target;
  aimPoint.y = std::max(aimPoint.y, std::min(model.clearance * 1.2f, target.y + 0.5f * cell));

  AimPlan plan{};
  plan.miss = std::numeric_limits<float>::max();
  const float maxStick = model.limitPixels * model.sensitivity;
  const int n = 24;
  for (int iy = -n; iy <= n; ++iy) {
    for (int ix = -n; ix <= n; ++ix) {
      Vec3 stick{maxStick * ix / n, maxStick * iy / n, 0};
      if (stick.Length() > maxStick) continue;
      float miss = Miss(model, stick, aimPoint);
      if (miss < plan.miss) plan = {Vec2{stick.x, stick.y} / model.sensitivity, stick, target, miss};
    }
  }
  return plan;
}

std::optional<AimPlan> AimPlanner::Plan(const AimModel& model, const std::vector<AimTarget>& standing) {
  // A place the stick cannot send the projectile to is given up for the level, and the next
  // best is tried.
  std::optional<AimPlan> plan;
  for (int tries = 0; tries < 8; ++tries) {
    plan = PlanOnce(model, standing);
    if (!plan || plan->miss <= std::max(2 * model.cell, 0.3f)) break;
    unreachable_.push_back(plan->target);
  }
  return plan;
}

}  // namespace autoplay
