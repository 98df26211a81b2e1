// The .vox importer: axes, placement, centring on the podium, scaling down or refusing.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/VoxBytes.h"
#include "game/level/VoxelModelFile.h"
#include "tools/VoxImporter.h"

using namespace vktest;

namespace {

// Fills every cell from 0 to n - 1 on each axis, so the points just fit a SizeChunk(n, n, n). The
// result holds n * n * n points, with x running fastest: 5 gives 125.
std::vector<VoxPoint> SolidCube(int n, int colour) {
  std::vector<VoxPoint> p;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) p.push_back({x, y, z, colour});
  return p;
}

// Searches by coordinates in the imported axes, where y is the height, and returns null when the
// cell is empty. The pointer leads into m.voxels, so it lasts only as long as that vector is left
// alone.
const game::VoxelCell* At(const game::VoxelModel& m, int x, int y, int z) {
  auto it = std::find_if(m.voxels.begin(), m.voxels.end(),
                         [&](const game::VoxelCell& c) { return c.x == x && c.y == y && c.z == z; });
  return it == m.voxels.end() ? nullptr : &*it;
}

}  // namespace

TEST(VoxImportTest, EditorZUpBecomesYUpCentredOnThePodium) {
  // A 4 x 2 x 3 (editor x, y, z) frame: a column of three up the editor's z at (0, 0) and one
  // voxel at the far corner of the floor.
  Bytes file = VoxFileBytes({SizeChunk(4, 2, 3), XyziChunk({{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 2, 9}, {3, 1, 0, 1}}),
                             RgbaChunk()});
  game::VoxImportOptions options;
  options.name = "frame";
  auto r = game::ImportVoxBytes(file, options);
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  const auto& m = r.model;
  EXPECT_EQ(m.name, "frame");
  EXPECT_EQ(r.scaleDown, 1);
  ASSERT_EQ(m.Count(), 4u);
  // x spans 0..3 -> -2..1, editor y (our z) 0..1 -> -1..0; editor z is our height.
  ASSERT_NE(At(m, -2, 2, -1), nullptr);
  // The foot of the column keeps height 0. The far corner, editor (3, 1, 0), lands at x = 3 - 2 =
  // 1 and z = 1 - 1 = 0, also on the floor.
  EXPECT_NE(At(m, -2, 0, -1), nullptr);
  EXPECT_NE(At(m, 1, 0, 0), nullptr);
  // Two colours used: indices 1 and 9, compacted in that order.
  ASSERT_EQ(m.palette.size(), 2u);
  // A cell's colour counts from zero in the compacted palette, so the file's colour 9 is entry 1
  // here.
  EXPECT_FLOAT_EQ(m.palette[1].r, 9.0f / 255.0f);
  EXPECT_FLOAT_EQ(m.palette[1].g, 246.0f / 255.0f);
  EXPECT_EQ(At(m, -2, 2, -1)->colour, 1);
  // The voxel above rests on the one below.
  auto& g = m.dependencies;
  // The dependency graph is addressed by position in voxels, so the cell pointer is turned into an
  // index. The bottom voxel has one dependant, the middle one; the top voxel does not hang off it
  // directly.
  size_t bottom = static_cast<size_t>(At(m, -2, 0, -1) - m.voxels.data());
  size_t middle = static_cast<size_t>(At(m, -2, 1, -1) - m.voxels.data());
  ASSERT_EQ(g.FanOut(bottom), 1u);
  EXPECT_EQ(*g.Begin(bottom), middle);
  // The largest voxel allowed, since the model is small.
  EXPECT_FLOAT_EQ(m.voxelSize, 0.25f);
  EXPECT_TRUE(game::ValidateVoxelModel(m).empty());
}

TEST(VoxImportTest, SceneGraphTranslationsKeepModelsApart) {
  // Transform 0 leads to group 1, whose transforms 2 and 4 lead to shapes 3 and 5, which place
  // models 0 and 1. The second translation is written in editor axes, so its 4 is height.
  Bytes file = VoxFileBytes({SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 1}}), SizeChunk(1, 1, 1),
                             XyziChunk({{0, 0, 0, 2}}), TransformNode(0, 1, ""), GroupNode(1, {2, 4}),
                             TransformNode(2, 3, "0 0 0"), ShapeNode(3, 0), TransformNode(4, 5, "6 0 4"),
                             ShapeNode(5, 1)});
  auto r = game::ImportVoxBytes(file, {});
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  ASSERT_EQ(r.model.Count(), 2u);
  const auto& a = r.model.voxels[0];
  const auto& b = r.model.voxels[1];
  // Centring moves both voxels alike, so their difference is checked instead of their absolute x.
  EXPECT_EQ(b.x - a.x, 6);
  EXPECT_EQ(b.y - a.y, 4);  // editor z 4 is height
  EXPECT_EQ(a.y, 0);
}

