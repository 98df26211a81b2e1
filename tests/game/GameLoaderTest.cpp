// The level loader on the real boot: the core's loader hands over to it, the first level comes
// up through the between-levels scene, and each level change walks the scene road in order with
// the counters in the save file.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "tests/support/CoreTestHarness.h"
#include "core/QelvGameSettingsSo.h"
#include "engine/Find.h"
#include "engine/Templates.h"
#include "game/GameRegistration.h"
#include "game/loader/GameLoader.h"
#include "game/scenes/SplashScreen.h"
#include "game/services/PoolManager.h"

using namespace game;

namespace {

// count must lie between 0 and 8, or the range runs past the end of the list.
std::vector<std::string> Names(int count) {
  static const std::vector<std::string> all = {"Level01", "Level02", "Level03", "Level04",
                                               "Level05", "Level06", "Level07", "Level08"};
  return {all.begin(), all.begin() + count};
}

// The loader only opens and closes level scenes: a root of the level's name stands in for each.
void RegisterStandInLevels() {
  // All eight are registered whatever list a launch uses, so a test that passes fewer names
  // narrows the choice through the gameScenes setting alone. The builder captures name by value
  // because the vector returned by Names lives only as long as this loop.
  for (const std::string& name : Names(8))
    engine::SceneRegistry::Register(name, [name](const engine::Scene&) { engine::GameObject::Create(name); });
}

// Records each road step as text and reads the counters both from the save and from the loader, so
// a test can compare the two. The data directory belongs to the fixture and not to a launch, which
// lets a second launch in the same test find what the first one saved.
class GameLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An entry is the step's name, followed by the scene when there is one: "LevelLoaded Level01",
    // but plain "PoolsCleared".
    roadConnection = OnSceneRoadStep().Connect([this](SceneRoadStep step, const std::string& scene) {
      road.push_back(std::string(ToString(step)) + (scene.empty() ? "" : " " + scene));
    });
  }
  // A launch over the test's data directory with the game registered and these level scenes.
  std::unique_ptr<vktest::Launch> Start(std::vector<std::string> scenes = Names(8),
                                        std::function<void()> beforeBoot = {}) {
    vktest::Launch::Options options;
    options.settings["gameScenes"] = scenes;
    options.registrants = [](engine::Engine& e) {
      RegisterGame(e);
      RegisterStandInLevels();
    };
    // The order matters: the launch is built first, then beforeBoot writes its values through
    // Save(), and only then does the boot run and read them.
    auto launch = std::make_unique<vktest::Launch>(dir / "data", options);
    if (beforeBoot) beforeBoot();
    // Drops the steps of an earlier launch in the same test.
    road.clear();
    EXPECT_TRUE(launch->Boot());
    return launch;
  }
  GameLoader& Loader() { return *GameLoader::Instance(); }
  std::string ActiveScene(vktest::Launch& l) { return l.engine.scenes().GetActiveScene().name; }
  bool IsOpen(vktest::Launch& l, const std::string& name) { return l.engine.scenes().GetSceneByName(name).IsValid(); }
  engine::SaveFile& Save() { return engine::Stores::Save(); }
  struct Counters {
    int level, attempt, count;
    bool operator==(const Counters&) const = default;
  };
  // The fallbacks cover keys that are not written yet, so a save without them reads as level 1
  // with no attempts and no plays.
  Counters Saved() {
    return {Save().GetInt("CurrentUserGameLevel", 1), Save().GetInt("CurrentUserGameLevelAttempt", 0),
            Save().GetInt("CurrentUserLevelCount", 0)};
  }
  Counters InMemory() {
    return {Loader().CurrentUserGameLevel(), Loader().CurrentUserGameLevelAttempt(), Loader().CurrentUserLevelCount()};
  }
  // Runs a level change and steps until it has called back.
  bool Change(vktest::Launch& l, const std::function<void()>& start) {
    // Cleared first because the wait looks at the last entry, and an old CalledBack would end it
    // at once. A Failed step ends the wait as well and also gives true, so callers still have to
    // check which scene came up.
    road.clear();
    start();
    return l.engine.StepUntil([&] { return !road.empty() && (road.back() == "CalledBack" || road.back().rfind("Failed", 0) == 0); }, 60);
  }

  vktest::TempDir dir;
  std::vector<std::string> road;
  // Declared after road, so it is destroyed first and the handler cannot write to a vector that is
  // already gone.
  engine::ScopedConnection roadConnection;
};

