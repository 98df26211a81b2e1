/*
 * Tests small scene and mesh tools on objects built by hand: circle lines, normal smoothing,
 * recentring of children, material swapping and a camera ray tool. Most tests create a test engine
 * first, since game objects need a running one; the mesh normal test works on plain mesh data.
 * Tools that act on waking or on input are driven by activating their object or by stepping
 * frames, and the others are called directly.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/tools/BoundCentreReset.h"
#include "game/tools/SwapMaterial.h"
#include "game/utils/ExtensionDraw.h"
#include "game/utils/ExtensionMesh.h"

using namespace game;
using engine::GameObject;
using engine::Vec3;
using engine::render::Material;
using engine::render::Mesh;
using engine::render::MeshRenderer;

namespace {
// An empty marker. SwapMaterialFor picks objects by the component type it is given, so this one
// stands in for a voxel without bringing in real voxel behaviour.
struct TestVoxel : engine::Component {};
using TestSwapMaterial = SwapMaterialFor<TestVoxel>;

// Returns a single triangle, not a closed box. Its corners include min and max, which is enough to
// give the mesh those bounds. The check is EXPECT because ASSERT returns without a value and
// cannot be used in a function that returns one.
engine::render::MeshPtr Box(Vec3 min, Vec3 max) {
  std::string error;
  auto mesh = Mesh::FromData("box", {min, {max.x, min.y, min.z}, max}, {}, {}, {0, 1, 2}, error);
  EXPECT_TRUE(mesh) << error;
  return mesh;
}
}  // namespace

TEST(ToolsTest, DrawCircleSetsTheLineInLocalSpace) {
  engine::TestEngine engine;
  auto* line = GameObject::Create("ring")->AddComponent<engine::render::LineRenderer>();
  // Deliberately the wrong size: the call has to resize it to 361, one point per degree from 0 to
  // 360 with both ends included, so that the line closes.
  std::vector<Vec3> points(3);
  ExtensionDraw::DrawCircle(*line, points, 1.5f, 0.05f, 0.2f);
  EXPECT_FALSE(line->useWorldSpace());
  EXPECT_EQ(line->positionCount(), 361);
  EXPECT_EQ(line->startWidth(), 0.05f);
  EXPECT_EQ(line->endWidth(), 0.05f);
  EXPECT_EQ(points.size(), 361u);
  EXPECT_EQ(line->GetPosition(90), points[90]);
}

TEST(ToolsTest, RecalculateNormalsOfAMeshKeepsItsShape) {
  auto cube = Mesh::Cube();
  // At 180 degrees no pair of faces is too sharp to be smoothed together. Vertices are still not
  // merged, so their count and the indices stay as they were.
  auto smooth = ExtensionMesh::RecalculateNormals(*cube, 180);
  ASSERT_TRUE(smooth);
  ASSERT_EQ(smooth->Vertices().size(), cube->Vertices().size());
  EXPECT_EQ(smooth->Indices(), cube->Indices());
  // Every corner of a cube sums the triangles of its three faces that touch it: the normal
  // leans out of all three faces, toward the corner's diagonal.
  for (const auto& v : smooth->Vertices()) {
    EXPECT_NEAR(v.normal.Length(), 1, 1e-5);
    for (int axis = 0; axis < 3; ++axis) EXPECT_GT(v.normal[axis] * v.position[axis], 0.1f);
    // The limit is below 1 because a corner may touch one triangle on one face and two on another.
    // Sums such as (1, 1, 2) have a dot product of about 0.943 with the diagonal once normalised.
    EXPECT_GT(Vec3::Dot(v.normal, v.position.Normalized()), 0.9f);
  }
  // At 0 degrees faces at right angles are not blended, so each vertex keeps the cube's flat
  // normal.
  auto hard = ExtensionMesh::RecalculateNormals(*cube, 0);
  for (size_t i = 0; i < hard->Vertices().size(); ++i)
    EXPECT_NEAR((hard->Vertices()[i].normal - cube->Vertices()[i].normal).Length(), 0, 1e-5);
}

TEST(ToolsTest, BoundCentreResetMovesChildrenToTheirMeshCentres) {
  engine::TestEngine engine;
  auto* root = GameObject::Create("root");
  root->SetActive(false);  // woken below, with its children in place
  auto* a = GameObject::Create("a", &root->transform());
  a->AddComponent<MeshRenderer>(Box({0, 0, 0}, {2, 4, 6}), nullptr);
  auto* plain = GameObject::Create("plain", &root->transform());
  // This child has no mesh to take a centre from, so the reset must leave it where it is.
  plain->transform().SetPosition({9, 9, 9});
  root->AddComponent<BoundCentreReset>();
  root->SetActive(true);
  // Bounds from (0, 0, 0) to (2, 4, 6) have their centre at (1, 2, 3).
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(plain->transform().position(), Vec3(9, 9, 9));
}

TEST(ToolsTest, SwapMaterialReplacesReferencesOnActiveVoxels) {
  engine::TestEngine engine;
  auto red = std::make_shared<Material>("red"), blue = std::make_shared<Material>("blue");
  auto gold = std::make_shared<Material>("gold"), other = std::make_shared<Material>("other");
  auto* root = GameObject::Create("model");
  // Builds a child with the marker and a renderer, and sets its active state last, when both
  // components are in place.
  auto voxel = [&](const char* name, engine::render::MaterialPtr m, bool active) {
    auto* go = GameObject::Create(name, &root->transform());
    go->AddComponent<TestVoxel>();
    auto* r = go->AddComponent<MeshRenderer>(Mesh::Cube(), m);
    go->SetActive(active);
    return r;
  };
  auto* v1 = voxel("v1", red, true);
  auto* v2 = voxel("v2", blue, true);
  auto* v3 = voxel("v3", other, true);
  auto* hidden = voxel("v4", red, false);
  auto* notVoxel = GameObject::Create("decor", &root->transform())->AddComponent<MeshRenderer>(Mesh::Cube(), red);
  auto* tool = root->AddComponent<TestSwapMaterial>();
  tool->_references = {red, blue};
  tool->_newMaterial = gold;
  tool->Swap();
  // Only v1 and v2 meet all three conditions: an active object, the marker component and a
  // material in the reference list. Each of the other three objects fails exactly one of them.
  EXPECT_EQ(tool->_count, 2);
  EXPECT_EQ(v1->sharedMaterial(), gold);
  EXPECT_EQ(v2->sharedMaterial(), gold);
  EXPECT_EQ(v3->sharedMaterial(), other);
  EXPECT_EQ(hidden->sharedMaterial(), red);
  EXPECT_EQ(notVoxel->sharedMaterial(), red);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Info, "swap material - 2"));
}

#include "engine/camera/Camera.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/tools/TestShootFPS.h"

TEST(ToolsTest, TestShootFPSCastsFromTheMainCameraThroughTheTouch) {
  engine::TestEngine engine;
  auto* cam = GameObject::Create("cam");
  cam->tag = engine::Camera::kMainCameraTag;
  cam->AddComponent<engine::Camera>();
  auto* wall = GameObject::Create("wall");
  wall->layer = 3;
  wall->transform().SetPosition({0, 0, 10});
  wall->AddComponent<engine::BoxCollider>();
  auto* tool = GameObject::Create("tool")->AddComponent<TestShootFPS>();
  engine.Step();
  const auto* main = engine::Camera::main();
  ASSERT_NE(main, nullptr);
  // A tap at the centre gives a ray straight along z from the camera at the origin, so it meets
  // the wall at z 10 on its near face, 10 - 0.5 = 9.5.
  const engine::Vec2 centre(main->pixelWidth() / 2.0f, main->pixelHeight() / 2.0f);
  engine::InputSystem::Get().QueueTap(centre);
  engine.Step();
  EXPECT_EQ(tool->Shots(), 1);
  ASSERT_TRUE(tool->LastHit());
  EXPECT_EQ(tool->LastHit()->collider->gameObject(), wall);
  EXPECT_NEAR(tool->LastHit()->point.z, 9.5f, 1e-3);  // the box face
  // The mask now holds every layer but the wall's. The shot is still counted, and the miss must
  // clear the earlier hit instead of leaving it to be read as current.
  tool->_layer = ~engine::LayerBit(3);
  engine::InputSystem::Get().QueueTap(centre);
  engine.Step();
  EXPECT_EQ(tool->Shots(), 2);
  EXPECT_FALSE(tool->LastHit());
  engine.StepFrames(3);  // no press: no cast
  EXPECT_EQ(tool->Shots(), 2);
}
