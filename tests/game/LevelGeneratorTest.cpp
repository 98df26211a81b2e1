// The shape generator: each primitive fills the cells whose centres it contains; later shapes
// paint over earlier ones, subtracting shapes carve, hollow shapes keep their walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "tools/ShapeGenerator.h"

using nlohmann::json;

namespace {

// The voxel size of 0.5 sets the arithmetic of the tests: cell i spans i * 0.5 to (i + 1) * 0.5,
// so cell centres lie at odd multiples of 0.25. The palette gives colour indices 0 to 2, and the
// single dependency offset points one cell up.
json Definition(json shapes) {
  return {{"name", "Test"},
          {"output", "test"},
          {"voxelSize", 0.5},
          {"palette", {"#ff0000", "#00ff00", "#0000ff"}},
          {"dependencies", {{"offsets", {{0, 1, 0}}}}},
          {"shapes", std::move(shapes)}};
}

game::GeneratedModel Generate(json shapes) { return game::GenerateModel(Definition(std::move(shapes))); }

size_t CountColour(const game::VoxelModel& m, int colour) {
  return static_cast<size_t>(
      std::count_if(m.voxels.begin(), m.voxels.end(), [&](const game::VoxelCell& c) { return c.colour == colour; }));
}

}  // namespace

TEST(LevelGeneratorTest, PrimitivesFillTheCellsWhoseCentresTheyContain) {
  struct Case {
    const char* what;
    json shape;
    size_t voxels;
  };
  // The counts follow from centres at 0.25, 0.75 and 1.25. For the cylinder, a 4 x 4 layer loses
  // its corners, as 0.75² + 0.75² = 1.125 is above 1, which leaves 12. The tube keeps the four
  // cells at distance 1.06 and the eight at 1.27. The cone's radius at its four layer centres is
  // 0.875, 0.625, 0.375 and 0.125, giving 12, 4, 4 and 0. The triangle's half-width at height y is
  // 2.1 - y, so its rows hold 8, 6, 4 and 2 cells.
  const Case cases[] = {
      {"box 4 x 2 x 2", {{"type", "box"}, {"min", {-1, 0, -0.5}}, {"max", {1, 1, 0.5}}}, 4 * 2 * 2},
      {"cylinder r 1", {{"type", "cylinder"}, {"center", {0, 0, 0}}, {"radius", 1}, {"height", 1}}, 12 * 2},
      {"tube", {{"type", "cylinder"}, {"center", {0, 0, 0}}, {"radius", 1.3}, {"height", 0.5}, {"innerRadius", 0.9}},
       12},
      {"cone", {{"type", "cone"}, {"center", {0, 0, 0}}, {"radius", 1}, {"height", 2}}, 12 + 4 + 4},
      {"sphere r 1", {{"type", "sphere"}, {"center", {0, 1, 0}}, {"radius", 1}}, 32},
      {"revolve", {{"type", "revolve"}, {"center", {0, 0, 0}}, {"profile", {{0, 1.1}, {1, 1.1}, {1.01, 0.4}, {2, 0.4}}}},
       32 + 8},
      {"extrude triangle",
       {{"type", "extrude"}, {"plane", "xy"}, {"polygon", {{-2.1, 0}, {2.1, 0}, {0, 2.1}}}, {"from", -0.3}, {"to", 0.3}},
       (8 + 6 + 4 + 2) * 2},
  };
  for (const Case& c : cases) {
    auto g = Generate({c.shape});
    // The streamed text is evaluated only when the assertion fails, so errors[0] is not read from
    // an empty list on success.
    ASSERT_TRUE(g.Ok()) << c.what << ": " << g.errors[0];
    EXPECT_EQ(g.model.Count(), c.voxels) << c.what;
  }
}

TEST(LevelGeneratorTest, LaterShapesPaintSubtractCarveHollowKeepsWalls) {
  auto g = Generate({
      {{"type", "box"}, {"min", {-2, 0, -2}}, {"max", {2, 2, 2}}, {"colour", 0}, {"hollow", 1}},
      {{"type", "box"}, {"min", {-2, 0, -2}}, {"max", {0, 0.5, 2}}, {"colour", 1}, {"health", 4}},
      {{"type", "box"}, {"min", {-0.5, 1, -3}}, {"max", {0.5, 2, 3}}, {"subtract", true}},
  });
  ASSERT_TRUE(g.Ok()) << g.errors[0];
  // 8 x 4 x 8 shell of one cell: 256 - 6 x 2 x 6 = 184; painted: 4 x 1 x 8 = 32 on the floor;
  // carved: cells x -1..0, y 2..3, z -4..3 of the shell: 2 x 2 x 8 = 32 minus the hollow
  // inside (2 x 1 x 6 = 12) = 20.
  EXPECT_EQ(g.model.Count(), 184u - 20u);
  // Painting recolours cells that the hollow box already has in its floor wall, so it adds none to
  // the total. The carving box starts at y = 1, above the painted layer, so all 32 stay.
  EXPECT_EQ(CountColour(g.model, 1), 32u);
  auto painted = std::find_if(g.model.voxels.begin(), g.model.voxels.end(),
                              [](const game::VoxelCell& c) { return c.colour == 1; });
  EXPECT_FLOAT_EQ(painted->health, 4.0f);
}

