/*
 * Turns a voxel model into triangle meshes, one for each palette colour that has visible faces. A
 * cell index built once over the whole model tells whether a neighbour of any colour hides a face;
 * the faces left over are gathered colour by colour and passed to the engine's mesh factory. Each
 * colour scans the full voxel list again, so the work grows with palette size times voxel count.
 */
#include "game/level/VoxelMesh.h"

#include <string>

#include "engine/Log.h"
#include "game/level/VoxelGrid.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

std::vector<ColouredMesh> BuildVoxelMeshes(const VoxelModel& model, float scale) {
  CellIndex cells(model.voxels);
  // The six faces: outward normal and the four corners in counter-clockwise order seen from outside.
  struct Face {
    int dx, dy, dz;
    Vec3 corners[4];
  };
  static const Face faces[6] = {
      {1, 0, 0, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
      {-1, 0, 0, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}},
      {0, 1, 0, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
      {0, -1, 0, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
      {0, 0, 1, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
      {0, 0, -1, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
  };
  std::vector<ColouredMesh> out;
  const float s = model.voxelSize * scale;
  for (size_t colour = 0; colour < model.palette.size(); ++colour) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    for (const VoxelCell& c : model.voxels) {
      if (c.colour != static_cast<int>(colour)) continue;
      for (const Face& f : faces) {
        // Two touching cubes lose both faces between them and draw 10 quads instead of 12, even
        // when their colours differ.
        if (cells.Find(c.x + f.dx, c.y + f.dy, c.z + f.dz)) continue;
        // Corners are not shared between faces, because each face needs its own flat normal; base
        // is where this face's four vertices start.
        auto base = static_cast<std::uint32_t>(positions.size());
        for (const Vec3& k : f.corners) {
          positions.push_back(Vec3{static_cast<float>(c.x) + k.x, static_cast<float>(c.y) + k.y,
                                   static_cast<float>(c.z) + k.z} * s);
          normals.push_back(Vec3{static_cast<float>(f.dx), static_cast<float>(f.dy), static_cast<float>(f.dz)});
        }
        uvs.insert(uvs.end(), {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}});
        // Wound as the engine's own meshes are: the cross product of the edges points outward.
        Vec3 n = Vec3::Cross(positions[base + 1] - positions[base], positions[base + 2] - positions[base]);
        if (Vec3::Dot(n, normals[base]) >= 0)
          indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
          indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      }
    }
    // A colour that is unused or fully enclosed gives no mesh, so positions in the result do not
    // match palette indices; the colour travels with its mesh.
    if (indices.empty()) continue;
    std::string error;
    auto mesh = engine::render::Mesh::FromData(model.name + "#" + std::to_string(colour), positions, normals, uvs,
                                               indices, error);
    if (!mesh) {
      engine::Log::Error("voxel mesh " + model.name + ": " + error);
      continue;
    }
    out.push_back({std::move(mesh), model.palette[colour]});
  }
  return out;
}

}  // namespace game
