// Triangle meshes: the generated primitives (cube, sphere, cylinder, torus, quad) and meshes
// from data. Triangles wind so that (b - a) x (c - a) points out of the surface. Meshes are
// immutable once built and shared between renderers; a GL back end uploads each once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

class Mesh;
using MeshPtr = std::shared_ptr<const Mesh>;

class Mesh {
 public:
  const std::string& Name() const { return name_; }
  std::uint64_t Id() const { return id_; }
  const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  size_t TriangleCount() const { return indices_.size() / 3; }
  Vec3 BoundsMin() const { return boundsMin_; }
  Vec3 BoundsMax() const { return boundsMax_; }

  // Unit cube centred on the origin (side 1), one normal per face.
  static MeshPtr Cube();
  // Sphere of diameter 1 centred on the origin.
  static MeshPtr Sphere(int longitudeSegments = 24, int latitudeSegments = 16);
  // Cylinder of diameter 1 and height 1 along y, centred on the origin, with caps.
  static MeshPtr Cylinder(int segments = 32);
  // Ring in the xz plane: `majorRadius` to the tube's centre, tube radius `minorRadius`.
  static MeshPtr Torus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 32,
                       int minorSegments = 12);
  // Unit square in the xy plane facing -z (toward a default camera), centred on the origin.
  static MeshPtr Quad();

  // A mesh from data. Normals may be empty (computed per face, smoothed over shared vertices)
  // and uvs may be empty (zero). Fails, with `error` filled, on sizes that disagree, an index
  // out of range or an index count that is not a multiple of 3.
  static MeshPtr FromData(std::string name, const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                          const std::vector<Vec2>& uvs, const std::vector<std::uint32_t>& indices,
                          std::string& error);

 private:
  Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
  static MeshPtr Make(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);

  std::string name_;
  std::uint64_t id_;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Vec3 boundsMin_, boundsMax_;
};

}  // namespace engine::render
