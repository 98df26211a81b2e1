/*
 * Checks how instances sharing a mesh and a material are gathered into one batch and how little of
 * it is sent again, as read from NullRenderer's statistics. A change made through the world goes
 * straight into the batch's data, and the next Frame counts the bytes of the changed slots; the
 * statistics cover that frame alone. Shown instances fill the slots from zero without holes, so
 * switching off or destroying one moves the last into its place. Tests therefore hold on to
 * handles, whose index and generation outlast such moves, and use slot numbers just to look at the
 * result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/TestEngine.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderWorld.h"

namespace engine::render {
namespace {

// A pure translation, so the x read back from a slot tells which instance sits there.
Mat4 At(float x, float y = 0, float z = 0) { return Mat4::TRS({x, y, z}, Quat::Identity(), Vec3::One()); }

struct WorldFixture : ::testing::Test {
  RenderWorld world;
  NullRenderer renderer;
  CameraView camera;
  MeshPtr cube = Mesh::Cube();
  MaterialPtr voxel = std::make_shared<Material>("VoxelColored");
  void Frame() { renderer.Render(world, camera, nullptr, 540, 960); }
  // Gives null unless the world has exactly one batch, so a test that dereferences the result also
  // relies on that count.
  const InstanceBatch* OnlyBatch() {
    auto b = world.Batches();
    return b.size() == 1 ? b[0] : nullptr;
  }
};

TEST(InstanceBatchTest, DirtySlotsComeBackAsAscendingMergedRunsHoweverManyChanged) {
  struct Case {
    // The order is mixed on purpose, since the runs must come out ascending whatever the order of
    // writing.
    std::vector<std::uint32_t> written;  // in this order
    std::uint32_t removedAfter;          // instances removed from the end afterwards
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  };
  std::vector<Case> cases = {
      {{90, 5, 40, 6}, 0, {{5, 2}, {40, 1}, {90, 1}}},            // few: sorted from the list
      {{30, 10, 20}, 0, {{10, 21}}},                              // gaps within the merge distance
      {{99, 0, 50, 17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 98}, 0, {{0, 18}, {50, 1}, {98, 2}}},  // many: by the flags
      {{99, 0, 50, 17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 98}, 10, {{0, 18}, {50, 1}}},          // some gone since
  };
  // Most of the batch: one run from the first to the last.
  std::vector<std::uint32_t> most;
  // Writes slots 59 down to 0; the test comes before the decrement, so the unsigned counter ends
  // the loop without wrapping into a slot number.
  for (std::uint32_t i = 60; i-- > 0;) most.push_back(i);
  most.push_back(95);
  // With 61 of 100 slots written, even the 34 or more clean slots before 95 are bridged, giving 0
  // to 95. Once ten instances are removed, slot 95 is gone and the run ends at 59, the last
  // written slot left.
  cases.push_back({most, 0, {{0, 96}}});
  cases.push_back({most, 10, {{0, 60}}});
  for (const Case& c : cases) {
    InstanceBatch batch(1, Mesh::Cube(), std::make_shared<Material>("VoxelColored"));
    for (std::uint32_t i = 0; i < 100; ++i) {
      batch.Append(i, InstanceGpu{});
      batch.GrowShown();
    }
    std::vector<SlotRange> runs;
    // Appending made all 100 slots dirty, as one run. Taking it here leaves just the writes below
    // to be reported. The same vector is passed again later, so each call has to replace its
    // contents.
    batch.TakeDirtyRuns(runs);
    ASSERT_EQ(runs.size(), 1u);
    // The value equals the one already stored, yet the slot must count as dirty: a batch does not
    // compare, so equal values have to be held back before they reach Write.
    for (std::uint32_t slot : c.written) batch.Write(slot, InstanceGpu{});
    for (std::uint32_t k = 0; k < c.removedAfter; ++k) {
      // The shown count shrinks before the instance goes, so it never exceeds the number of
      // instances held.
      batch.ShrinkShown();
      batch.PopBack();
    }
    batch.TakeDirtyRuns(runs);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
    for (const SlotRange& r : runs) got.emplace_back(r.first, r.count);
    EXPECT_EQ(got, c.runs) << c.written.size() << " written, " << c.removedAfter << " removed";
    batch.TakeDirtyRuns(runs);
    EXPECT_TRUE(runs.empty()) << "taken runs are forgotten";
  }
}

TEST_F(WorldFixture, ManyRenderersSharingMeshAndMaterialCostOneDraw) {
  // Each instance is written twice, on creation and by SetColor, but is uploaded once, because
  // dirty slots are collected per frame. Its own colour does not split the batch.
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

  // One moved instance out of 1000 costs the bytes of one.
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
  // A single run from slot 100 to 900 would have cost 801 instances.
  EXPECT_EQ(renderer.Stats().instanceBytesUploaded, 2 * sizeof(InstanceGpu)) << "far-apart slots go as two runs";
}

TEST_F(WorldFixture, SwitchedOffInstancesAreNotDrawnAndComeBack) {
  MeshInstanceId a = world.CreateInstance(cube, voxel, At(1));
  MeshInstanceId b = world.CreateInstance(cube, voxel, At(2));
  MeshInstanceId c = world.CreateInstance(cube, voxel, At(3));
  // The slots were a, b, c. With a off, c fills slot 0 and b stays in slot 1.
  world.SetEnabled(a, false);
  Frame();
  EXPECT_EQ(renderer.Stats().instancesDrawn, 2u);
  const InstanceBatch* batch = OnlyBatch();
  ASSERT_NE(batch, nullptr);
  // The last one moved into the freed slot; changing it must write that slot.
  world.SetTransform(c, At(30));
  EXPECT_FLOAT_EQ(batch->Data()[0].Position().x, 30.0f);
  EXPECT_FLOAT_EQ(batch->Data()[1].Position().x, 2.0f);

  // Switched on again, a joins at the end in slot 2 instead of returning to slot 0.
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
  // After this move the two instances are in different batches; the next one empties the first
  // batch, which is dropped at once, without waiting for a frame.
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
  // The colour comes back at byte precision: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
  EXPECT_EQ(world.GetColor(own), (Color{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
  EXPECT_EQ(world.GetColor(plain), std::nullopt);
  world.SetColor(own, std::nullopt);
  EXPECT_EQ(batch->Data()[1].ownColor, 0);
}

TEST_F(WorldFixture, InstanceWithoutMeshOrMaterialDrawsNothingUntilSet) {
  // The handle is valid without a mesh, but the instance joins no batch until it has both mesh and
  // material.
  MeshInstanceId id = world.CreateInstance(nullptr, voxel);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 0);
  EXPECT_EQ(world.BatchCount(), 0u);
  world.SetMeshAndMaterial(id, cube, voxel);
  Frame();
  EXPECT_EQ(renderer.Stats().drawCalls, 1);
}

TEST(RenderMaterial, LibraryHoldsTheVoxelMaterialAndClonesAreIndependent) {
  TestEngine run;  // the library is the run's
  MaterialPtr v = MaterialLibrary::Shared().Find("VoxelColored");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->MainColor(), Color::White());
  for (const char* name : {"Default", "Unlit", "Line", "Particle", "UI"}) EXPECT_TRUE(MaterialLibrary::Shared().Contains(name)) << name;
  EXPECT_EQ(MaterialLibrary::Shared().Find("NoSuchMaterial"), nullptr);

  MaterialPtr line = MaterialLibrary::Shared().Find("Line");
  // A clone shares the texture but has its own id and offset, so scrolling one line's texture
  // leaves the library's material alone.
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
