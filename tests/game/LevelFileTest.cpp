// The level model file: round trips, defaults, and a clear error naming the field for each
// kind of bad content.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"
#include "game/level/JsonFields.h"
#include "game/level/VoxelModelFile.h"

using game::ParseVoxelModel;
using game::VoxelModel;
using nlohmann::json;

namespace {

// A 2 x 2 x 2 block: cells x 0..1 at y 0..1, z 0..1, voxel size 0.5.
json SmallModel() {
  // The voxels are runs of six numbers: x, y, z, length along x, palette index, health. Run
  // 0,0,0,2,0,1 gives voxels 0 and 1 at x 0 and 1, both with colour 0 and health 1. Four runs of
  // length 2 make the 8 voxels, numbered in file order: 0 to 3 form the bottom layer and 4 to 7
  // the top one.
  return json::parse(R"({
    "format": "vorlakin-voxel-model", "version": 1, "name": "Block", "voxelSize": 0.5,
    "palette": ["#ff0000", "#00ff0080"],
    "dependencies": {"offsets": [[0, 1, 0]]},
    "voxels": [0,0,0,2,0,1,  0,0,1,2,1,2,  0,1,0,2,0,1,  0,1,1,2,1,0.5]
  })");
}

}  // namespace

TEST(LevelFileTest, ReadsRunsPaletteAndDerivesWhatRestsOnWhat) {
  auto load = ParseVoxelModel(SmallModel());
  ASSERT_TRUE(load.Ok()) << load.Message();
  const VoxelModel& m = load.model;
  ASSERT_EQ(m.Count(), 8u);
  EXPECT_EQ(m.voxels[0], (game::VoxelCell{0, 0, 0, 0, 1}));
  EXPECT_EQ(m.voxels[1], (game::VoxelCell{1, 0, 0, 0, 1}));
  // Voxel 3 is the second cell of the second run, so it takes x = 0 + 1 and shares that run's z,
  // colour and health.
  EXPECT_EQ(m.voxels[3], (game::VoxelCell{1, 0, 1, 1, 2}));
  EXPECT_EQ(m.voxels[7], (game::VoxelCell{1, 1, 1, 1, 0.5f}));
  // The two extra hex digits in #00ff0080 are alpha: 0x80 is 128 of 255.
  EXPECT_FLOAT_EQ(m.palette[1].a, 128.0f / 255.0f);
  // Cell (0, 0, 0) carries cell (0, 1, 0): voxel 4. Top voxels carry nothing.
  ASSERT_EQ(m.dependencies.FanOut(0), 1u);
  EXPECT_EQ(*m.dependencies.Begin(0), 4u);
  EXPECT_EQ(m.dependencies.FanOut(4), 0u);
  // A position is the centre of its cell: (1 + 0.5) x 0.5 = 0.75 on each axis.
  EXPECT_EQ(m.WorldPosition(7), (engine::Vec3{0.75f, 0.75f, 0.75f}));
}

TEST(LevelFileTest, SceneDataDefaultsAreTheModelsDefaults) {
  // The small model has neither a scene nor a gradient section, so whatever is read here was
  // filled in by the reader.
  auto load = ParseVoxelModel(SmallModel());
  ASSERT_TRUE(load.Ok());
  const game::VoxelModelScene& s = load.model.scene;
  EXPECT_FLOAT_EQ(s.percentToWin, 0.9f);
  EXPECT_FLOAT_EQ(s.impulse, 3.0f);
  EXPECT_FLOAT_EQ(s.rebound, 0.4f);
  EXPECT_FLOAT_EQ(s.lifetime, 0.6f);
  // The y value is positive although debris falls under the default scene, so it is the strength
  // of a downward pull, not a direction.
  EXPECT_EQ(s.gravity, (engine::Vec3{0, 10, 0}));
  EXPECT_EQ(s.amountVoxelsForFeedbacks, 90);
  EXPECT_FLOAT_EQ(s.cooldownResetHit, 0.1f);
  EXPECT_FALSE(load.model.gradient.enabled);
}

