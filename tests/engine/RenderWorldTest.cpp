#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/Material.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine::render {
namespace {

Mat4 At(float x, float y = 0, float z = 0) { return Mat4::TRS({x, y, z}, Quat::Identity(), Vec3::One()); }

struct WorldFixture : ::testing::Test {
  RenderWorld world;
  NullRenderer renderer;
  CameraView camera;
  MeshPtr cube = Mesh::Cube();
  MaterialPtr voxel = std::make_shared<Material>("VoxelColored");
  void Frame() { renderer.Render(world, camera, nullptr, 540, 960); }
  const InstanceBatch* OnlyBatch() {
    auto b = world.Batches();
    return b.size() == 1 ? b[0] : nullptr;
  }
};

TEST_F(WorldFixture, ManyRenderersSharingMeshAndMaterialCostOneDraw) {
  for (int i = 0; i < 10000; ++i) world.SetColor(world.CreateInstance(cube, voxel, At(static_cast<float>(i))), Color{0.5f, 0, 0, 1});
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 1);
  EXPECT_EQ(renderer.Stats().instancesDrawn, 10000u);
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, 10000u * sizeof(InstanceGpu));

  auto other = std::make_shared<Material>("Podium");
  world.CreateInstance(Mesh::Cylinder(), other);
  world.CreateInstance(cube, other);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 3);  // (cube, voxel), (cylinder, podium), (cube, podium)
}

TEST_F(WorldFixture, OnlyChangedInstancesAreSentAgain) {
  std::vector<MeshInstanceId> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(world.CreateInstance(cube, voxel, At(static_cast<float>(i))));
  Frame();
  Frame();
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, 0u) << "an unchanged frame sends nothing";

  world.SetTransform(ids[500], At(-1));
  Frame();
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, sizeof(InstanceGpu));

  world.SetTransform(ids[10], At(10));  // the same transform again
  world.SetColor(ids[20], std::nullopt);  // no colour before either
  Frame();
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, 0u) << "writing equal values is no change";

  world.SetColor(ids[100], Color{0, 1, 0, 1});
  world.SetColor(ids[900], Color{0, 0, 1, 1});
  Frame();
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, 2 * sizeof(InstanceGpu)) << "far-apart slots go as two runs";
}

TEST_F(WorldFixture, SwitchedOffInstancesAreNotDrawnAndComeBack) {
  MeshInstanceId a = world.CreateInstance(cube, voxel, At(1));
  MeshInstanceId b = world.CreateInstance(cube, voxel, At(2));
  MeshInstanceId c = world.CreateInstance(cube, voxel, At(3));
  world.SetEnabled(a, false);
  Frame();
  EXPECT_EQ(renderer.Stats().instancesDrawn, 2u);
  const InstanceBatch* batch = OnlyBatch();
  ASSERT_NE(batch, nullptr);
  // The last one moved into the freed slot; changing it must write that slot.
  world.SetTransform(c, At(30));
  EXPECT_FLOAT_EQ(batch->Data()[0].Position().x, 30.0f);
  EXPECT_FLOAT_EQ(batch->Data()[1].Position().x, 2.0f);

  world.SetEnabled(a, true);
  world.SetTransform(a, At(10));
  Frame();
  EXPECT_EQ(renderer.Stats().instancesDrawn, 3u);
  EXPECT_FLOAT_EQ(batch->Data()[2].Position().x, 10.0f);
  EXPECT_TRUE(world.IsEnabled(a));
  EXPECT_TRUE(world.IsEnabled(b));

  for (MeshInstanceId id : {a, b, c}) world.SetEnabled(id, false);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 0) << "an empty batch is not drawn";
}

TEST_F(WorldFixture, DestroyedHandlesAreDeadAndUnusedBatchesGo) {
  MeshInstanceId a = world.CreateInstance(cube, voxel);
  MeshInstanceId b = world.CreateInstance(cube, voxel, At(5));
  ASSERT_TRUE(world.DestroyInstance(a));
  EXPECT_FALSE(world.Alive(a));
  EXPECT_FALSE(world.DestroyInstance(a));
  world.SetTransform(a, At(9));  // ignored, and must not touch b, which took a's slot in the batch
  EXPECT_FLOAT_EQ(OnlyBatch()->Data()[0].Position().x, 5.0f);

  MeshInstanceId reused = world.CreateInstance(cube, voxel);
  EXPECT_EQ(reused.index, a.index);
  EXPECT_NE(reused, a) << "a reused slot gets a new generation";

  auto other = std::make_shared<Material>("Other");
  world.SetMeshAndMaterial(b, cube, other);
  world.SetMeshAndMaterial(reused, cube, other);
  EXPECT_EQ(world.BatchCount(), 1u) << "the emptied batch is dropped";
  EXPECT_EQ(OnlyBatch()->GetMaterial(), other);
  EXPECT_EQ(OnlyBatch()->Count(), 2u);
}

TEST_F(WorldFixture, PropertyBlockColourReplacesMaterialColourPerInstance) {
  MeshInstanceId plain = world.CreateInstance(cube, voxel);
  MeshInstanceId own = world.CreateInstance(cube, voxel);
  world.SetColor(own, Color{0.2f, 0.4f, 0.6f, 1});
  const InstanceBatch* batch = OnlyBatch();
  EXPECT_EQ(batch->Data()[0].ownColor, 0);
  EXPECT_EQ(batch->Data()[1].ownColor, 1);
  EXPECT_EQ(batch->Data()[1].color[1], 102) << "eight bits a channel: 0.4 is 102 of 255";
  EXPECT_EQ(world.GetColor(own), (Color{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
  EXPECT_EQ(world.GetColor(plain), std::nullopt);
  world.SetColor(own, std::nullopt);
  EXPECT_EQ(batch->Data()[1].ownColor, 0);
}

TEST_F(WorldFixture, InstanceWithoutMeshOrMaterialDrawsNothingUntilSet) {
  MeshInstanceId id = world.CreateInstance(nullptr, voxel);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 0);
  EXPECT_EQ(world.BatchCount(), 0u);
  world.SetMeshAndMaterial(id, cube, voxel);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 1);
}

TEST(RenderMaterial, LibraryHoldsTheVoxelMaterialAndClonesAreIndependent) {
  MaterialPtr v = MaterialLibrary::Shared().Find("VoxelColored");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->MainColor(), Color::White());
  for (const char* name : {"Default", "Unlit", "Line", "Particle", "UI"}) EXPECT_TRUE(MaterialLibrary::Shared().Contains(name)) << name;
  EXPECT_EQ(MaterialLibrary::Shared().Find("NoSuchMaterial"), nullptr);

  MaterialPtr line = MaterialLibrary::Shared().Find("Line");
  MaterialPtr mine = line->Clone();
  mine->SetMainTextureOffset({3, 0});
  EXPECT_EQ(line->MainTextureOffset(), Vec2(0, 0));
  EXPECT_NE(mine->Id(), line->Id());
  EXPECT_EQ(mine->MainTexture(), line->MainTexture());

  PropertyBlock block;
  EXPECT_FALSE(block.GetColor().has_value());
  block.SetColor(kColorProperty, Color{1, 0, 0, 1});
  EXPECT_EQ(block.GetColor(), (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace engine::render