const std::string kBetween = core::QelvGameSettingsSo::SplashScreenSceneName;

}  // namespace

TEST_F(GameLoaderTest, TheBootHandsOverAndTheFirstLevelComesUpThroughTheBetweenLevelsScene) {
  auto launch = Start();
  ASSERT_TRUE(launch->RunToFinish());
  // No level is open at this point, so the road has no LevelUnloaded step, unlike the changes that
  // follow.
  EXPECT_EQ(road, (std::vector<std::string>{"BetweenLoaded " + kBetween, "PoolsCleared", "LevelLoaded Level01",
                                            "BetweenUnloaded " + kBetween, "CalledBack"}));
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  EXPECT_FALSE(IsOpen(*launch, kBetween));
  EXPECT_EQ(Loader().CurrentLevelSceneName(), "Level01");
  EXPECT_EQ(Loader().gameObject()->name, "[QElv] game::GameLoader");
  EXPECT_EQ(Saved(), (Counters{1, 1, 1}));
  EXPECT_FALSE(Save().HasKey("CurrentUserGameLevel"));  // written only when a level is completed
  EXPECT_EQ(InMemory(), (Counters{1, 1, 1}));
  EXPECT_FALSE(launch->engine.log().Contains(engine::LogLevel::Error, ""));
  EXPECT_FALSE(launch->engine.log().Contains(engine::LogLevel::Exception, ""));

  // The level is won: the loader counts it, and the next level comes up the same way, the
  // engine seeing the scenes change in the road's order.
  std::vector<std::string> engineNotices;
  engine::ScopedConnection loaded = launch->engine.scenes().sceneLoaded.Connect(
      [&](const engine::Scene& s, engine::LoadSceneMode) { engineNotices.push_back("loaded " + s.name); });
  engine::ScopedConnection unloaded = launch->engine.scenes().sceneUnloaded.Connect(
      [&](const engine::Scene& s) { engineNotices.push_back("unloaded " + s.name); });
  Loader().CompleteCurrentUserGameLevel();
  // Winning raises the level and the play count and sets the attempt to 1 straight away. The load
  // below must therefore leave the counters alone, or the new level would be counted twice.
  EXPECT_EQ(Saved(), (Counters{2, 1, 2}));
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  // The between-levels scene arrives before the old level goes and leaves after the new one is up,
  // so one of them is open throughout.
  EXPECT_EQ(engineNotices, (std::vector<std::string>{"loaded " + kBetween, "unloaded Level01", "loaded Level02",
                                                     "unloaded " + kBetween}));
  EXPECT_EQ(ActiveScene(*launch), "Level02");
  EXPECT_EQ(Saved(), (Counters{2, 1, 2}));
  EXPECT_FALSE(launch->engine.log().Contains(engine::LogLevel::Error, ""));
}

TEST_F(GameLoaderTest, EveryStartCountsAnAttemptAndAPlay) {
  {
    // The block ends this launch before the next one boots over the same directory.
    auto first = Start();
    ASSERT_TRUE(first->RunToFinish());
    EXPECT_EQ(Saved(), (Counters{1, 1, 1}));
  }
  auto second = Start();
  ASSERT_TRUE(second->RunToFinish());
  EXPECT_EQ(Saved(), (Counters{1, 2, 2}));
  EXPECT_EQ(ActiveScene(*second), "Level01");
}

