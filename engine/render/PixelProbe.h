// Reading a drawn picture back by colour, for screenshot checks: the mean colour around a
// pixel (so anti-aliasing and shading average out) and colours equal within a tolerance.
#pragma once
#include <cmath>

#include "engine/render/Image.h"

namespace engine::render {

// The mean of the (2 radius + 1)^2 pixels around (cx, cy), opaque; pixels off the picture read as black.
inline Color AverageAround(const Image& img, int cx, int cy, int radius = 2) {
  Color sum{0, 0, 0, 0};
  int n = 0;
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      Color c = img.At(x, y).ToColor();
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
      ++n;
    }
  return {sum.r / n, sum.g / n, sum.b / n, 1};
}

// Red, green and blue each within the tolerance; alpha is not compared.
inline bool NearColor(Color a, Color b, float tolerance) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

}  // namespace engine::render
