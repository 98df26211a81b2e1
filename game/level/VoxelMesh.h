// A small voxel model (a slingshot skin, the pouch) as meshes: one per palette colour, holding
// only the cube faces that no neighbour covers, so a few hundred voxels draw as a few meshes.
#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"
#include "game/level/VoxelModel.h"

namespace game {

struct ColouredMesh {
  engine::render::MeshPtr mesh;
  engine::Color colour;
};

// Positions are the model's world positions (grid y 0 at height 0, x and z about the origin)
// times `scale`.
std::vector<ColouredMesh> BuildVoxelMeshes(const VoxelModel& model, float scale = 1.0f);

}  // namespace game
