/*
 * Plane geometry on 2D vectors and on the XZ plane of 3D ones: angles in degrees, line crossings
 * and segment tests. The 3D Cross delegates to the 2D one, and the segment test applies the side
 * test twice with the roles swapped.
 */
#include "game/utils/ExtensionVector.h"

#include <cmath>

namespace game::ExtensionVector {

using engine::Vec2;
using engine::Vec3;

float Angle(Vec2 direction) { return std::atan2(direction.y, direction.x) * engine::kRad2Deg; }

float Angle(Vec3 direction) { return std::atan2(direction.z, direction.x) * engine::kRad2Deg; }

// The angle points from target towards start: start (0,0) and target (1,0) give 180.
float Direction(Vec2 start, Vec2 target) {
  return std::atan2(start.y - target.y, start.x - target.x) * engine::kRad2Deg;
}

std::optional<Vec2> Cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  // Parallel lines would divide by zero below; test the directions' cross product first,
  // relative to their lengths so that large and small coordinates are treated alike.
  const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
  const double cdx = double(d.x) - c.x, cdy = double(d.y) - c.y;
  const double cross = abx * cdy - aby * cdx;
  const double scale = std::hypot(abx, aby) * std::hypot(cdx, cdy);
  // cross / scale is the sine of the angle between the lines. The negated test also rejects NaN,
  // along with coinciding points.
  if (!(scale > 0) || std::fabs(cross) <= 1e-9 * scale) return std::nullopt;

  double t;
  if (a.y == b.y) {
    t = (double(c.y) - a.y) / (double(c.y) - d.y);
  } else {
    const double k = (double(b.x) - a.x) / (double(a.y) - b.y);
    // t runs along c to d and is not limited to 0..1, so the crossing may lie outside both
    // segments. For (0,0)-(2,2) and (0,2)-(2,0), k = -1 and t = 0.5, giving (1,1).
    t = ((double(c.x) - a.x) + k * (double(c.y) - a.y)) / ((double(c.x) - d.x) + k * (double(c.y) - d.y));
  }
  if (!std::isfinite(t)) return std::nullopt;
  return Vec2(static_cast<float>(c.x + cdx * t), static_cast<float>(c.y + cdy * t));
}

std::optional<Vec3> Cross(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  auto r = Cross(Vec2(a.x, a.z), Vec2(b.x, b.z), Vec2(c.x, c.z), Vec2(d.x, d.z));
  if (!r) return std::nullopt;
  return Vec3(r->x, 0, r->y);
}

bool IsPointsOnDifferentSides(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4) {
  const Vec3 dir = p2 - p1;
  const Vec3 n(-dir.z, dir.y, dir.x);
  // A point exactly on the line makes the product 0, so segments that merely touch do not count as
  // intersecting.
  return Vec3::Dot(n, p3 - p1) * Vec3::Dot(n, p4 - p1) < 0;
}

bool AreLineSegmentsIntersectingDotProduct(Vec3 p1, Vec3 p2, Vec3 p3, Vec3 p4) {
  return IsPointsOnDifferentSides(p1, p2, p3, p4) && IsPointsOnDifferentSides(p3, p4, p1, p2);
}

}  // namespace game::ExtensionVector
