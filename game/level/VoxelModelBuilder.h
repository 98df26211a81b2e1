// Builds a level's voxel model as scene objects: a root with its DestructibleObject (scene
// data from the model file) and one child per voxel with its Voxel component, sphere trigger
// and mesh renderer, all drawn as one instanced batch of the shared cube and "VoxelColored".
#pragma once
#include "engine/Transform.h"
#include "game/level/DestructibleObject.h"
#include "game/level/VoxelModel.h"

namespace game {

// Not yet set up: the installer calls Setup once the level's other pieces exist.
DestructibleObject* BuildVoxelModel(const VoxelModel& model, engine::Transform* parent = nullptr);

}  // namespace game
