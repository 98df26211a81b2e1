// Which of the 32 layers interact: a symmetric bit matrix, every pair on by default.
#pragma once
#include <array>

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

class CollisionMatrix {
 public:
  CollisionMatrix() { rows_.fill(kAllLayers); }
  bool Collide(int a, int b) const { return MaskIncludes(rows_[a & 31], b); }
  void Set(int a, int b, bool collide) {
    if (collide) {
      rows_[a & 31] |= LayerBit(b);
      rows_[b & 31] |= LayerBit(a);
    } else {
      rows_[a & 31] &= ~LayerBit(b);
      rows_[b & 31] &= ~LayerBit(a);
    }
  }
  // The layers that layer a interacts with.
  LayerMask Row(int a) const { return rows_[a & 31]; }

 private:
  std::array<LayerMask, kLayerCount> rows_;
};

}  // namespace engine::physics