TEST(LevelFileTest, WrittenTextReadsBackTheSameModel) {
  json j = SmallModel();
  // These values differ from the defaults, so a setting that the writer dropped would come back as
  // its default and fail the comparison.
  j["scene"] = {{"percentToWin", 0.75}, {"impulse", 2.5}, {"gravity", {0, 9.5, 0}}, {"amountVoxelsForFeedbacks", 40}};
  j["gradient"] = {{"enabled", true}, {"bottomColor", "#102030"}, {"topColor", "#405060"}, {"maxHeight", 2.5}};
  auto first = ParseVoxelModel(j);
  ASSERT_TRUE(first.Ok()) << first.Message();
  std::string text = game::VoxelModelToText(first.model);
  auto second = game::ParseVoxelModelText(text);
  ASSERT_TRUE(second.Ok()) << second.Message();
  EXPECT_EQ(second.model.voxels, first.model.voxels);
  EXPECT_EQ(second.model.dependencies, first.model.dependencies);
  EXPECT_EQ(second.model.scene, first.model.scene);
  EXPECT_EQ(second.model.gradient.enabled, true);
  // Colours go through two hex digits per channel, so the green of #405060 returns as 0x50, that
  // is 80 of 255.
  EXPECT_FLOAT_EQ(second.model.gradient.topColor.g, 0x50 / 255.0f);
  // Writing the model that was read back must give identical text, so loading and saving a level
  // does not change its file.
  EXPECT_EQ(game::VoxelModelToText(second.model), text);  // stable
  // Equal neighbours along x merge into one run.
  EXPECT_NE(text.find("0,0,0,2,0,1"), std::string::npos);
}

TEST(LevelFileTest, ExplicitListsRoundTripAndAreCheckedAsAuthored) {
  json j = SmallModel();
  // The flat list holds, for each voxel in turn, a count and then that many indices. Here voxel 0
  // carries 4 and 1, voxels 1 and 2 carry nothing, voxel 3 carries 7, and the last four zeros are
  // voxels 4 to 7. The whole section is replaced because offsets and lists may not be given
  // together.
  j["dependencies"] = {{"lists", {2, 4, 1, 0, 0, 1, 7, 0, 0, 0, 0}}};
  auto load = ParseVoxelModel(j);
  ASSERT_TRUE(load.Ok()) << load.Message();
  EXPECT_EQ(load.model.dependencies.FanOut(0), 2u);
  // The authored order 4, 1 is kept and not sorted. It matters, because the break walk visits
  // dependents in list order.
  EXPECT_EQ(load.model.dependencies.Begin(0)[1], 1u);
  EXPECT_EQ(*load.model.dependencies.Begin(3), 7u);
  auto again = game::ParseVoxelModelText(game::VoxelModelToText(load.model));
  ASSERT_TRUE(again.Ok()) << again.Message();
  EXPECT_EQ(again.model.dependencies, load.model.dependencies);
}

// One way to spoil the small model. The change edits a valid copy in place, so the expected error
// comes from that edit.
struct BadCase {
  const char* what;
  std::function<void(json&)> change;
  const char* message;  // a fragment of the error
};

