/*
 * Turns a line's points into one textured strip: it places them in world space, sums the length
 * along them, sets the material's state, then adds two vertices per point and joins them to the
 * pair before.
 */
#include "engine/render/RibbonLine.h"

#include <cmath>

namespace engine::render {

void BuildRibbon(const RibbonLine& line, Vec3 cameraPosition, StreamGeometry& out) {
  const size_t n = line.points.size();
  if (!line.enabled || n < 2) return;
  std::vector<Vec3> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = line.worldSpace ? line.points[i] : line.transform.MultiplyPoint(line.points[i]);

  std::vector<float> along(n, 0.0f);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vec3::Distance(p[i], p[i - 1]);
  const float total = along[n - 1];

  StreamBatch state;
  state.blend = BlendMode::Alpha;
  if (line.material) {
    state.texture = line.material->MainTexture();
    state.blend = line.material->Transparent() ? line.material->Blend() : BlendMode::Alpha;
    state.uvScale = line.material->MainTextureScale();
    state.uvOffset = line.material->MainTextureOffset();
    state.tint = line.material->MainColor();
  }
  out.SetState(state);

  Vec3 lastSide{0, 1, 0};
  std::uint32_t prevA = 0, prevB = 0;
  for (size_t i = 0; i < n; ++i) {
    // The direction runs from the previous point to the next, which evens out corners; the ends
    // use their one neighbour.
    Vec3 tangent = (p[std::min(i + 1, n - 1)] - p[i == 0 ? 0 : i - 1]).Normalized();
    Vec3 toCamera = (cameraPosition - p[i]).Normalized();
    Vec3 side = Vec3::Cross(tangent, toCamera).Normalized();
    // Looking straight along the line, or at a repeated point: keep the last good direction.
    if (side.SqrLength() == 0) side = lastSide;
    lastSide = side;

    // Lengths 0, 1 and 4 give 0, 0.25 and 1. When all points coincide the index is used instead,
    // which avoids dividing by zero.
    float f = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
    float half = 0.5f * math::LerpUnclamped(line.startWidth, line.endWidth, f);
    float u = 0;
    switch (line.textureMode) {
      case LineTextureMode::Stretch: u = f; break;
      case LineTextureMode::Tile: {
        // The floor keeps u finite for a line of no width. Widths 0.1 and 0.3 average 0.2, so u
        // grows by 1 every 0.2 units.
        float w = std::max(std::fabs(line.startWidth + line.endWidth) * 0.5f, 1e-4f);
        u = along[i] / w;
        break;
      }
      case LineTextureMode::PerSegment: u = static_cast<float>(i); break;
    }
    Rgba8 c = Rgba8::FromColor(Color::Lerp(line.startColor, line.endColor, f));
    std::uint32_t a = out.AddVertex({p[i] + side * half, {u, 1}, c});
    std::uint32_t b = out.AddVertex({p[i] - side * half, {u, 0}, c});
    if (i > 0) {
      // Two triangles sharing the edge from prevA to b; three points make 12 indices.
      for (std::uint32_t idx : {prevA, prevB, b, prevA, b, a}) out.AddIndex(idx);
    }
    prevA = a;
    prevB = b;
  }
}

}  // namespace engine::render
