// An axis-aligned rectangle with its bottom-left corner at (x, y), y up.
#pragma once
#include <algorithm>

#include "engine/Math.h"

namespace engine {

// Stores a corner and a size, so the far edges are derived. Contains counts points on all four
// edges as inside, while Overlaps is strict: rectangles that only touch do not overlap.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const { return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax(); }
  Rect Intersect(const Rect& o) const {
    Vec2 lo{std::max(x, o.x), std::max(y, o.y)};
    Vec2 hi{std::min(xMax(), o.xMax()), std::min(yMax(), o.yMax())};
    // Disjoint spans collapse to zero size instead of a negative one: 0 to 10 against 20 to 30
    // gives x 20 and width 0.
    if (hi.x < lo.x) hi.x = lo.x;
    if (hi.y < lo.y) hi.y = lo.y;
    return MinMax(lo, hi);
  }
};

}  // namespace engine
