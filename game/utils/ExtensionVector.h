// Plane geometry for directions, line intersections and segment tests. Angles in degrees.
#pragma once
#include <optional>

#include "engine/Math.h"

namespace game::ExtensionVector {

// atan2(y, x) of a 2D direction.
float Angle(engine::Vec2 direction);
// atan2(z, x) of a 3D direction (its bearing in the x-z plane).
float Angle(engine::Vec3 direction);
// atan2(start.y - target.y, start.x - target.x).
float Direction(engine::Vec2 start, engine::Vec2 target);

// The intersection of the line through a and b with the line through c and d. Parallel
// (or degenerate) lines have no intersection: the result is empty.
std::optional<engine::Vec2> Cross(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d);
// The same in the x-z plane; the result's y is 0.
std::optional<engine::Vec3> Cross(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d);

// With dir = p2 - p1 and n = (-dir.z, dir.y, dir.x): whether p3 and p4 give dot products with
// n (relative to p1) of opposite signs.
bool IsPointsOnDifferentSides(engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, engine::Vec3 p4);
// Each segment's end points lie on different sides of the other.
bool AreLineSegmentsIntersectingDotProduct(engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, engine::Vec3 p4);

}  // namespace game::ExtensionVector
