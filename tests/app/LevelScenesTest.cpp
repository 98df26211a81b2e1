/*
 * Builds level scenes inside a test engine and looks at what stands in them afterwards. The level
 * templates are registered first, then BuildLevelScene makes the scene from the level's data and a
 * slingshot builder passed in by the caller. Once the engine has stepped, the tests find the
 * GameInstaller and read from it whether the level was built or what was lacking. The UI tree and
 * the log show the same outcome from outside.
 */
#include <gtest/gtest.h>

#include "app/LevelScenes.h"
#include "game/level/LevelContent.h"
#include "engine/Templates.h"
#include "engine/ui/Text.h"
#include "game/installer/GameManager.h"
#include "game/level/slingshot/GunController.h"
#include "game/screens/UIManager.h"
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

// The slingshot builder is left empty here. BuildLevelScene still succeeds, and it is the
// installer that reports the gap.
TEST(LevelScenesTest, ALevelWithoutItsSlingshotIsReportedAndNotHalfBuilt) {
  {
    engine::TestEngine engine;
    game::RegisterLevelTemplates();
    ASSERT_TRUE(app::BuildLevelScene("Level01", {}));
    engine.Step();
    auto* installer = engine::FindFirstComponent<game::GameInstaller>();
    ASSERT_NE(installer, nullptr);
    EXPECT_FALSE(installer->Build().Built());
    // The whole list is compared, so a second problem would fail the test too.
    EXPECT_EQ(installer->Build().Problems(), std::vector<std::string>{"no slingshot"});
    EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "the level cannot be built: no slingshot"));
    // Everything else of the scene is there.
    EXPECT_NE(engine::FindFirstComponent<game::DestructibleObject>(), nullptr);
    // The lobby's UI exists although the level was not built, so a missing part doesn't take the
    // rest of the scene with it.
    EXPECT_NE(engine::UiTree::Find("MainCanvas/Lobby/StartButton"), nullptr);
  }
}

TEST(LevelScenesTest, AMissingModelIsAnError) {
  engine::TestEngine engine;
  // A scene name without level data makes the call return false, and the log names the scene.
  EXPECT_FALSE(app::BuildLevelScene("Level99", {}));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "level scene Level99"));
}

TEST(LevelScenesTest, ARealLevelBuildsAndShowsItsLobby) {
  {
    engine::TestEngine engine;
    game::RegisterLevelTemplates();
    ASSERT_TRUE(app::BuildLevelScene("Level02", app::BuildSlingshot));
    // The installer is read only after these frames have run.
    engine.StepFrames(2);
    auto* installer = engine::FindFirstComponent<game::GameInstaller>();
    ASSERT_NE(installer, nullptr);
    ASSERT_TRUE(installer->Build().Built()) << installer->Build().Problems().size();
    // Setup is the state before play, which is why the lobby is active and the game loop's UI is
    // hidden.
    EXPECT_EQ(installer->Build().Manager()->CurrentState(), game::GameState::Setup);
    EXPECT_TRUE(engine::UiTree::Find("MainCanvas/Lobby")->activeSelf());
    EXPECT_FALSE(engine::UiTree::Find("MainCanvas/GameLoop")->activeSelf());
    // The upgrade buttons show the slingshot's first prices; the HUD its ammunition.
    EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/Lobby/Upgrades/UpgradeAMMO/Price")), "100$");
    EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/GameLoop/Ammo/AmmoText")), "2");
    // The scene is Level02 but the label reads 1, so the number isn't taken from the scene's name.
    EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/Lobby/LevelText")), "LvL 1");
    auto* gun = engine::FindFirstComponent<game::GunController>();
    ASSERT_NE(gun, nullptr);
    // The same 2 as in the HUD text above, read this time from the gun itself.
    EXPECT_EQ(gun->Ammo(), 2);
    // The selected skin is the one shown.
    EXPECT_TRUE(gun->_skins[0]->activeSelf());
    EXPECT_FALSE(gun->_skins[1]->activeSelf());
  }
}
