#include <gtest/gtest.h>

#include "app/LevelScenes.h"
#include "core/QelvProcessState.h"
#include "engine/Find.h"
#include "engine/Stores.h"
#include "engine/TestEngine.h"
#include "engine/ui/UiTree.h"
#include "game/installer/GameInstaller.h"
#include "game/level/DestructibleObject.h"

TEST(LevelScenesTest, SceneNamesMapToLevelData) {
  EXPECT_EQ(app::LevelResourceOf("Level01"), "levels/level-01");
  EXPECT_EQ(app::LevelResourceOf("Level08"), "levels/level-08");
}

TEST(LevelScenesTest, ALevelWithoutItsSlingshotIsReportedAndNotHalfBuilt) {
  core::QelvProcessState::ResetAll();
  engine::Stores::Reset();
  {
    engine::TestEngine engine;
    ASSERT_TRUE(app::BuildLevelScene("Level01", {}));
    engine.Step();
    auto* installer = engine::FindFirstComponent<game::GameInstaller>();
    ASSERT_NE(installer, nullptr);
    EXPECT_FALSE(installer->Build().Built());
    EXPECT_EQ(installer->Build().Problems(), std::vector<std::string>{"no slingshot"});
    EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "the level cannot be built: no slingshot"));
    // Everything else of the scene is there.
    EXPECT_NE(engine::FindFirstComponent<game::DestructibleObject>(), nullptr);
    EXPECT_NE(engine::UiTree::Find("MainCanvas/Lobby/StartButton"), nullptr);
  }
  core::QelvProcessState::ResetAll();
  engine::Stores::Reset();
}

TEST(LevelScenesTest, AMissingModelIsAnError) {
  engine::TestEngine engine;
  EXPECT_FALSE(app::BuildLevelScene("Level99", {}));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "level scene Level99"));
}