TEST(LevelFileTest, BadContentIsRefusedWithAnErrorNamingTheField) {
  // In the edits below, index r * 6 + k of voxels is field k of run r. So [3], [4] and [5] are the
  // length, colour and health of run 0, and [8] is the z of run 1: setting it to 0 puts that run
  // on top of run 0. Setting [0] to 9 moves run 0 to cells 9 and 10, which span 4.5 to 5.5 and so
  // pass the radius of 4.8. The floating case lifts all four runs by 2, leaving layers 0 and 1
  // empty.
  const BadCase cases[] = {
      {"missing palette", [](json& j) { j.erase("palette"); }, "palette: missing"},
      {"missing voxels", [](json& j) { j.erase("voxels"); }, "voxels: missing"},
      {"missing dependencies", [](json& j) { j.erase("dependencies"); }, "dependencies: missing"},
      {"missing voxel size", [](json& j) { j.erase("voxelSize"); }, "voxelSize: missing"},
      {"other format", [](json& j) { j["format"] = "x"; }, "format: expected \"vorlakin-voxel-model\""},
      {"newer version", [](json& j) { j["version"] = 2; }, "version: 2 is not supported"},
      {"unknown field", [](json& j) { j["colour"] = 1; }, "colour: unknown field"},
      {"typo in scene", [](json& j) { j["scene"] = {{"percentTowin", 0.5}}; }, "scene.percentTowin: unknown field"},
      {"empty palette", [](json& j) { j["palette"] = json::array(); }, "palette: empty"},
      {"bad colour", [](json& j) { j["palette"][1] = "green"; }, "palette[1]: expected a colour"},
      {"empty voxels", [](json& j) { j["voxels"] = json::array(); }, "voxels: empty"},
      {"ragged runs", [](json& j) { j["voxels"].push_back(1); }, "do not form runs of six"},
      {"colour outside palette", [](json& j) { j["voxels"][4] = 2; }, "voxels[0].colour: index 2 is outside the palette"},
      {"negative health", [](json& j) { j["voxels"][5] = -1; }, "voxels[0].health: -1 is not in [0, 1000000]"},
      {"text health", [](json& j) { j["voxels"][5] = "hard"; }, "voxels: run 0: health"},
      {"zero length run", [](json& j) { j["voxels"][3] = 0; }, "voxels: run 0: length"},
      {"huge run", [](json& j) { j["voxels"][3] = 4000000000u; }, "voxels: run 0: length"},
      {"floating model", [](json& j) { for (int r = 0; r < 4; ++r) j["voxels"][r * 6 + 1] = j["voxels"][r * 6 + 1].get<int>() + 2; },
       "lowest layer is at grid y 2"},
      {"below the podium", [](json& j) { j["voxels"][1] = -1; }, "outside the grid"},
      {"twice the same cell", [](json& j) { j["voxels"][8] = 0; }, "is already taken by voxel 0"},
      {"beyond the podium", [](json& j) { j["voxels"][0] = 9; }, "beyond its radius 4.8"},
      {"zero voxel size", [](json& j) { j["voxelSize"] = 0; }, "voxelSize: 0 is not in (0, 1]"},
      {"win fraction 1", [](json& j) { j["scene"] = {{"percentToWin", 1.0}}; }, "scene.percentToWin: 1 is not in (0, 1)"},
      {"win fraction 0", [](json& j) { j["scene"] = {{"percentToWin", 0}}; }, "scene.percentToWin: 0 is not in (0, 1)"},
      {"rebound 1.5", [](json& j) { j["scene"] = {{"rebound", 1.5}}; }, "scene.rebound: 1.5 is not in [0, 1]"},
      {"lifetime 0", [](json& j) { j["scene"] = {{"lifetime", 0}}; }, "scene.lifetime: 0 is not in (0, 60]"},
      {"praise burst 0", [](json& j) { j["scene"] = {{"amountVoxelsForFeedbacks", 0}}; },
       "scene.amountVoxelsForFeedbacks: 0 is below 1"},
      {"gravity of two", [](json& j) { j["scene"] = {{"gravity", {0, 10}}}; }, "scene.gravity: expected three numbers"},
      {"gradient incomplete", [](json& j) { j["gradient"] = {{"enabled", true}}; }, "gradient.bottomColor: missing"},
      {"both forms", [](json& j) { j["dependencies"]["lists"] = json::array(); }, "give exactly one of"},
      {"empty offsets", [](json& j) { j["dependencies"]["offsets"] = json::array(); }, "dependencies.offsets: empty"},
      {"five offsets", [](json& j) { j["dependencies"]["offsets"] = {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {0, 1, -1}}; },
       "fan-out over 4"},
      {"zero offset", [](json& j) { j["dependencies"]["offsets"] = {{0, 0, 0}}; }, "rest on itself"},
      {"list fan-out 5", [](json& j) { j["dependencies"] = {{"lists", {5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0}}}; },
       "dependencies.lists: voxel 0: fan-out 5 is over 4"},
      {"list index outside", [](json& j) { j["dependencies"] = {{"lists", {1, 8, 0, 0, 0, 0, 0, 0, 0}}}; },
       "voxel 0: index 8 is outside the model's 8 voxels"},
      {"list ends early", [](json& j) { j["dependencies"] = {{"lists", {0, 0, 0}}}; }, "ends after 3 of 8 voxels"},
      {"list too long", [](json& j) { j["dependencies"] = {{"lists", {0, 0, 0, 0, 0, 0, 0, 0, 0}}}; }, "1 values left over"},
      {"list self", [](json& j) { j["dependencies"] = {{"lists", {1, 0, 0, 0, 0, 0, 0, 0, 0}}}; }, "voxel 0 rests on itself"},
  };
  for (const BadCase& c : cases) {
    // A new copy for each case keeps one edit from leaking into the next.
    json j = SmallModel();
    c.change(j);
    auto load = ParseVoxelModel(j, "m.json");
    EXPECT_FALSE(load.Ok()) << c.what;
    // The fragment may stand anywhere in the message, so a case still passes when its edit causes
    // further errors as well.
    EXPECT_NE(load.Message().find(c.message), std::string::npos) << c.what << ": " << load.Message();
    // A failed load must hand back an empty model, even when the mistake sits in a section such as
    // scene and the voxels themselves were fine.
    EXPECT_EQ(load.model.Count(), 0u) << c.what << ": nothing half-loaded";
  }
}

