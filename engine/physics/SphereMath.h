// Exact sphere tests shared by the trigger grid and the world: overlap, swept first contact and
// ray entry. Overlap is strict: spheres that only touch do not overlap, so the sweep and the
// overlap test agree on where an overlap starts and ends.
#pragma once
#include <cmath>
#include <optional>

#include "engine/Math.h"

namespace engine::physics {

inline bool SpheresOverlap(Vec3 a, Vec3 b, float radiusSum) {
  return (a - b).SqrLength() < radiusSum * radiusSum;
}

// A sphere whose centre moves from `from` by `delta` (parameter u in [0, 1]) against a resting
// centre `target`, radii summed in `radiusSum`: the u of first overlap, 0 when it overlaps at the
// start, nothing when the path only grazes it or misses.
inline std::optional<float> SweptSphereEnter(Vec3 from, Vec3 delta, Vec3 target, float radiusSum) {
  const float fx = from.x - target.x, fy = from.y - target.y, fz = from.z - target.z;
  const float fc = fx * fx + fy * fy + fz * fz - radiusSum * radiusSum;
  if (fc < 0) return 0.0f;
  const float fb = fx * delta.x + fy * delta.y + fz * delta.z;
  if (fb >= 0) return std::nullopt;  // moving away: the common case, decided in float
  // The root itself is taken in double: the difference of squares loses float precision.
  const double mx = fx, my = fy, mz = fz;
  const double rs = radiusSum;
  const double c = mx * mx + my * my + mz * mz - rs * rs;
  const double a = double(delta.x) * delta.x + double(delta.y) * delta.y + double(delta.z) * delta.z;
  if (a < 1e-18) return std::nullopt;
  const double b = mx * delta.x + my * delta.y + mz * delta.z;
  const double disc = b * b - a * c;
  if (disc <= 0) return std::nullopt;
  const double u = (-b - std::sqrt(disc)) / a;
  if (u > 1.0) return std::nullopt;
  return static_cast<float>(u < 0 ? 0 : u);
}

struct RaySphereHit {
  float distance;
  Vec3 point;
  Vec3 normal;
};

// A ray (unit direction) against a sphere it starts outside of; a ray that starts inside does
// not hit it, as with every other shape.
inline std::optional<RaySphereHit> RaySphere(Vec3 origin, Vec3 direction, float maxDistance, Vec3 center,
                                             float radius) {
  const Vec3 m = origin - center;
  const float c = Vec3::Dot(m, m) - radius * radius;
  if (c <= 0) return std::nullopt;
  const float b = Vec3::Dot(m, direction);
  if (b > 0) return std::nullopt;
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  const float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return std::nullopt;
  const Vec3 point = origin + direction * t;
  return RaySphereHit{t, point, radius > 0 ? (point - center) / radius : Vec3::Up()};
}

}  // namespace engine::physics
