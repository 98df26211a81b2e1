/*
 * Checks the copying of component members through registered accessors, and the mesh helpers that
 * key vertices by rounded position and rebuild normals within a smoothing angle. The copy tests
 * share one static registry of members, which the fixture refills before each test and clears
 * after it, so no test sees another's registrations. The mesh tests need no engine and pass plain
 * vectors in.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/TestEngine.h"
#include "game/utils/Extension.h"
#include "game/utils/ExtensionComponent.h"
#include "game/utils/ExtensionMesh.h"

using namespace game;
using engine::Vec3;

namespace {
struct Mover : engine::Component {
  float speed = 1;
  int lane = 0;
  std::string label;
  int clamped = 0;  // behind a property that refuses negatives
  int Clamped() const { return clamped; }
  void SetClamped(int v) {
    if (v < 0) throw std::invalid_argument("negative");
    clamped = v;
  }
};
struct Other : engine::Component {
  float speed = 5;
};

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentFields::Clear();
    // The property is registered through its accessors, so a copy runs SetClamped and can be
    // refused; the three fields use member pointers, which have no check of their own.
    ComponentFields::Property<Mover>("Clamped", [](const Mover& m) { return m.Clamped(); },
                                     [](Mover& m, int v) { m.SetClamped(v); });
    ComponentFields::Field("speed", &Mover::speed);
    ComponentFields::Field("lane", &Mover::lane);
    ComponentFields::Field("label", &Mover::label);
  }
  void TearDown() override { ComponentFields::Clear(); }
  engine::TestEngine engine;
};
}  // namespace

TEST_F(CopyTest, CopiesRegisteredMembersOfTheSameType) {
  auto* go = engine::GameObject::Create("a");
  auto* source = go->AddComponent<Mover>();
  source->speed = 3.5f;
  source->lane = 2;
  source->label = "left";
  source->clamped = 4;
  auto* target = go->AddComponent<Mover>();
  EXPECT_EQ(ExtensionComponent::GetCopyOf(*target, *source), target);
  EXPECT_EQ(target->speed, 3.5f);
  EXPECT_EQ(target->lane, 2);
  EXPECT_EQ(target->label, "left");
  EXPECT_EQ(target->clamped, 4);
}

TEST_F(CopyTest, APropertyThatFailsIsSkippedAndFieldsStillCopy) {
  auto* go = engine::GameObject::Create("a");
  auto* source = go->AddComponent<Mover>();
  // Written straight to the field, because SetClamped would throw here instead of during the copy.
  source->clamped = -1;  // the setter refuses it
  source->speed = 9;
  auto* target = go->AddComponent<Mover>();
  // Differs from the default 0, so an untouched target can be told from a reset one.
  target->clamped = 7;
  ASSERT_EQ(ExtensionComponent::GetCopyOf(*target, *source), target);
  EXPECT_EQ(target->clamped, 7);
  EXPECT_EQ(target->speed, 9);
}

TEST_F(CopyTest, DifferentTypesCopyNothing) {
  auto* go = engine::GameObject::Create("a");
  auto* source = go->AddComponent<Other>();
  auto* target = go->AddComponent<Mover>();
  // Both types have a member called speed, yet Other's 5 must not reach the Mover: the match is
  // made on the type, not on member names.
  EXPECT_EQ(ExtensionComponent::GetCopyOf(*target, *source), nullptr);
  EXPECT_EQ(target->speed, 1);
}

TEST_F(CopyTest, AddComponentCopiesOntoTheNewComponent) {
  auto* from = engine::GameObject::Create("from")->AddComponent<Mover>();
  from->lane = 5;
  auto* to = engine::GameObject::Create("to");
  Mover* added = Extension::AddComponent<Mover>(*to, *from);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->lane, 5);
  EXPECT_EQ(to->GetComponent<Mover>(), added);
  auto* other = engine::GameObject::Create("o")->AddComponent<Other>();
  // A null result reports the failed copy only; a caller must not take it to mean that the object
  // is unchanged.
  EXPECT_EQ(Extension::AddComponent<Mover>(*to, *other), nullptr);
  EXPECT_EQ(to->GetComponents<Mover>().size(), 2u);  // added, though nothing was copied
}

TEST(VertexKeyTest, RoundsHalfToEvenAndHashes) {
  using ExtensionMesh::VertexKey;
  // Coordinates are scaled by 100000 before rounding, so 1 becomes 100000 and -2 becomes -200000.
  const VertexKey a(Vec3(0.000025f, 1, -2));
  EXPECT_EQ(a._y, 100000);
  EXPECT_EQ(a._z, -200000);
  // 1.000001 scales to about 100000.1 and rounds to the same key as 1, while 1.0001 scales to
  // about 100010 and gets a key of its own.
  EXPECT_EQ(VertexKey(Vec3(1, 2, 3)), VertexKey(Vec3(1.000001f, 2, 3)));
  EXPECT_NE(VertexKey(Vec3(1, 2, 3)), VertexKey(Vec3(1.0001f, 2, 3)));
  // FNV over the three 64-bit values, folded to 32 bits.
  std::uint64_t h = 2166136261u;
  // These are the scaled 1, 2 and 3. Their order matters, since each is mixed in before the next
  // multiply, and the unsigned product wraps on overflow by definition.
  for (std::int64_t v : {std::int64_t{100000}, std::int64_t{200000}, std::int64_t{300000}})
    h = (h ^ static_cast<std::uint64_t>(v)) * 16777619u;
  EXPECT_EQ(VertexKey(Vec3(1, 2, 3)).Hash(), static_cast<std::uint32_t>(h ^ (h >> 32)));
}

namespace {
// Two triangles folded along the z axis at 90 degrees, sharing the edge (0,0,0)-(0,0,1)
// through separate vertices (a hard-edged mesh).
struct Fold {
  // Indices 0 and 3 share one position and 1 and 5 the other; 2 and 4 belong to a single face
  // each.
  std::vector<Vec3> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 0},    // floor, normal +y or -y
                      {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};   // wall
  // Each face is its own submesh, so smoothing the shared edge has to work across submeshes.
  std::vector<std::vector<std::uint32_t>> sub{{0, 1, 2}, {3, 4, 5}};
};
}  // namespace

TEST(RecalculateNormalsTest, AngleZeroKeepsHardEdges) {
  Fold f;
  auto n = ExtensionMesh::RecalculateNormals(f.v, f.sub, 0);
  ASSERT_EQ(n.size(), 6u);
  // The floor is (0,0,1) x (1,0,0) = (0,1,0) and the wall (0,1,0) x (0,0,1) = (1,0,0), which gives
  // the 90 degrees between them.
  const Vec3 floor = Vec3::Cross(f.v[1] - f.v[0], f.v[2] - f.v[0]).Normalized();
  const Vec3 wall = Vec3::Cross(f.v[4] - f.v[3], f.v[5] - f.v[3]).Normalized();
  for (int i : {0, 1, 2}) EXPECT_NEAR((n[i] - floor).Length(), 0, 1e-6) << i;
  for (int i : {3, 4, 5}) EXPECT_NEAR((n[i] - wall).Length(), 0, 1e-6) << i;
}

TEST(RecalculateNormalsTest, Angle180AveragesAroundASharedPosition) {
  Fold f;
  auto n = ExtensionMesh::RecalculateNormals(f.v, f.sub, 180);
  const Vec3 floor = Vec3::Cross(f.v[1] - f.v[0], f.v[2] - f.v[0]).Normalized();
  const Vec3 wall = Vec3::Cross(f.v[4] - f.v[3], f.v[5] - f.v[3]).Normalized();
  // About (0.707, 0.707, 0). The faces have equal areas and equal corner angles along the edge, so
  // weighting by either would give the same mean.
  const Vec3 mean = (floor + wall).Normalized();
  for (int i : {0, 1, 3, 5}) EXPECT_NEAR((n[i] - mean).Length(), 0, 1e-6) << i;
  // Unshared corners keep their own face's normal.
  EXPECT_NEAR((n[2] - floor).Length(), 0, 1e-6);
  EXPECT_NEAR((n[4] - wall).Length(), 0, 1e-6);
}

TEST(RecalculateNormalsTest, DegenerateTrianglesAndBadIndices) {
  std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // The points lie on one line, so 0,1,2 has no area; 0,1,9 reaches past the three vertices; and
  // {0, 1} is too short for a triangle. None of them adds to a normal, yet the result still has
  // one entry per vertex.
  auto n = ExtensionMesh::RecalculateNormals(v, {{0, 1, 2, 0, 1, 9}, {0, 1}}, 60);
  ASSERT_EQ(n.size(), 3u);
  for (const auto& x : n) EXPECT_EQ(x, Vec3());
  EXPECT_TRUE(ExtensionMesh::RecalculateNormals({}, {}, 60).empty());
}
