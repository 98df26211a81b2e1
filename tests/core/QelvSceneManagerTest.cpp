/*
 * Tests loading and unloading scenes by name or path through a static service, and the rule that
 * matches a key to a scene path. The fixture registers small empty scenes and starts the service
 * before any scene is opened. Requests are queued by key, the engine step completes them, and then
 * the waiting callbacks run and the entry is dropped. Tests therefore check twice: before the step
 * that nothing has run yet, and after it that callbacks, open scenes and request entries agree.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/QelvSceneManager.h"
#include "core/ScenePathMatch.h"
#include "tests/support/TestEngine.h"

using core::QelvSceneManager;
using engine::LogLevel;

// A key matches the whole path without its scene extension, or that same text without one leading
// assets folder. The folder and the extension are recognised in any letter case, but the key is
// compared exactly. So Assets/Assets/X.scene answers to Assets/X, as one folder is taken off,
// while Other/Level.scene does not answer to Level. An empty key matches nothing, not even a path
// whose name is empty.
TEST(ScenePathMatchTest, KeyAgainstScenePath) {
  struct Case {
    const char* path;
    const char* key;
    bool match;
  };
  const Case cases[] = {
      {"Assets/Scenes/Boot.scene", "Scenes/Boot", true},
      {"Assets/Scenes/Boot.scene", "Assets/Scenes/Boot", true},
      {"Assets/abab.scene", "ab", false},
      {"Assets/abab.scene", "abab", true},
      {"Assets/abab.scene", "ba", false},
      {"assets/Level.SCENE", "Level", true},
      {"ASSETS/Level.Scene", "ASSETS/Level", true},
      {"Assets/Level.scene", "level", false},
      {"Assets/Level.scene", "assets/Level", false},
      {"Assets/Level.scene", "", false},
      {"Assets/Level.scene", "Assets/Level.scene", false},
      {"Assets/Level.scene", "Level.scene", false},
      {"Assets/Level.scene", "Assets/", false},
      {"Other/Level.scene", "Level", false},
      {"Other/Level.scene", "Other/Level", true},
      {"Assets/Assets/X.scene", "Assets/X", true},
      {"Level.scene", "Level", true},
      {"Assets/.scene", "", false},
      {"AssetsLevel.scene", "Level", false},
      {"Assets/Level.sceneX", "Level", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(core::ScenePathMatchesKey(c.path, c.key), c.match) << c.path << " | " << c.key;
}

namespace {
class SceneServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Level sits in a subfolder so that path keys differ from the plain name. The names ab and
    // abab are there because one contains the other, which would fool a match on part of the path.
    for (const char* name : {"Boot", "Level", "ab", "abab"})
      engine::SceneRegistry::Register(name, [](const engine::Scene&) {},
                                      std::string(name == std::string("Level") ? "Assets/Scenes/" : "Assets/") + name +
                                          ".scene");
    // This scene is known to the registry but its builder throws, unlike Late, which is not
    // registered at first. Both ways of failing are tested.
    engine::SceneRegistry::Register("Broken", [](const engine::Scene&) { throw std::runtime_error("no build"); });
    // Must come before the first scene is loaded, or the service would not hear of it.
    QelvSceneManager::Init();
  }
  // The registry is static, so the builder that one test adds for Late is replaced here to keep it
  // from later tests.
  void TearDown() override { engine::SceneRegistry::Register("Late", nullptr); }
  engine::SceneManager& scenes() { return engine.scenes(); }
  // Counts instead of looking for one, since the same scene can be open more than once.
  int CountOpen(const std::string& name) {
    int n = 0;
    for (auto& s : scenes().LoadedScenes()) n += s.name == name;
    return n;
  }
  engine::TestEngine engine;
};
}  // namespace

TEST_F(SceneServiceTest, TheFirstSceneIsSeenUnrequested) {
  std::vector<std::string> loaded;
  auto connection = QelvSceneManager::SceneLoadCompleted().Connect([&](const std::string& n, engine::LoadSceneMode) { loaded.push_back(n); });
  // Loaded directly through the engine and not requested from the service, which must still report
  // it and list it.
  scenes().LoadSceneNow("Boot");
  EXPECT_EQ(loaded, (std::vector<std::string>{"Boot"}));
  ASSERT_EQ(QelvSceneManager::AdditiveScenes().size(), 1u);
  EXPECT_EQ(QelvSceneManager::AdditiveScenes()[0].name, "Boot");
}

TEST_F(SceneServiceTest, RequestsForOneNameJoinOneLoad) {
  scenes().LoadSceneNow("Boot");
  std::vector<std::string> calls;
  engine::Scene first, second;
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene& s) { calls.push_back("1"); first = s; });
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene& s) { calls.push_back("2"); second = s; });
  // A request without a callback joins as well. Three requests give one load, and the two
  // callbacks run in the order they were made.
  QelvSceneManager::LoadAdditively("Level");
  EXPECT_TRUE(calls.empty());
  engine.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(first.IsValid());
  EXPECT_EQ(first, second);
  EXPECT_EQ(CountOpen("Level"), 1);
  EXPECT_FALSE(QelvSceneManager::HasLoadRequest("Level"));
}

TEST_F(SceneServiceTest, OpenSceneServesAtOnceOnlyWhenAsked) {
  scenes().LoadSceneNow("Boot");
  QelvSceneManager::LoadAdditively("Level");  // no callback: loads and calls nothing
  engine.Step();
  ASSERT_EQ(CountOpen("Level"), 1);
  int served = 0;
  // With the last argument true an open scene is handed over inside the call: served is 1 before
  // any step, and no request is left waiting.
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene& s) { served += s.name == "Level"; }, true);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(QelvSceneManager::LoadRequestCount(), 0u);
  engine.Step();
  EXPECT_EQ(CountOpen("Level"), 1);
  // Without notLoadIfLoaded an open scene is loaded again.
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene&) { ++served; });
  engine.Step();
  EXPECT_EQ(served, 2);
  EXPECT_EQ(CountOpen("Level"), 2);
  // With two copies open the service must pick the same one as the engine's own lookup by name.
  EXPECT_EQ(QelvSceneManager::GetSceneIfOpen("Level")->handle, scenes().GetSceneByName("Level").handle);
  EXPECT_FALSE(QelvSceneManager::GetSceneIfOpen("Nowhere"));
}

TEST_F(SceneServiceTest, PathKeysAreServedAndLookalikesAreNot) {
  scenes().LoadSceneNow("Boot");
  // A path without the extension, with or without the assets folder.
  std::vector<std::string> served;
  QelvSceneManager::LoadAdditively("Scenes/Level", [&](const engine::Scene& s) { served.push_back("short " + s.name); });
  engine.Step();
  // Level is already open from the request before, but without the last argument it is loaded
  // again, so the callback still waits for the step.
  QelvSceneManager::LoadAdditively("Assets/Scenes/Level", [&](const engine::Scene& s) { served.push_back("long " + s.name); });
  engine.Step();
  EXPECT_EQ(served, (std::vector<std::string>{"short Level", "long Level"}));

  // "abab" loads while a request for "ab" waits: it must not serve it.
  served.clear();
  // Started first, so that its completion reaches the service while ab is still waiting. If part
  // of a name were enough, the callback would be given abab.
  scenes().LoadSceneAsync("abab");
  QelvSceneManager::LoadAdditively("ab", [&](const engine::Scene& s) { served.push_back(s.name); });
  engine.Step();
  EXPECT_EQ(served, (std::vector<std::string>{"ab"}));
}

TEST_F(SceneServiceTest, EmptyNameIsRefused) {
  bool called = false;
  QelvSceneManager::LoadAdditively("", [&](const engine::Scene&) { called = true; });
  engine.Step();
  EXPECT_FALSE(called);
  // An empty name leaves no entry behind and is reported in the log instead of by the callback.
  EXPECT_EQ(QelvSceneManager::LoadRequestCount(), 0u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "the scene name is empty"));
}

TEST_F(SceneServiceTest, AFailedLoadDropsItsCallbacksAndALaterRequestTriesAgain) {
  int called = 0;
  QelvSceneManager::LoadAdditively("Late", [&](const engine::Scene&) { ++called; });
  // Joins the first request, so a single failure drops both callbacks; the log gives that number.
  QelvSceneManager::LoadAdditively("Late", [&](const engine::Scene&) { ++called; });
  QelvSceneManager::LoadAdditively("Broken", [&](const engine::Scene&) { ++called; });
  engine.Step();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(QelvSceneManager::LoadRequestCount(), 0u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "Scene 'Late' failed to load"));
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "2 callback(s) dropped"));
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "Scene 'Broken' failed to load"));

  // Now the scene exists. If the failed entry had stayed, the next request would join a load that
  // is already over and its callback would never run.
  engine::SceneRegistry::Register("Late", [](const engine::Scene&) {});
  std::string got;
  QelvSceneManager::LoadAdditively("Late", [&](const engine::Scene& s) { got = s.name; });
  engine.Step();
  EXPECT_EQ(got, "Late");
}

TEST_F(SceneServiceTest, AThrowingCallbackLeavesNoEntryBehind) {
  scenes().LoadSceneNow("Boot");
  QelvSceneManager::LoadAdditively("Level", [](const engine::Scene&) { throw std::runtime_error("callback broke"); });
  engine.Step();
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "callback broke"));
  // The entry has to go even though its callback threw, or later requests for Level would join it
  // and wait for nothing.
  EXPECT_FALSE(QelvSceneManager::HasLoadRequest("Level"));
  std::string got;
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene& s) { got = s.name; });
  engine.Step();
  EXPECT_EQ(got, "Level");
}

TEST_F(SceneServiceTest, UnloadJoinsAndCallsBack) {
  scenes().LoadSceneNow("Boot");
  QelvSceneManager::LoadAdditively("Level");
  engine.Step();
  ASSERT_EQ(QelvSceneManager::AdditiveScenes().size(), 2u);
  std::vector<std::string> calls, unloaded;
  auto connection = QelvSceneManager::SceneUnloadCompleted().Connect([&](const std::string& n) { unloaded.push_back(n); });
  QelvSceneManager::Unload("Level", [&] { calls.push_back("1"); });
  // One request is by name and the other by scene, yet they join: both callbacks run in order and
  // a single unload is reported.
  QelvSceneManager::Unload(scenes().GetSceneByName("Level"), [&] { calls.push_back("2"); });
  // The scene leaves the list as soon as the unload is requested, while the callbacks wait for the
  // step.
  EXPECT_EQ(QelvSceneManager::AdditiveScenes().size(), 1u);
  EXPECT_TRUE(calls.empty());
  engine.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Level"}));
  EXPECT_EQ(CountOpen("Level"), 0);
  EXPECT_FALSE(QelvSceneManager::HasUnloadRequest("Level"));

  // A scene that is not open calls back at once and unloads nothing.
  bool atOnce = false;
  QelvSceneManager::Unload("Level", [&] { atOnce = true; });
  EXPECT_TRUE(atOnce);
  EXPECT_FALSE(QelvSceneManager::HasUnloadRequest("Level"));
}

TEST_F(SceneServiceTest, ActiveSceneChangesAreForwarded) {
  std::vector<std::string> changes;
  auto connection = QelvSceneManager::ActiveSceneChanged().Connect(
      [&](const engine::Scene& from, const engine::Scene& to) { changes.push_back(from.name + ">" + to.name); });
  scenes().LoadSceneNow("Boot");
  // The callback makes the new scene active itself; an additive load alone does not.
  QelvSceneManager::LoadAdditively("Level", [&](const engine::Scene& s) { scenes().SetActiveScene(s); });
  engine.Step();
  // The first entry has nothing before the arrow because no scene was active until Boot.
  EXPECT_EQ(changes, (std::vector<std::string>{">Boot", "Boot>Level"}));
}
