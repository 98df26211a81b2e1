// A line over points drawn as a flat ribbon that turns to face the camera, with a width and a
// colour interpolated from start to end, and its material's texture laid along it.
#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/StreamGeometry.h"

namespace engine::render {

// How the texture's u runs along the line (v runs across it, 0 to 1):
//  Stretch: 0 at the first point to 1 at the last, by length;
//  Tile: world length divided by the line's width (square tiles);
//  PerSegment: 1 per segment between two points.
// The material's main texture scale and offset then apply: u' = u * scale + offset.
enum class LineTextureMode { Stretch, Tile, PerSegment };

struct RibbonLine {
  std::vector<Vec3> points;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  MaterialPtr material;  // null draws untextured white, alpha-blended
  LineTextureMode textureMode = LineTextureMode::Stretch;
  bool worldSpace = true;  // false: points are in `transform`'s space
  Mat4 transform;
  bool enabled = true;
};

// Appends the ribbon's triangles (one run in `out`) for a camera at `cameraPosition`.
// A line with fewer than two points, or switched off, adds nothing.
void BuildRibbon(const RibbonLine& line, Vec3 cameraPosition, StreamGeometry& out);

}  // namespace engine::render
