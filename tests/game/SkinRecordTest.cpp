/*
 * Checks that a stored skin record is repaired on reading, so the game gets four progress values
 * between 0 and 1 and a selection that names an owned skin. Records arrive as JSON or through the
 * save file, and a sound one must come back unchanged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "game/skins/Skins.h"

using game::Skins;
using nlohmann::json;

TEST(SkinRecordTest, MissingRecordIsTheDefault) {
  engine::TestEngine engine;
  Skins s = Skins::Load();
  EXPECT_EQ(s.Progress, (std::array<float, 4>{1, 0, 0, 0}));
  EXPECT_EQ(s.CurrentNum, 0);
}

TEST(SkinRecordTest, StoredRecordsAreNormalised) {
  engine::TestEngine engine;
  struct Case {
    const char* name;
    json stored;
    std::array<float, 4> progress;
    int current;
  };
  // The first skin counts as owned whatever was stored, so entry 0 is 1 in each expected result.
  // Other values are clamped (-2 gives 0, 7 gives 1), non-numbers give 0, and the list is cut or
  // filled to four. A selection needs progress 1: skin 1 at 0.5 falls back to 0.
  const Case cases[] = {
      {"sound", {{"Progress", {1, 1, 0.5, 0}}, {"CurrentNum", 1}}, {1, 1, 0.5f, 0}, 1},
      {"too short", {{"Progress", {1, 0.3}}, {"CurrentNum", 0}}, {1, 0.3f, 0, 0}, 0},
      {"too long", {{"Progress", {1, 1, 1, 1, 1, 1}}, {"CurrentNum", 3}}, {1, 1, 1, 1}, 3},
      {"first not owned", {{"Progress", {0, 0, 0, 0}}, {"CurrentNum", 0}}, {1, 0, 0, 0}, 0},
      {"negative and huge", {{"Progress", {1, -2, 7, 0}}, {"CurrentNum", 0}}, {1, 0, 1, 0}, 0},
      {"not numbers", {{"Progress", {1, "x", nullptr, true}}, {"CurrentNum", 0}}, {1, 0, 0, 0}, 0},
      {"selection out of range", {{"Progress", {1, 1, 0, 0}}, {"CurrentNum", 9}}, {1, 1, 0, 0}, 0},
      {"negative selection", {{"Progress", {1, 1, 0, 0}}, {"CurrentNum", -1}}, {1, 1, 0, 0}, 0},
      {"selection of a locked skin", {{"Progress", {1, 0.5, 0, 0}}, {"CurrentNum", 1}}, {1, 0.5f, 0, 0}, 0},
      {"progress not a list", {{"Progress", "full"}, {"CurrentNum", 0}}, {1, 0, 0, 0}, 0},
      {"not an object", json::array({1, 2}), {1, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    Skins s = Skins::FromJson(c.stored);
    EXPECT_EQ(s.Progress, c.progress) << c.name;
    EXPECT_EQ(s.CurrentNum, c.current) << c.name;
  }
}

TEST(SkinRecordTest, RoundTripThroughTheSaveFile) {
  engine::TestEngine engine;
  Skins s;
  // Already normalised, so loading has nothing to repair and exact equality can be asked for.
  s.Progress = {1, 1, 0.25f, 0};
  s.CurrentNum = 1;
  ASSERT_TRUE(s.Save());
  Skins back = Skins::Load();
  EXPECT_EQ(back.Progress, s.Progress);
  EXPECT_EQ(back.CurrentNum, 1);
}