TEST(LevelGeneratorTest, MirrorAndStripes) {
  auto g = Generate({{{"type", "box"},
                      {"min", {1, 0, 0}},
                      {"max", {2, 2, 0.5}},
                      {"mirror", "x"},
                      {"pattern", {{"axis", "y"}, {"period", 1}, {"colours", {1, 2}}}}}});
  ASSERT_TRUE(g.Ok()) << g.errors[0];
  // The box covers 2 x 4 x 1 = 8 cells, and its mirror image across x = 0 doubles them to 16.
  EXPECT_EQ(g.model.Count(), 2u * 2 * 4);
  // The period is in world units: 1 unit is two cells of 0.5, so rows 0 and 1 take the first
  // colour of the list and rows 2 and 3 the second.
  for (const auto& c : g.model.voxels) EXPECT_EQ(c.colour, c.y < 2 ? 1 : 2);
  EXPECT_TRUE(std::any_of(g.model.voxels.begin(), g.model.voxels.end(), [](auto& c) { return c.x < 0; }));
}

TEST(LevelGeneratorTest, VoxelsAreOrderedBottomUpAndDependenciesDerived) {
  auto g = Generate({{{"type", "box"}, {"min", {-0.5, 0, -0.5}}, {"max", {0.5, 1, 0.5}}}});
  ASSERT_TRUE(g.Ok());
  ASSERT_EQ(g.model.Count(), 8u);
  // Height is compared first, then z, then x. Voxel indices depend on this order, and so do the
  // dependency lists that refer to them.
  EXPECT_TRUE(std::is_sorted(g.model.voxels.begin(), g.model.voxels.end(),
                             [](auto& a, auto& b) { return std::tie(a.y, a.z, a.x) < std::tie(b.y, b.z, b.x); }));
  // Each layer of the 2 x 2 x 2 cube holds four voxels, so the cell one step above voxel 0 has
  // index 4.
  EXPECT_EQ(*g.model.dependencies.Begin(0), 4u);
  EXPECT_EQ(g.output, "test");
}

TEST(LevelGeneratorTest, BadDefinitionsNameTheField) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  };
  // Each change breaks the valid 16-voxel box definition in one place. The grid case needs both
  // edits: at a voxel size of 0.01 the span from -1 to 60 is 6100 cells, while at 0.5 it would be
  // only 122.
  const Case cases[] = {
      {"unknown type", [](json& d) { d["shapes"][0]["type"] = "torus"; }, "shapes[0].type: unknown shape \"torus\""},
      {"missing radius", [](json& d) { d["shapes"][0] = {{"type", "sphere"}, {"center", {0, 0, 0}}}; },
       "shapes[0].radius: missing"},
      {"typo", [](json& d) { d["shapes"][0]["colur"] = 1; }, "shapes[0].colur: unknown field"},
      {"output with a path", [](json& d) { d["output"] = "../x"; }, "output: \"../x\" is not a file stem"},
      {"no shapes", [](json& d) { d["shapes"] = json::array(); }, "shapes: expected a non-empty list"},
      {"colour outside palette", [](json& d) { d["shapes"][0]["colour"] = 5; }, "index 5 is outside the palette"},
      {"outside the podium", [](json& d) { d["shapes"][0]["max"] = {6, 1, 0.5}; }, "beyond its radius 4.8"},
      {"range", [](json& d) { d["voxelRange"] = {1000, 2000}; }, "voxelRange: the shapes give 16 voxels"},
      {"too big a grid", [](json& d) { d["voxelSize"] = 0.01; d["shapes"][0]["max"] = {60, 1, 0.5}; },
       "more than 1024"},
      {"scene checked", [](json& d) { d["scene"] = {{"percentToWin", 2}}; }, "scene.percentToWin: 2 is not in (0, 1)"},
      {"pattern period", [](json& d) { d["shapes"][0]["pattern"] = {{"period", 0}, {"colours", {0}}}; },
       "pattern.period: must be above 0"},
  };
  for (const Case& c : cases) {
    // A fresh definition for each case keeps one case's damage out of the next.
    json d = Definition({{{"type", "box"}, {"min", {-1, 0, -0.5}}, {"max", {1, 1, 0.5}}}});
    c.change(d);
    auto g = game::GenerateModel(d);
    ASSERT_FALSE(g.Ok()) << c.what;
    std::string all;
    // One change can break more than one rule, so the messages are joined and the expected
    // fragment may stand in any of them.
    for (auto& e : g.errors) all += e + "; ";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
  }
}
