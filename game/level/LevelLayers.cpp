/*
 * Finds a physics layer by name, claiming an unnamed number the first time, so later calls return
 * the same layer.
 */
#include "game/level/LevelLayers.h"

#include <string>

#include "engine/physics/Physics.h"

namespace game {

namespace {
int Named(const char* name, int preferred) {
  int layer = engine::Layers::NameToLayer(name);
  if (layer >= 0) return layer;
  if (engine::Layers::LayerToName(preferred).empty() && engine::Layers::SetName(preferred, name)) return preferred;
  for (int l = 8; l < 32; ++l)
    if (engine::Layers::LayerToName(l).empty() && engine::Layers::SetName(l, name)) return l;
  // With no number free, the preferred one is shared with its present owner.
  return preferred;
}
}  // namespace

int VoxelLayer() { return Named(kVoxelLayerName, 9); }
int ProjectileLayer() { return Named(kProjectileLayerName, 8); }

}  // namespace game