TEST(VoxImportTest, WithoutSceneGraphOnlyTheFirstModelIsImported) {
  // The PACK chunk announces two models, but no node places them. The two voxels of the first
  // model are kept, and the second model's voxel is not even counted in sourceVoxels.
  Bytes file = VoxFileBytes({Chunk("PACK", {2, 0, 0, 0}), SizeChunk(1, 1, 2), XyziChunk({{0, 0, 0, 1}, {0, 0, 1, 1}}),
                             SizeChunk(1, 1, 1), XyziChunk({{0, 0, 0, 2}})});
  auto r = game::ImportVoxBytes(file, {});
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  EXPECT_EQ(r.model.Count(), 2u);
  EXPECT_EQ(r.sourceVoxels, 2u);
}

TEST(VoxImportTest, ALargeModelIsScaledDownToThePlayableSize) {
  // 40^3 = 64,000 voxels: halved on each axis, 8,000 remain.
  auto cube = SolidCube(40, 3);
  for (auto& p : cube)
    if (p.x < 2 && p.y < 2 && p.z < 2 && !(p.x == 0 && p.y == 0 && p.z == 0)) p.colour = 7;  // 7 of 8 in one block
  Bytes file = VoxFileBytes({SizeChunk(40, 40, 40), XyziChunk(cube), RgbaChunk()});
  auto r = game::ImportVoxBytes(file, {});
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  EXPECT_EQ(r.sourceVoxels, 64000u);
  EXPECT_EQ(r.scaleDown, 2);
  // Forty cells halve to twenty, centred as -10..9, so the block at the editor's origin becomes
  // (-10, 0, -10).
  EXPECT_EQ(r.model.Count(), 8000u);
  // The block holding seven voxels of colour 7 takes that colour.
  const auto* corner = At(r.model, -10, 0, -10);
  ASSERT_NE(corner, nullptr);
  EXPECT_FLOAT_EQ(r.model.palette[static_cast<size_t>(corner->colour)].r, 7.0f / 255.0f);
  EXPECT_LE(game::ComputeStats(r.model).footprintRadius, game::kPodiumRadius);
  EXPECT_TRUE(game::ValidateVoxelModel(r.model).empty());
}

TEST(VoxImportTest, AWideFlatModelGetsSmallerVoxelsToFitThePodium) {
  // From the centre to a corner of the 90-cell square is about 63.6 cells. With voxels of 0.1 that
  // is about 6.4, outside the podium, so the size must drop although no voxel is merged away.
  std::vector<VoxPoint> floor;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 90; ++x) floor.push_back({x, y, 0, 1});
  auto r = game::ImportVoxBytes(VoxFileBytes({SizeChunk(90, 90, 1), XyziChunk(floor)}), {});
  ASSERT_TRUE(r.Ok()) << r.errors[0];
  EXPECT_EQ(r.model.Count(), 8100u);
  EXPECT_LT(r.model.voxelSize, 0.1f);
  EXPECT_LE(game::ComputeStats(r.model).footprintRadius, game::kPodiumRadius);
}

TEST(VoxImportTest, AModelTooLargeEvenScaledDownIsRefused) {
  game::VoxImportOptions options;
  // Halving 64,000 voxels still leaves 8,000, far above 100, and no larger factor is allowed. The
  // error names the original count and the factor tried.
  options.maxVoxels = 100;
  options.maxScaleDown = 2;
  auto r = game::ImportVoxBytes(VoxFileBytes({SizeChunk(40, 40, 40), XyziChunk(SolidCube(40, 1))}), options);
  ASSERT_FALSE(r.Ok());
  EXPECT_NE(r.errors[0].find("too large to play: 64000 voxels"), std::string::npos) << r.errors[0];
  EXPECT_NE(r.errors[0].find("scaled down 2 times"), std::string::npos) << r.errors[0];
}

TEST(VoxImportTest, AGivenVoxelSizeThatOverhangsThePodiumIsReported) {
  game::VoxImportOptions options;
  // Twelve voxels of size 1 reach 6 from the centre to an edge, past 4.8. A size set by the caller
  // is refused, not quietly reduced.
  options.voxelSize = 1.0f;
  auto r = game::ImportVoxBytes(VoxFileBytes({SizeChunk(12, 12, 12), XyziChunk(SolidCube(12, 1))}), options);
  ASSERT_FALSE(r.Ok());
  EXPECT_NE(r.errors[0].find("beyond its radius 4.8"), std::string::npos) << r.errors[0];
}

TEST(VoxImportTest, DamageIsReportedAndTheImportedModelRoundTrips) {
  // The point's x of 5 lies outside the declared 2 x 2 x 2 frame.
  Bytes damaged = VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{5, 0, 0, 1}})});
  auto bad = game::ImportVoxBytes(damaged, {});
  ASSERT_FALSE(bad.Ok());
  EXPECT_NE(bad.errors[0].find("damaged .vox file"), std::string::npos);

  auto r = game::ImportVoxBytes(VoxFileBytes({SizeChunk(5, 5, 5), XyziChunk(SolidCube(5, 4))}), {});
  ASSERT_TRUE(r.Ok());
  auto back = game::ParseVoxelModelText(game::VoxelModelToText(r.model));
  ASSERT_TRUE(back.Ok()) << back.Message();
  // Equality covers the order of the voxels too, which the dependency indices rely on.
  EXPECT_EQ(back.model.voxels, r.model.voxels);
  EXPECT_EQ(back.model.dependencies, r.model.dependencies);
}
