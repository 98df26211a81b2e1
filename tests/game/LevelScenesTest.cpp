// The level scenes: named by the settings asset, built from each level's model file, and
// handed to the run's hooks once their installer has built the level.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Find.h"
#include "engine/Resources.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "engine/Templates.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "game/cameras/CamBase.h"
#include "game/input/PlayerInput.h"
#include "game/installer/GameInstaller.h"
#include "game/installer/GameManager.h"
#include "game/level/DestructibleObject.h"
#include "game/level/LevelContent.h"
#include "game/level/slingshot/GunController.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/LevelSceneHooks.h"
#include "game/screens/UIManager.h"
#include "game/services/SoundManager.h"

namespace {
const std::vector<std::string> kShippedLevels = {"Level01", "Level02", "Level03", "Level04",
                                                 "Level05", "Level06", "Level07", "Level08"};

// A clean process state and stores around each test; the scene registry as the test left it
// would leak level scenes into the next.
class LevelScenesTest : public ::testing::Test {
 protected:
  LevelScenesTest() {
  }
  ~LevelScenesTest() override {
  }
  template <typename T>
  static T* FindIn(const engine::Scene& scene) {
    for (auto* root : scene.GetRootGameObjects())
      if (T* t = root->GetComponentInChildren<T>(true)) return t;
    return nullptr;
  }
  engine::Scene Load(engine::TestEngine& engine, const std::string& name) {
    auto op = engine.scenes().LoadSceneAsync(name);
    engine.Step();
    EXPECT_TRUE(op->succeeded()) << op->error();
    return op->scene();
  }
  // Without a boot, the level loader a level asks for its counters has no settings asset: that
  // is the one error a level scene on its own logs.
  static std::vector<std::string> ErrorsBeyondTheUnbootedLoader(engine::TestEngine& engine) {
    std::vector<std::string> out;
    for (const std::string& text : engine.log().Texts(engine::LogLevel::Error))
      if (text.find("the settings asset is not loaded") == std::string::npos) out.push_back(text);
    return out;
  }
  void Unload(engine::TestEngine& engine, const engine::Scene& scene) {
    engine.scenes().UnloadSceneAsync(scene);
    engine.Step();
  }
};
}  // namespace

TEST_F(LevelScenesTest, SceneNamesMapToLevelData) {
  EXPECT_EQ(game::LevelResourceOf("Level01"), "levels/level-01");
  EXPECT_EQ(game::LevelResourceOf("Level08"), "levels/level-08");
}

TEST_F(LevelScenesTest, ALevelWithoutItsSlingshotIsReportedAndNotHalfBuilt) {
  engine::TestEngine engine;
  game::RegisterLevelTemplates();
  ASSERT_TRUE(game::BuildLevelScene("Level01", {}));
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

TEST_F(LevelScenesTest, AMissingModelIsAnError) {
  engine::TestEngine engine;
  EXPECT_FALSE(game::BuildLevelScene("Level99", {}));
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "level scene Level99"));
}

TEST_F(LevelScenesTest, ARealLevelBuildsAndShowsItsLobby) {
  engine::TestEngine engine;
  game::RegisterLevelTemplates();
  ASSERT_TRUE(game::BuildLevelScene("Level02", game::BuildLevelSlingshot));
  engine.StepFrames(2);
  auto* installer = engine::FindFirstComponent<game::GameInstaller>();
  ASSERT_NE(installer, nullptr);
  ASSERT_TRUE(installer->Build().Built()) << installer->Build().Problems().size();
  EXPECT_EQ(installer->Build().Manager()->CurrentState(), game::GameState::Setup);
  EXPECT_TRUE(engine::UiTree::Find("MainCanvas/Lobby")->activeSelf());
  EXPECT_FALSE(engine::UiTree::Find("MainCanvas/GameLoop")->activeSelf());
  // The upgrade buttons show the slingshot's first prices; the HUD its ammunition.
  EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/Lobby/Upgrades/UpgradeAMMO/Price")), "100$");
  EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/GameLoop/Ammo/AmmoText")), "2");
  EXPECT_EQ(engine::UiTree::TextOf(*engine::UiTree::Find("MainCanvas/Lobby/LevelText")), "LvL 1");
  auto* gun = engine::FindFirstComponent<game::GunController>();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->Ammo(), 2);
  // The selected skin is the one shown.
  EXPECT_TRUE(gun->_skins[0]->activeSelf());
  EXPECT_FALSE(gun->_skins[1]->activeSelf());
}

