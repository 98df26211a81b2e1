// The physics layers of a level: the voxels' triggers and the projectiles that pass them.
#pragma once

namespace game {

inline constexpr const char* kVoxelLayerName = "Voxel";
inline constexpr const char* kProjectileLayerName = "Projectile";

// The engine's layer of that name; named on first use (9 and 8 when free, else the first
// free layer from 8 up).
int VoxelLayer();
int ProjectileLayer();

}  // namespace game
