/*
 * Checks generated primitives and meshes built from caller data. The primitives are tested for
 * outward winding, unit normals and size, using their vertex and index lists directly. Meshes from
 * data are tested for filled-in normals and texture coordinates, and for a null result with a
 * telling message when the arrays do not fit together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine::render {
namespace {

struct PrimitiveCase {
  const char* name;
  MeshPtr mesh;
};

// Every triangle of a generated primitive faces away from the surface it bounds, so back-face
// culling keeps the outside.
TEST(RenderMesh, PrimitivesWindOutward) {
  const std::vector<PrimitiveCase> cases = {
      {"cube", Mesh::Cube()}, {"sphere", Mesh::Sphere()}, {"cylinder", Mesh::Cylinder()}, {"torus", Mesh::Torus()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& v = c.mesh->Vertices();
    const auto& idx = c.mesh->Indices();
    ASSERT_FALSE(idx.empty());
    ASSERT_EQ(idx.size() % 3, 0u);
    size_t checked = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
      const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &cc = v[idx[t + 2]];
      // The cross product of two edges gives the direction the vertex order faces. It must agree
      // with the summed vertex normals, so swapping two indices of a triangle would make the dot
      // product negative.
      Vec3 n = Vec3::Cross(b.position - a.position, cc.position - a.position);
      if (n.SqrLength() < 1e-12f) continue;  // pole triangles of the sphere
      Vec3 outward = a.normal + b.normal + cc.normal;
      EXPECT_GT(Vec3::Dot(n, outward), 0) << "triangle " << t / 3;
      ++checked;
    }
    // Guards against a mesh whose triangles were all skipped as degenerate. The cube, with 12
    // triangles, passes the bound of 10 narrowly.
    EXPECT_GT(checked, 10u);
    for (const auto& vert : v) EXPECT_NEAR(vert.normal.Length(), 1.0f, 1e-4f);
  }
}

TEST(RenderMesh, PrimitiveBoundsAreUnitSized) {
  for (const MeshPtr& m : {Mesh::Cube(), Mesh::Sphere(), Mesh::Cylinder()}) {
    SCOPED_TRACE(m->Name());
    EXPECT_NEAR(m->BoundsMin().x, -0.5f, 1e-4f);
    EXPECT_NEAR(m->BoundsMax().x, 0.5f, 1e-4f);
    EXPECT_NEAR(m->BoundsMin().y, -0.5f, 1e-4f);
    EXPECT_NEAR(m->BoundsMax().y, 0.5f, 1e-4f);
  }
  // Each call builds a separate mesh with its own id, so code that wants instances to share a mesh
  // has to keep the pointer.
  EXPECT_NE(Mesh::Cube()->Id(), Mesh::Cube()->Id());
  EXPECT_EQ(Mesh::Cube()->TriangleCount(), 12u);
}

TEST(RenderMesh, FromDataComputesNormalsWhenMissing) {
  std::string error;
  auto m = Mesh::FromData("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {0, 1, 2}, error);
  ASSERT_TRUE(m) << error;
  for (const auto& v : m->Vertices()) {
    // With the order 0, 1, 2 the edges run along +x and +y, and their cross product is (0, 0, 1),
    // the normal expected at each corner.
    EXPECT_NEAR(v.normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(v.uv, Vec2(0, 0));
  }
}

TEST(RenderMesh, FromDataRejectsInconsistentData) {
  struct Case {
    const char* what;
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    const char* message;
  };
  const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Apart from the first row, each case starts from the same valid triangle and spoils one thing.
  // Index 3, for instance, is the first one past three vertices, whose valid indices are 0 to 2.
  const std::vector<Case> cases = {
      {"no vertices", {}, {}, {}, {0, 1, 2}, "no vertices"},
      {"normals", tri, {{0, 0, 1}}, {}, {0, 1, 2}, "1 normals for 3 vertices"},
      {"uvs", tri, {}, {{0, 0}, {1, 1}}, {0, 1, 2}, "2 uvs for 3 vertices"},
      {"index range", tri, {}, {}, {0, 1, 3}, "index 3 out of range"},
      {"index count", tri, {}, {}, {0, 1}, "not a positive multiple of 3"},
      {"no indices", tri, {}, {}, {}, "not a positive multiple of 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(Mesh::FromData("bad", c.positions, c.normals, c.uvs, c.indices, error), nullptr);
    // The message is checked as well, because a null result alone could come from a different
    // check than the one the case is meant to trigger.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine::render