TEST_F(GameLoaderTest, CompletingALevelLoadsTheNextOneAndCountsIt) {
  auto launch = Start(Names(8), [this] {
    Save().SetInt("CurrentUserGameLevel", 3);
    Save().SetInt("CurrentUserGameLevelAttempt", 3);
    Save().SetInt("CurrentUserLevelCount", 10);
  });
  ASSERT_TRUE(launch->RunToFinish());
  EXPECT_EQ(ActiveScene(*launch), "Level03");
  // Starting keeps level 3 and adds one to each of the others: attempts go from 3 to 4 and plays
  // from 10 to 11. The win then gives level 4, attempt 1 and play 12.
  EXPECT_EQ(InMemory(), (Counters{3, 4, 11}));
  Loader().CompleteCurrentUserGameLevel();
  EXPECT_EQ(Saved(), (Counters{4, 1, 12}));
  engine::Templates::Register("Coin", [](engine::GameObject&) {});
  // Gives the PoolsCleared step something to remove. Afterwards IdleCount reads -1 and not 0 or 2.
  PoolManager::PoolPreLaunch("Coin", 2, nullptr);
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  EXPECT_EQ(road, (std::vector<std::string>{"BetweenLoaded " + kBetween, "LevelUnloaded Level03", "PoolsCleared",
                                            "LevelLoaded Level04", "BetweenUnloaded " + kBetween, "CalledBack"}));
  EXPECT_EQ(ActiveScene(*launch), "Level04");
  EXPECT_FALSE(IsOpen(*launch, "Level03"));
  EXPECT_EQ(PoolManager::IdleCount("Coin"), -1);
  // The next level after a win adds nothing further.
  EXPECT_EQ(Saved(), (Counters{4, 1, 12}));
}

TEST_F(GameLoaderTest, ARestartCountsBeforeTheRoadAndReloadsTheSameScene) {
  auto launch = Start();
  ASSERT_TRUE(launch->RunToFinish());
  Counters atRoadStart{};
  // Reads the save at the first step of the road, which shows that the restart was counted before
  // a scene was touched.
  engine::ScopedConnection c = OnSceneRoadStep().Connect([&](SceneRoadStep step, const std::string&) {
    if (step == SceneRoadStep::BetweenLoaded) atRoadStart = Saved();
  });
  ASSERT_TRUE(Change(*launch, [&] { Loader().RestartCurrentLevel(); }));
  EXPECT_EQ(atRoadStart, (Counters{1, 2, 2}));
  EXPECT_EQ(Saved(), (Counters{1, 2, 2}));
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  EXPECT_EQ(road[1], "LevelUnloaded Level01");
}

TEST_F(GameLoaderTest, LevelsAboveTwelveDrawAnotherSceneAndKeepIt) {
  auto launch = Start(Names(5), [this] { Save().SetInt("CurrentUserGameLevel", 12); });
  ASSERT_TRUE(launch->RunToFinish());
  EXPECT_EQ(ActiveScene(*launch), "Level02");  // (12 - 1) mod 5 = 1
  // Makes the level 13, the first one whose scene is drawn and not worked out from its number. The
  // queued numbers are zero-based places in the scene list: 1 is Level02, which is refused as a
  // repeat, and 3 is Level04.
  Loader().CompleteCurrentUserGameLevel();
  launch->engine.random().QueueInt(1);  // the scene just played: drawn again
  launch->engine.random().QueueInt(3);
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  EXPECT_EQ(ActiveScene(*launch), "Level04");
  // The accepted draw is saved under its level number, which is how the restart below finds
  // Level04 again without drawing.
  EXPECT_EQ(Save().GetInt("ExtraLevel_13", -1), 3);
  EXPECT_TRUE(launch->engine.random().Empty());
  // A restart keeps the scene without drawing.
  ASSERT_TRUE(Change(*launch, [&] { Loader().RestartCurrentLevel(); }));
  EXPECT_EQ(ActiveScene(*launch), "Level04");
  EXPECT_EQ(road[1], "LevelUnloaded Level04");
  // The next level draws again, never the scene just played.
  Loader().CompleteCurrentUserGameLevel();
  // Level04 comes up twice in a row, so refusing it once is not enough: the draw has to repeat
  // until 0 gives Level01.
  launch->engine.random().QueueInt(3);
  launch->engine.random().QueueInt(3);
  launch->engine.random().QueueInt(0);
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  EXPECT_EQ(Save().GetInt("ExtraLevel_14", -1), 0);
  // Plays add up as boot 1, win 2, restart 3, win 4. The restart made the attempt 2, and the
  // second win set it back to 1.
  EXPECT_EQ(Saved(), (Counters{14, 1, 4}));
}

