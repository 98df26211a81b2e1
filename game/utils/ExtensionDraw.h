// A circle of 361 points (one per degree, the first repeated at the end) for line drawings.
#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/render/LineRenderer.h"

namespace game::ExtensionDraw {

inline constexpr int kCirclePointCount = 361;

// Fills points (resized to 361) with (sin i deg * radius, height, cos i deg * radius), i = 0..360.
void CirclePoints(std::vector<engine::Vec3>& points, float radius, float height);

// Draws that circle with a line renderer in its object's local space, lineWidth wide; the
// caller's points receive the positions (sized here, whatever they held before).
void DrawCircle(engine::render::LineRenderer& line, std::vector<engine::Vec3>& points, float radius, float lineWidth,
                float height);

}  // namespace game::ExtensionDraw
