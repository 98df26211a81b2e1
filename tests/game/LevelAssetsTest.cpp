// The committed levels: each loads, fits the podium, stays within the level sizes, and is
// exactly what the generator makes of its shape definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/FileIo.h"
#include "engine/Resources.h"
#include "game/level/VoxelModelFile.h"
#include "tools/LevelCommand.h"
#include "tools/ShapeGenerator.h"

namespace fs = std::filesystem;

namespace {

// Lists the .json files in a folder whose names start with the prefix; an empty prefix takes them
// all. The result is sorted because a directory iterator gives no fixed order, and failures should
// come in the same order on every machine.
std::vector<fs::path> Files(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".json" && e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(LevelAssetsTest, AtLeastEightDistinctPlayableLevels) {
  auto levels = Files(game::DefaultLevelsDir(), "level-");
  ASSERT_GE(levels.size(), 8u);
  std::set<std::string> names;
  std::set<size_t> counts;
  for (const fs::path& file : levels) {
    auto load = game::ReadVoxelModelFile(file);
    // Stops at the first file that does not load, since the statistics below would mean nothing
    // for a broken model.
    ASSERT_TRUE(load.Ok()) << load.Message();
    const game::VoxelModel& m = load.model;
    auto s = game::ComputeStats(m);
    EXPECT_GE(s.voxels, 1000u) << file;
    EXPECT_LE(s.voxels, 10000u) << file;
    // The model has to stand on the podium entirely, so its footprint may reach the podium's
    // radius but not pass it.
    EXPECT_LE(s.footprintRadius, game::kPodiumRadius) << file;
    EXPECT_LE(s.maxFanOut, 4u) << file;
    EXPECT_GT(s.maxFanOut, 0u) << file;
    EXPECT_GT(s.minHealth, 0.0f) << file;
    EXPECT_FLOAT_EQ(m.scene.percentToWin, 0.9f) << file;
    names.insert(m.name);
    counts.insert(s.voxels);
  }
  // A set drops duplicates, so equal sizes mean that no two levels share a name. The next check
  // does the same for voxel counts, which catches a level copied under a new name.
  EXPECT_EQ(names.size(), levels.size());
  EXPECT_EQ(counts.size(), levels.size());
}

TEST(LevelAssetsTest, TheStressModelHasFiftyThousandVoxelsThatAllFallFromTheBottom) {
  auto load = game::ReadVoxelModelFile(game::DefaultLevelsDir() / "stress-50k.json");
  ASSERT_TRUE(load.Ok()) << load.Message();
  auto s = game::ComputeStats(load.model);
  EXPECT_EQ(s.voxels, 50000u);
  EXPECT_LE(s.footprintRadius, game::kPodiumRadius);
  // A share of 1 means that no voxel stays up once the bottom is gone.
  EXPECT_FLOAT_EQ(s.bottomCascadeShare, 1.0f);
}

TEST(LevelAssetsTest, LevelsLoadByResourceName) {
  // Points resource lookup at the source tree's assets for this test only, so it works from any
  // working folder.
  engine::ScopedAssetsRoot root(fs::path(VK_SOURCE_DIR) / "assets");
  auto load = game::LoadVoxelModel("levels/level-01");
  ASSERT_TRUE(load.Ok()) << load.Message();
  EXPECT_EQ(load.model.name, "Watchtower");
  EXPECT_FALSE(game::LoadVoxelModel("levels/none").Ok());
  // A name that climbs out of the assets folder must fail to load, just like an unknown one.
  EXPECT_FALSE(game::LoadVoxelModel("../levels/level-01").Ok());
}

TEST(LevelAssetsTest, CommittedFilesAreWhatTheGeneratorMakes) {
  auto shapes = Files(game::DefaultShapesDir(), "");
  ASSERT_GE(shapes.size(), 9u);
  for (const fs::path& def : shapes) {
    auto text = engine::ReadWholeFile(def);
    ASSERT_TRUE(text.Ok()) << def;
    auto g = game::GenerateModelFromText(text.data);
    ASSERT_TRUE(g.Ok()) << def << ": " << g.errors[0];
    // The definition names its own output, so a shape file need not be called after the level it
    // makes.
    auto committed = engine::ReadWholeFile(game::DefaultLevelsDir() / (g.output + ".json"));
    ASSERT_TRUE(committed.Ok()) << g.output;
    // Compares the whole text, so a change in how models are written makes the files stale just as
    // a change of shape does. They must then be generated again and committed together with the
    // code.
    EXPECT_EQ(game::VoxelModelToText(g.model), committed.data)
        << g.output << " is stale: run vorlakin-level generate";
  }
}
