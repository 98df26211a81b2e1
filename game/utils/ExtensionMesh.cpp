/*
 * Rebuilds vertex normals in two passes. The first computes one unit normal per triangle and
 * groups triangle corners by quantised position; the second gives each corner the normalised sum
 * of the face normals in its group that lie within the angle. The Mesh overload unpacks a mesh,
 * runs this and builds a new one.
 */
#include "game/utils/ExtensionMesh.h"

#include <cmath>
#include <unordered_map>

#include "engine/Log.h"

namespace game::ExtensionMesh {

using engine::Vec3;

// Example: 0.123456 and 0.123461 both become 12346 and so share a key.
VertexKey::VertexKey(Vec3 position)
    : _x(static_cast<std::int64_t>(std::nearbyint(double(position.x) * Tolerance))),
      _y(static_cast<std::int64_t>(std::nearbyint(double(position.y) * Tolerance))),
      _z(static_cast<std::int64_t>(std::nearbyint(double(position.z) * Tolerance))) {}

std::uint32_t VertexKey::Hash() const {
  std::uint64_t h = FNV32Init;
  h = (h ^ static_cast<std::uint64_t>(_x)) * FNV32Prime;
  h = (h ^ static_cast<std::uint64_t>(_y)) * FNV32Prime;
  h = (h ^ static_cast<std::uint64_t>(_z)) * FNV32Prime;
  // Folds the high half into the low one. Equality compares the three integers, so a hash
  // collision cannot merge different positions.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

namespace {
Vec3 SafeNormalized(Vec3 v) {
  const float l = v.Length();
  // A triangle without area gets a zero normal instead of a division by nearly zero, and then adds
  // nothing to any sum.
  return l > 1e-5f ? v / l : Vec3{};
}
}  // namespace

std::vector<Vec3> RecalculateNormals(std::span<const Vec3> vertices,
                                     const std::vector<std::vector<std::uint32_t>>& submeshes,
                                     float angleDegrees) {
  // Angles are compared through their cosines, which grow as the angle shrinks: 60 degrees gives
  // 0.5, and a dot product of at least 0.5 means 60 degrees or less.
  const double threshold = std::cos(double(angleDegrees) * (3.14159265358979323846 / 180.0));
  std::vector<Vec3> normals(vertices.size());
  std::vector<std::vector<Vec3>> triangleNormals(submeshes.size());
  std::unordered_map<VertexKey, std::vector<VertexEntry>, VertexKeyHash> byPosition;
  // Positions in first-seen order, so that "the last one computed wins" is deterministic.
  std::vector<VertexKey> order;

  for (size_t m = 0; m < submeshes.size(); ++m) {
    const auto& tris = submeshes[m];
    const size_t count = tris.size() / 3;
    triangleNormals[m].resize(count);
    for (size_t t = 0; t < count; ++t) {
      const std::uint32_t i1 = tris[t * 3], i2 = tris[t * 3 + 1], i3 = tris[t * 3 + 2];
      if (i1 >= vertices.size() || i2 >= vertices.size() || i3 >= vertices.size()) continue;
      triangleNormals[m][t] = SafeNormalized(Vec3::Cross(vertices[i2] - vertices[i1], vertices[i3] - vertices[i1]));
      for (std::uint32_t index : {i1, i2, i3}) {
        const VertexKey key(vertices[index]);
        auto [it, inserted] = byPosition.try_emplace(key);
        if (inserted) order.push_back(key);
        it->second.push_back(VertexEntry{static_cast<int>(m), static_cast<int>(t), static_cast<int>(index)});
      }
    }
  }

  for (const VertexKey& key : order) {
    const auto& list = byPosition[key];
    for (const VertexEntry& e : list) {
      const Vec3 ne = triangleNormals[e.MeshIndex][e.TriangleIndex];
      Vec3 sum{};
      for (const VertexEntry& f : list) {
        const Vec3 nf = triangleNormals[f.MeshIndex][f.TriangleIndex];
        // Faces using the very same vertex index are averaged whatever their angle, since one
        // vertex can hold only one normal. A hard edge therefore needs separate vertices at that
        // position.
        if (f.VertexIndex == e.VertexIndex || double(Vec3::Dot(ne, nf)) >= threshold) sum += nf;
      }
      // A vertex used by several triangles is written once per corner, and the last write stays.
      // Vertices that no valid triangle uses keep a zero normal.
      normals[static_cast<size_t>(e.VertexIndex)] = SafeNormalized(sum);
    }
  }
  return normals;
}

engine::render::MeshPtr RecalculateNormals(const engine::render::Mesh& mesh, float angleDegrees) {
  std::vector<Vec3> positions;
  std::vector<engine::Vec2> uvs;
  positions.reserve(mesh.Vertices().size());
  uvs.reserve(mesh.Vertices().size());
  for (const auto& v : mesh.Vertices()) {
    positions.push_back(v.position);
    uvs.push_back(v.uv);
  }
  // The whole index list goes in as a single submesh.
  const auto normals = RecalculateNormals(positions, {mesh.Indices()}, angleDegrees);
  std::string error;
  auto out = engine::render::Mesh::FromData(mesh.Name(), positions, normals, uvs, mesh.Indices(), error);
  if (!out) engine::Log::Error("RecalculateNormals: " + error);
  return out;
}

}  // namespace game::ExtensionMesh
