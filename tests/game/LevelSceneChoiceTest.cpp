#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "game/loader/LevelSceneChoice.h"

using namespace game;

namespace {
const std::vector<std::string> kFive{"L1", "L2", "L3", "L4", "L5"};
}

TEST(LevelSceneChoiceTest, OrderedLevelsWrapAroundTheList) {
  engine::TestEngine engine;
  engine::SaveFile save;
  struct Case {
    int level;
    int index;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{5, 4}, Case{6, 0}, Case{12, 1}, Case{0, 0}, Case{-7, 0}})
    EXPECT_EQ(ChooseLevelScene(c.level, kFive, "", save), c.index) << c.level;
  EXPECT_EQ(engine.random().Draws(), 0);
  EXPECT_FALSE(save.HasKey("ExtraLevel_12"));
}

TEST(LevelSceneChoiceTest, AboveTwelveDrawsAnotherSceneAndKeepsIt) {
  engine::TestEngine engine;
  engine::SaveFile save;
  engine.random().QueueInt(1);  // the scene just played: drawn again
  engine.random().QueueInt(1);
  engine.random().QueueInt(3);
  EXPECT_EQ(ChooseLevelScene(13, kFive, "L2", save), 3);
  EXPECT_EQ(engine.random().Draws(), 3);
  EXPECT_EQ(save.GetInt("ExtraLevel_13", -1), 3);
  // A restart keeps the scene, even when it is the one just played.
  EXPECT_EQ(ChooseLevelScene(13, kFive, "L4", save), 3);
  EXPECT_EQ(engine.random().Draws(), 3);
  // Right after start any scene may come first.
  engine.random().QueueInt(0);
  EXPECT_EQ(ChooseLevelScene(14, kFive, "", save), 0);
}

TEST(LevelSceneChoiceTest, FaultyInputs) {
  engine::TestEngine engine;
  engine::SaveFile save;
  // An empty list is an error, not a division by zero.
  EXPECT_FALSE(ChooseLevelScene(3, {}, "", save));
  EXPECT_FALSE(ChooseLevelScene(20, {}, "", save));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "no level scenes"));
  // With no other scene the draw is accepted instead of looping forever.
  EXPECT_EQ(ChooseLevelScene(13, {"Only"}, "Only", save), 0);
  EXPECT_EQ(ChooseLevelScene(14, {"Same", "Same"}, "Same", save).has_value(), true);
  // A saved index outside the list is drawn again and overwritten.
  save.SetInt("ExtraLevel_15", 9);
  engine.random().QueueInt(2);
  EXPECT_EQ(ChooseLevelScene(15, kFive, "L1", save), 2);
  EXPECT_EQ(save.GetInt("ExtraLevel_15", -1), 2);
  save.SetInt("ExtraLevel_16", -4);
  engine.random().QueueInt(4);
  EXPECT_EQ(ChooseLevelScene(16, kFive, "L1", save), 4);
  // A draw source that keeps giving the last scene cannot hang the load.
  EXPECT_EQ(ChooseLevelScene(17, kFive, "L1", save), 1);  // empty script: every draw is 0
}
