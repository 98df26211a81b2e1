// A circle of 361 points (one per degree, the first repeated at the end) for line drawings.
#pragma once
#include <vector>

#include "engine/Math.h"

namespace game::ExtensionDraw {

inline constexpr int kCirclePointCount = 361;

// Fills points (resized to 361) with (sin i deg * radius, height, cos i deg * radius), i = 0..360.
void CirclePoints(std::vector<engine::Vec3>& points, float radius, float height);

}  // namespace game::ExtensionDraw
