// Smoothing of a mesh's normals across vertices that share a position: faces meeting at an
// angle below the threshold share one averaged normal, steeper edges stay hard.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace game::ExtensionMesh {

// A position quantised to 1/Tolerance, so that vertices a rounding error apart match.
struct VertexKey {
  std::int64_t _x = 0, _y = 0, _z = 0;
  static constexpr std::int64_t Tolerance = 100000;
  static constexpr std::uint32_t FNV32Init = 2166136261u;
  static constexpr std::uint32_t FNV32Prime = 16777619u;

  VertexKey() = default;
  // Each coordinate times Tolerance, rounded to the nearest integer with halves to even.
  explicit VertexKey(engine::Vec3 position);
  bool operator==(const VertexKey&) const = default;
  std::uint32_t Hash() const;
};

struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const { return k.Hash(); }
};

struct VertexEntry {
  int MeshIndex = 0;      // submesh number
  int TriangleIndex = 0;  // triangle number within the submesh
  int VertexIndex = 0;    // index into the vertex array
};

// The smoothed normal of every vertex. submeshes holds each submesh's triangle index list
// (three indices per triangle); an index outside the vertex array, or a list whose length is
// not a multiple of 3, is skipped with its triangle. angleDegrees is the largest angle
// between faces that are still smoothed together.
std::vector<engine::Vec3> RecalculateNormals(std::span<const engine::Vec3> vertices,
                                             const std::vector<std::vector<std::uint32_t>>& submeshes,
                                             float angleDegrees);

// The mesh again with smoothed normals (meshes are immutable, so this is a new one with the
// same name, positions, uvs and triangles).
engine::render::MeshPtr RecalculateNormals(const engine::render::Mesh& mesh, float angleDegrees);

}  // namespace game::ExtensionMesh