TEST_F(GameLoaderTest, AboveTwelveWithOneSceneTheDrawIsAccepted) {
  auto launch = Start({"Level01"}, [this] { Save().SetInt("CurrentUserGameLevel", 13); });
  ASSERT_TRUE(launch->RunToFinish());
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  // With a single scene each draw repeats the one just played, so a loader that kept refusing
  // repeats would never finish.
  Loader().CompleteCurrentUserGameLevel();
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  EXPECT_EQ(Save().GetInt("ExtraLevel_14", -1), 0);
}

TEST_F(GameLoaderTest, DamagedSavesAreReadSafely) {
  auto launch = Start(Names(5), [this] {
    // A level below 1 is read as 1. The second value is a scene index that does not fit a list of
    // five, where 4 is the last.
    Save().SetInt("CurrentUserGameLevel", -4);
    Save().SetInt("ExtraLevel_13", 42);
  });
  ASSERT_TRUE(launch->RunToFinish());
  EXPECT_EQ(Loader().CurrentUserGameLevel(), 1);
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  // Level 13 finds the saved index 42, which cannot be used, so a new draw is made; it gives 2,
  // that is Level03, and replaces the 42 in the save.
  Loader().SetCurrentUserGameLevel(13);
  launch->engine.random().QueueInt(2);
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel({}); }));
  EXPECT_EQ(ActiveScene(*launch), "Level03");
  EXPECT_EQ(Save().GetInt("ExtraLevel_13", -1), 2);
}

TEST_F(GameLoaderTest, SavedCountersAtTheLargestIntStayThere) {
  // Adding one to this value would overflow a signed int, which is undefined behaviour in C++, so
  // the counters have to stop here.
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    Counters saved;
    Counters afterStart;
    bool complete;  // else a restart
    Counters afterwards;
  };
  // In the last case the start takes attempts from 3 to 4 and plays up to kMax. The win then lifts
  // the level to kMax, sets the attempt to 1 and leaves the plays where they are.
  const Case cases[] = {
      {"all at the top, restarted", {kMax, kMax, kMax}, {kMax, kMax, kMax}, false, {kMax, kMax, kMax}},
      {"all at the top, completed", {kMax, kMax, kMax}, {kMax, kMax, kMax}, true, {kMax, 1, kMax}},
      {"one below the top, restarted", {kMax - 1, kMax - 2, kMax - 2}, {kMax - 1, kMax - 1, kMax - 1}, false,
       {kMax - 1, kMax, kMax}},
      {"one below the top, completed", {kMax - 1, 3, kMax - 1}, {kMax - 1, 4, kMax}, true, {kMax, 1, kMax}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three keys are written for each case, because the cases share one data directory and
    // would otherwise begin with the counters of the case before.
    auto launch = Start(Names(5), [&] {
      Save().SetInt("CurrentUserGameLevel", c.saved.level);
      Save().SetInt("CurrentUserGameLevelAttempt", c.saved.attempt);
      Save().SetInt("CurrentUserLevelCount", c.saved.count);
    });
    ASSERT_TRUE(launch->RunToFinish());
    EXPECT_EQ(InMemory(), c.afterStart);
    if (c.complete) {
      Loader().CompleteCurrentUserGameLevel();
    } else {
      ASSERT_TRUE(Change(*launch, [&] { Loader().RestartCurrentLevel(); }));
    }
    EXPECT_EQ(InMemory(), c.afterwards);
    EXPECT_EQ(Saved(), c.afterwards);
    EXPECT_FALSE(launch->engine.log().Contains(engine::LogLevel::Error, ""));
  }
}