TEST_F(LevelScenesTest, TheSettingsAssetNamesTheLevelScenes) {
  {
    engine::TestEngine engine;
    EXPECT_EQ(game::LevelSceneNames(), kShippedLevels);  // the shipped asset
  }

  vktest::TempDir dir;
  std::filesystem::create_directories(dir / "settings");
  struct Case {
    const char* name;
    std::string asset;  // the settings file's text; empty: no file
    std::vector<std::string> scenes;
    const char* error;  // in the log, or none
  };
  const Case cases[] = {
      {"a list of two", R"({"gameScenes": ["Level05", "Level02"]})", {"Level05", "Level02"}, nullptr},
      {"no list", R"({"adEnabled": false})", {}, nullptr},
      {"a list of a number", R"({"gameScenes": ["Level01", 2]})", {}, "\"gameScenes\" must be an array of strings"},
      {"no file", "", {}, "level scenes: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "settings" / "QelvGameSettings.json");
    if (!c.asset.empty()) std::ofstream(dir / "settings" / "QelvGameSettings.json") << c.asset;
    engine::ScopedAssetsRoot assets(dir.Path());
    engine::TestEngine run;  // a fresh run: its scene registry starts empty
    EXPECT_EQ(game::LevelSceneNames(), c.scenes);
    game::RegisterLevelScenes();
    EXPECT_EQ(engine::SceneRegistry::Names(), c.scenes);
    if (c.error) EXPECT_TRUE(run.log().Contains(engine::LogLevel::Error, c.error));
    else EXPECT_FALSE(run.log().Contains(engine::LogLevel::Error, ""));
  }
}

TEST_F(LevelScenesTest, HooksRunOncePerLevelLoadRightAfterTheInstallerBuilt) {
  engine::TestEngine engine;
  // A fresh run has no hooks.
  EXPECT_EQ(engine.FindService<game::LevelSceneHooks>(), nullptr);
  game::RegisterLevelScenes();
  struct Seen {
    std::string hook, scene;
    bool built = false;
    bool inScene = false;
  };
  std::vector<Seen> seen;
  game::LevelSceneHooks& hooks = engine.Service<game::LevelSceneHooks>();
  hooks.Add([&](const game::BuiltLevelScene& level) {
    ASSERT_NE(level.root, nullptr);
    ASSERT_NE(level.installer, nullptr);
    // The installer has built: its state machine and windows are there, its first frame not yet.
    const bool built = level.installer->Build().Built() && level.installer->Build().Manager() &&
                       level.installer->Build().Ui() &&
                       level.installer->Build().Manager()->CurrentState() == game::GameState::None;
    // What a hook makes under the root belongs to the level's scene.
    engine::GameObject* placed = engine::GameObject::Create("[Package]", &level.root->transform());
    seen.push_back({"first", level.sceneName, built, placed->scene() == level.root->scene()});
  });
  hooks.Add([&](const game::BuiltLevelScene&) -> void { throw std::runtime_error("hook broke"); });
  hooks.Add([&](const game::BuiltLevelScene& level) { seen.push_back({"third", level.sceneName}); });

  const engine::Scene one = Load(engine, "Level01");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].hook, "first");
  EXPECT_EQ(seen[0].scene, "Level01");
  EXPECT_TRUE(seen[0].built);
  EXPECT_TRUE(seen[0].inScene);
  EXPECT_EQ(seen[1].hook, "third");  // after one that threw, logged
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Exception, "hook broke"));
  EXPECT_NE(FindIn<game::GameInstaller>(one)->gameObject()->transform().root()->Find("[Package]"), nullptr);
  // Frames do not run them again; the level plays on.
  engine.StepFrames(3);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(FindIn<game::GameInstaller>(one)->Build().Manager()->CurrentState(), game::GameState::Setup);

  // Each load runs them once more: the same level again, and another.
  Unload(engine, one);
  const engine::Scene again = Load(engine, "Level01");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].scene, "Level01");
  Unload(engine, again);
  Load(engine, "Level03");
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].scene, "Level03");
  EXPECT_TRUE(seen[4].built);
  EXPECT_EQ(hooks.Count(), 3u);

  // A level built without hooks runs none.
  ASSERT_TRUE(game::BuildLevelScene("Level02", game::BuildLevelSlingshot));
  engine.Step();
  EXPECT_EQ(seen.size(), 6u);
  // A level that could not be built still runs them once, and they can tell.
  ASSERT_TRUE(game::BuildLevelScene("Level04", {}, &hooks));
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[6].scene, "Level04");
  EXPECT_FALSE(seen[6].built);
}

TEST_F(LevelScenesTest, LevelScenesAreToldApartAndBringUpTheLevelServices) {
  engine::TestEngine engine;
  engine::Stores::Save().SetJson("Settings", {{"OnSounds", false}, {"OnMusic", true}, {"OnVibration", true}});
  game::RegisterLevelScenes();
  const engine::Scene one = Load(engine, "Level01");
  EXPECT_EQ(one.GetRootGameObjects().at(0)->name, "Level01");
  auto* installer = FindIn<game::GameInstaller>(one);
  ASSERT_NE(installer, nullptr);
  ASSERT_TRUE(installer->Build().Built());
  game::SoundManager* sound = game::SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->Component(), nullptr);
  EXPECT_EQ(sound->Component()->gameObject()->scene(), one.Data());
  EXPECT_FALSE(sound->IsSounds());
  ASSERT_NE(installer->Build().Input(), nullptr);
  EXPECT_TRUE(installer->Build().Input()->Player().enabled());
  engine.Step();  // first frame: the lobby camera is the main one
  auto* lobby = FindIn<game::PreviewSceneCam>(one);
  auto* play = FindIn<game::FollowPlayerCam>(one);
  ASSERT_NE(lobby, nullptr);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(lobby->gameObject()->GetComponent<engine::VirtualCamera>()->priority, 1);
  EXPECT_EQ(play->gameObject()->GetComponent<engine::VirtualCamera>()->priority, 0);
  EXPECT_EQ(ErrorsBeyondTheUnbootedLoader(engine), std::vector<std::string>{});
  const size_t firstVoxels = FindIn<game::DestructibleObject>(one)->Destruction().Count();

  Unload(engine, one);
  const engine::Scene two = Load(engine, "Level02");
  EXPECT_EQ(two.GetRootGameObjects().at(0)->name, "Level02");
  EXPECT_NE(FindIn<game::DestructibleObject>(two)->Destruction().Count(), firstVoxels);
  EXPECT_EQ(sound->Component()->gameObject()->scene(), two.Data());
  EXPECT_EQ(ErrorsBeyondTheUnbootedLoader(engine), std::vector<std::string>{});
}
