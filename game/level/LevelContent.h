// The level's own pieces, made by code: the pooled templates (the projectile, its hit sparkle,
// the voxels' debris and explosion effects, the flying coin), the slingshot with its four skin
// models, pouch, preview and aim marker, and the podium the models stand on.
#pragma once
#include "engine/Transform.h"
#include "game/level/slingshot/GunController.h"

namespace game {

inline constexpr const char* kProjectileTemplate = "Projectile";
inline constexpr const char* kHitSparkleTemplate = "HitSparkle";
inline constexpr const char* kVoxelDebrisTemplate = "VoxelDebris";
inline constexpr const char* kVoxelExplosionTemplate = "VoxelExplosion";
inline constexpr const char* kCoinTemplate = "Coin";

// Registers the templates above (again is harmless). The skins, the pouch and the sounds are
// read or made on first use.
void RegisterLevelTemplates();

// The slingshot at `position` facing +z (toward the podium), not yet set up: its skins (the
// first shown), the pouch, the preview line and the aim marker.
GunController* BuildSlingshot(engine::Transform* parent, engine::Vec3 position);

// The round podium: its top at height 0, radius 4.8, centred on the origin.
engine::GameObject* BuildPodium(engine::Transform* parent);

// The DestructibleObject's templates and clips for a model built from a file.
class DestructibleObject;
void UseLevelEffects(DestructibleObject& model);

}  // namespace game