TEST_F(GameLoaderTest, ASecondLevelChangeWhileOneRunsIsIgnored) {
  auto launch = Start();
  // The boot's own change is under way once the hand-over happened; calls during it are ignored.
  ASSERT_TRUE(launch->engine.StepUntil([&] { return GameLoader::HasInstance() && Loader().IsLoading(); }));
  int calls = 0;
  Loader().LoadingLevel([&] { ++calls; });
  Loader().RestartCurrentLevel();  // counts, but its road is ignored too
  ASSERT_TRUE(launch->RunToFinish());
  // An ignored call also drops its callback; it is not kept for when the running change ends. The
  // single CalledBack below belongs to the boot's own change.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(std::count(road.begin(), road.end(), "CalledBack"), 1);
  EXPECT_EQ(ActiveScene(*launch), "Level01");
  EXPECT_FALSE(launch->engine.log().Contains(engine::LogLevel::Error, ""));
  // Afterwards a change runs again.
  ASSERT_TRUE(Change(*launch, [&] { Loader().LoadingLevel([&] { ++calls; }); }));
  EXPECT_EQ(calls, 1);
}

TEST_F(GameLoaderTest, ALevelSceneThatDoesNotExistShowsAnErrorAndTheBootDoesNotFinish) {
  auto launch = Start({"NoSuchLevel"});
  // The run is capped, since this boot never reports that it has finished.
  EXPECT_FALSE(launch->RunToFinish(200));
  EXPECT_EQ(road.back(), "Failed NoSuchLevel");
  EXPECT_TRUE(launch->engine.log().Contains(engine::LogLevel::Error, "NoSuchLevel"));
  // The between-levels scene has to stay open after a failure, because its view is what shows the
  // error.
  ASSERT_TRUE(IsOpen(*launch, kBetween));
  auto* view = engine::FindFirstComponent<SplashScreenView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->ShowsError());
  EXPECT_EQ(view->_errorText->text, kLevelLoadErrorText);
  // The loading state must end on failure too, or later level changes would be ignored as if one
  // were still running.
  EXPECT_FALSE(Loader().IsLoading());
}

TEST_F(GameLoaderTest, ALevelSceneThatFailsToBuildShowsAnError) {
  auto launch = Start({"BrokenLevel"}, [] {
    // The name is known here and the builder itself throws, so the failure comes in the middle of
    // loading. The exception has to end as a Failed step and not escape from the engine's
    // stepping.
    engine::SceneRegistry::Register("BrokenLevel", [](const engine::Scene&) { throw std::runtime_error("bad level data"); });
  });
  EXPECT_FALSE(launch->RunToFinish(200));
  EXPECT_EQ(road.back(), "Failed BrokenLevel");
  EXPECT_TRUE(engine::FindFirstComponent<SplashScreenView>()->ShowsError());
  EXPECT_FALSE(Loader().IsLoading());
}

TEST_F(GameLoaderTest, AnEmptySceneListIsAClearError) {
  // Choosing a scene by (level - 1) mod count would divide by zero here, so an empty list has to
  // be caught before that.
  auto launch = Start({});
  EXPECT_FALSE(launch->RunToFinish(200));
  // There is no scene to name, so the entry is the bare step.
  EXPECT_EQ(road.back(), "Failed");
  EXPECT_TRUE(launch->engine.log().Contains(engine::LogLevel::Error, "no level scenes"));
  EXPECT_TRUE(engine::FindFirstComponent<SplashScreenView>()->ShowsError());
  EXPECT_EQ(Loader().GetNameScene(), "");
}
