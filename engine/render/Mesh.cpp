/*
 * Builds triangle meshes, either from formulas for basic shapes or from a caller's arrays, and
 * works out bounds and an id as each is constructed. The curved surfaces give AddGrid a function
 * from (u, v) to a vertex, and AddTriangle orients each generated triangle by an outward
 * direction, so the shape code need not care about index order. FromData instead keeps the
 * caller's index order and refuses input that does not fit together. Every route ends in Make.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine::render {

namespace {

std::atomic<std::uint64_t> nextMeshId{1};

// Adds triangle (a, b, c), flipping it when its winding disagrees with the outward direction.
void AddTriangle(std::vector<std::uint32_t>& idx, const std::vector<MeshVertex>& v, std::uint32_t a,
                 std::uint32_t b, std::uint32_t c, Vec3 outward) {
  Vec3 n = Vec3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
  // For the quad's corners 0, 1, 2 the cross product is (0, 0, 1) while outward is (0, 0, -1), so
  // the triangle is stored as 0, 2, 1. A zero dot product keeps the order given.
  if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}

// A grid of (rows + 1) x (cols + 1) vertices from f(u, v) -> vertex, two triangles per cell,
// each wound outward along the cell's average normal.
template <typename F>
void AddGrid(std::vector<MeshVertex>& verts, std::vector<std::uint32_t>& idx, int cols, int rows, F f) {
  // Indices count from here, so a grid can be added to a list that already holds vertices.
  auto base = static_cast<std::uint32_t>(verts.size());
  // The last column repeats the first one's place on a closed shape but has u = 1 instead of 0;
  // sharing those vertices would run the texture backwards across the final cell.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) verts.push_back(f(static_cast<float>(c) / cols, static_cast<float>(r) / rows));
  // With 3 columns a row holds 4 vertices, so at(1, 2) is base + 9.
  auto at = [&](int c, int r) { return base + static_cast<std::uint32_t>(r * (cols + 1) + c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      std::uint32_t a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
      // Only the sign of a dot product with this sum is used, so it needs no normalising.
      Vec3 out = verts[a].normal + verts[b].normal + verts[d].normal + verts[e].normal;
      // Degenerate triangles at a sphere's poles are harmless and keep the grid regular.
      AddTriangle(idx, verts, a, b, e, out);
      AddTriangle(idx, verts, a, e, d, out);
    }
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)), id_(nextMeshId++), vertices_(std::move(vertices)), indices_(std::move(indices)) {
  if (!vertices_.empty()) {
    // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from
    // it.
    boundsMin_ = boundsMax_ = vertices_[0].position;
    for (const auto& v : vertices_) {
      boundsMin_ = Vec3::Min(boundsMin_, v.position);
      boundsMax_ = Vec3::Max(boundsMax_, v.position);
    }
  }
}

MeshPtr Mesh::Make(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
  return MeshPtr(new Mesh(std::move(name), std::move(vertices), std::move(indices)));
}

MeshPtr Mesh::Cube() {
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> idx;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face has its own four corners, 24 in all, because a shared corner could carry only one
  // normal and the edges would look rounded.
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    Vec3 t = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    // t must not be parallel to n, or this would be zero; that is why the top and bottom faces
    // take the x axis for t.
    Vec3 s = Vec3::Cross(t, n);
    auto base = static_cast<std::uint32_t>(v.size());
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vec2 c : corners) v.push_back({n * 0.5f + s * (c.x - 0.5f) + t * (c.y - 0.5f), n, c});
    AddTriangle(idx, v, base, base + 1, base + 2, n);
    AddTriangle(idx, v, base, base + 2, base + 3, n);
  }
  return Make("Cube", std::move(v), std::move(idx));
}

MeshPtr Mesh::Sphere(int lon, int lat) {
  // Fewer than 3 columns enclose no volume, and a single row would have vertices only at the two
  // poles.
  lon = std::max(lon, 3);
  lat = std::max(lat, 2);
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> idx;
  AddGrid(v, idx, lon, lat, [](float u, float t) {
    float theta = u * 2 * kPi, phi = t * kPi;  // phi 0 at the bottom pole
    // The normal is also the direction from the centre, so half of it is the position on a sphere
    // of diameter 1.
    Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
    return MeshVertex{n * 0.5f, n, {u, t}};
  });
  return Make("Sphere", std::move(v), std::move(idx));
}

MeshPtr Mesh::Cylinder(int segments) {
  segments = std::max(segments, 3);
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> idx;
  AddGrid(v, idx, segments, 1, [](float u, float t) {
    float theta = u * 2 * kPi;
    Vec3 n{std::cos(theta), 0, std::sin(theta)};
    return MeshVertex{Vec3{n.x * 0.5f, t - 0.5f, n.z * 0.5f}, n, {u, t}};
  });
  // The caps get their own vertices, as their normals point along the axis and the side's point
  // away from it.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 n{0, side, 0};
    auto centre = static_cast<std::uint32_t>(v.size());
    v.push_back({Vec3{0, side * 0.5f, 0}, n, {0.5f, 0.5f}});
    // The rim's first point is repeated at the end, so the loop below closes the circle without
    // wrapping its index: with 3 segments the last triangle is centre, centre + 3, centre + 4.
    for (int i = 0; i <= segments; ++i) {
      float theta = static_cast<float>(i) / segments * 2 * kPi;
      float c = std::cos(theta), s = std::sin(theta);
      v.push_back({Vec3{c * 0.5f, side * 0.5f, s * 0.5f}, n, {0.5f + c * 0.5f, 0.5f + s * 0.5f}});
    }
    for (int i = 0; i < segments; ++i)
      AddTriangle(idx, v, centre, centre + 1 + static_cast<std::uint32_t>(i), centre + 2 + static_cast<std::uint32_t>(i), n);
  }
  return Make("Cylinder", std::move(v), std::move(idx));
}

MeshPtr Mesh::Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  std::vector<MeshVertex> v;
  std::vector<std::uint32_t> idx;
  AddGrid(v, idx, majorSegments, minorSegments, [&](float u, float t) {
    float a = u * 2 * kPi, b = t * 2 * kPi;
    Vec3 ring{std::cos(a), 0, std::sin(a)};
    // The normal turns from straight outward through up as b grows. With radii 1 and 0.25 and a =
    // 0, b = 0 gives x = 1.25 and b = pi gives x = 0.75.
    Vec3 n = ring * std::cos(b) + Vec3{0, std::sin(b), 0};
    return MeshVertex{ring * majorRadius + n * minorRadius, n, {u, t}};
  });
  return Make("Torus", std::move(v), std::move(idx));
}

MeshPtr Mesh::Quad() {
  // The quad faces -z, and both triangles are wound to match.
  Vec3 n{0, 0, -1};
  std::vector<MeshVertex> v = {
      {{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}}, {{0.5f, 0.5f, 0}, n, {1, 1}}, {{-0.5f, 0.5f, 0}, n, {0, 1}}};
  std::vector<std::uint32_t> idx;
  AddTriangle(idx, v, 0, 1, 2, n);
  AddTriangle(idx, v, 0, 2, 3, n);
  return Make("Quad", std::move(v), std::move(idx));
}

MeshPtr Mesh::FromData(std::string name, const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                       const std::vector<Vec2>& uvs, const std::vector<std::uint32_t>& indices, std::string& error) {
  // Checks run in order and the first failure returns null with its message; on success the error
  // string is left alone. Empty normals or uvs are allowed, but a partial list is not.
  if (positions.empty()) {
    error = "mesh '" + name + "' has no vertices";
    return nullptr;
  }
  if (!normals.empty() && normals.size() != positions.size()) {
    error = "mesh '" + name + "': " + std::to_string(normals.size()) + " normals for " +
            std::to_string(positions.size()) + " vertices";
    return nullptr;
  }
  if (!uvs.empty() && uvs.size() != positions.size()) {
    error = "mesh '" + name + "': " + std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) +
            " vertices";
    return nullptr;
  }
  if (indices.empty() || indices.size() % 3 != 0) {
    error = "mesh '" + name + "': index count " + std::to_string(indices.size()) + " is not a positive multiple of 3";
    return nullptr;
  }
  // Must pass before the normals are built, since that step uses the indices unchecked.
  for (std::uint32_t i : indices)
    if (i >= positions.size()) {
      error = "mesh '" + name + "': index " + std::to_string(i) + " out of range (" +
              std::to_string(positions.size()) + " vertices)";
      return nullptr;
    }
  std::vector<MeshVertex> v(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    v[i].position = positions[i];
    if (!normals.empty()) v[i].normal = normals[i].Normalized();
    if (!uvs.empty()) v[i].uv = uvs[i];
  }
  if (normals.empty()) {
    for (size_t t = 0; t < indices.size(); t += 3) {
      Vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
      // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
      // larger triangles pull a shared vertex's normal further their way. A hard edge needs
      // separate vertices at the same position.
      Vec3 n = Vec3::Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) v[indices[t + static_cast<size_t>(k)]].normal += n;
    }
    for (auto& vert : v) vert.normal = vert.normal.Normalized();
  }
  return Make(std::move(name), std::move(v), indices);
}

}  // namespace engine::render
