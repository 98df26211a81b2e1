/*
 * Computes the points of a flat circle around the local Y axis and hands them to a line renderer.
 */
#include "game/utils/ExtensionDraw.h"

#include <cmath>

namespace game::ExtensionDraw {

void CirclePoints(std::vector<engine::Vec3>& points, float radius, float height) {
  points.resize(kCirclePointCount);
  for (int i = 0; i < kCirclePointCount; ++i) {
    // Degrees to radians: i = 0 gives (0, height, radius), i = 90 gives (radius, height, 0), and
    // 360 closes the loop.
    const double a = i * (3.14159265358979323846 / 180.0);
    points[static_cast<size_t>(i)] =
        engine::Vec3(static_cast<float>(std::sin(a) * radius), height, static_cast<float>(std::cos(a) * radius));
  }
}

void DrawCircle(engine::render::LineRenderer& line, std::vector<engine::Vec3>& points, float radius, float lineWidth,
                float height) {
  line.SetUseWorldSpace(false);
  line.SetWidth(lineWidth, lineWidth);
  CirclePoints(points, radius, height);
  line.SetPositions(points);
}

}  // namespace game::ExtensionDraw