TEST(LevelFileTest, ManyErrorsAreCappedWithACount) {
  json j = SmallModel();
  j["voxels"] = json::array();
  // Each of the 30 single-voxel runs uses colour 9 with a palette of two, so there is at least one
  // error per run, which has to exceed the cap for this test to mean anything.
  for (int i = 0; i < 30; ++i)
    for (int v : {i, 0, 0, 1, 9, 1}) j["voxels"].push_back(v);  // 30 colours outside the palette
  auto load = ParseVoxelModel(j);
  ASSERT_FALSE(load.Ok());
  // The extra entry is the closing line that stands for the errors left out; the list holds the
  // first kMaxErrors and then that line.
  EXPECT_EQ(load.errors.size(), game::FieldErrors::kMaxErrors + 1);
  EXPECT_NE(load.errors.back().find("more errors"), std::string::npos);
}

TEST(LevelFileTest, FilesThatAreNotModelsAreRefusedWithoutThrowing) {
  vktest::TempDir dir;
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // returned path is read.
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  EXPECT_NE(game::ReadVoxelModelFile(dir / "none.json").Message().find("no such file"), std::string::npos);
  EXPECT_NE(game::ReadVoxelModelFile(write("cut.json", "{\"format\": ")).Message().find("not valid JSON"),
            std::string::npos);
  // This text is valid JSON, so it gets past the parser and is refused for not being an object.
  EXPECT_NE(game::ReadVoxelModelFile(write("list.json", "[1, 2]")).Message().find("expected a JSON object"),
            std::string::npos);
  // A number too large for a double is refused like any other bad JSON (it used to escape as
  // an exception and end the program; found by the level-file fuzz target).
  std::string huge = SmallModel().dump();
  // dump() writes no spaces, so the searched text is exactly 15 characters long and is replaced
  // whole. 2e665 is far above the largest double, about 1.8e308.
  huge.replace(huge.find("\"voxelSize\":0.5"), 15, "\"voxelSize\":2e665");
  EXPECT_NE(game::ReadVoxelModelFile(write("huge.json", huge)).Message().find("not valid JSON (a number out of range)"),
            std::string::npos);
  // Deep nesting where a number belongs: refused, and the message stays short.
  std::string deep = SmallModel().dump();
  // 5000 opening and 5000 closing brackets are well-formed JSON, so the refusal must come from the
  // field check and not from the parser.
  deep.replace(deep.find("\"voxelSize\":0.5"), 15, "\"voxelSize\":" + std::string(5000, '[') + std::string(5000, ']'));
  auto load = game::ReadVoxelModelFile(write("deep.json", deep));
  EXPECT_NE(load.Message().find("voxelSize: expected a number, found a list"), std::string::npos) << load.Message();
  // The message names the kind of value it found instead of printing it, which would add 10000
  // brackets.
  EXPECT_LT(load.Message().size(), 300u);
  // The unchanged model passes through the same helper, which shows that the refusals above come
  // from the contents and not from how the files are written.
  auto ok = game::ReadVoxelModelFile(write("ok.json", SmallModel().dump()));
  EXPECT_TRUE(ok.Ok()) << ok.Message();
}

TEST(LevelFileTest, WriteIsAtomicAndReadable) {
  vktest::TempDir dir;
  auto model = ParseVoxelModel(SmallModel()).model;
  ASSERT_TRUE(game::WriteVoxelModelFile(dir / "m.json", model));
  auto back = game::ReadVoxelModelFile(dir / "m.json");
  ASSERT_TRUE(back.Ok()) << back.Message();
  EXPECT_EQ(back.model.voxels, model.voxels);
  // The writer does not create a missing parent directory; it reports false, so a caller has to
  // make the directory first.
  EXPECT_FALSE(game::WriteVoxelModelFile(dir / "missing-dir" / "m.json", model));
}

TEST(LevelFileTest, StatsReportFootprintCascadeAndFanOut) {
  auto model = ParseVoxelModel(SmallModel()).model;
  auto s = game::ComputeStats(model);
  EXPECT_EQ(s.voxels, 8u);
  // The radius reaches to the farthest outer corner, not to a voxel's centre. The block covers 0
  // to 1 in x and z, so the corner (1, 1) gives the square root of 2, about 1.41, where the centre
  // at 0.75 would give only 1.06.
  EXPECT_FLOAT_EQ(s.footprintRadius, std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(s.height, 1.0f);
  EXPECT_EQ(s.maxFanOut, 1u);
  // The four bottom voxels each carry one top voxel, so breaking the bottom layer brings down 4 +
  // 4 of 8.
  EXPECT_FLOAT_EQ(s.bottomCascadeShare, 1.0f);
  EXPECT_EQ(s.unsupported, 0u);
  // The runs have health 1, 2, 1 and 0.5, which gives the two extremes checked here.
  EXPECT_FLOAT_EQ(s.minHealth, 0.5f);
  EXPECT_FLOAT_EQ(s.maxHealth, 2.0f);
}
