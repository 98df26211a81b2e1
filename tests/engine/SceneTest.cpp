/*
 * Tests loading and unloading of scenes that registered functions build in code. An asynchronous
 * request returns an operation at once, and the next engine.Step runs the builder, wakes the
 * objects, sends the notices and completes the operation. The Waker hooks and the manager's
 * listeners write to the same gLog, so a single list shows their order relative to each other. The
 * remaining tests cover failed loads, equal names, requests made from inside a notice, objects
 * kept across scenes and the startup phases.
 */
#include <gtest/gtest.h>

#include "engine/Find.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
std::vector<std::string> gLog;

// Logs its hooks under its tag. The tag "spawn" also makes a second object from inside OnCreate;
// that one is tagged "made", so the spawning does not repeat.
struct Waker : Component {
  std::string tag;
  explicit Waker(std::string t) : tag(std::move(t)) {}
  void OnCreate() override {
    gLog.push_back(tag + ".create");
    if (tag == "spawn") {
      // Made by a wake hook: belongs to the scene being loaded.
      GameObject::Create("child-of-wake")->AddComponent<Waker>("made");
    }
  }
  void OnEnable() override { gLog.push_back(tag + ".enable"); }
  void OnDestroy() override { gLog.push_back(tag + ".destroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  // The registrations and listeners belong to this test's engine and are made anew each time,
  // while gLog is global and has to be cleared.
  void SetUp() override {
    gLog.clear();
    SceneRegistry::Register("A", [](const Scene&) {
      gLog.push_back("build A");
      GameObject* a = GameObject::Create("a1");
      a->AddComponent<Waker>("a1");
      GameObject* b = GameObject::Create("a2", &a->transform());
      b->AddComponent<Waker>("a2");
      gLog.push_back("built A");
    });
    SceneRegistry::Register("B", [](const Scene&) { GameObject::Create("b")->AddComponent<Waker>("spawn"); });
    // Makes an object before it throws, so a failed load has something to throw away.
    SceneRegistry::Register("Broken", [](const Scene&) {
      GameObject::Create("half")->AddComponent<Waker>("half");
      throw std::runtime_error("bad data");
    });
    scenes().sceneLoaded.Add([](const Scene& s, LoadSceneMode) { gLog.push_back("loaded " + s.name); });
    scenes().sceneUnloaded.Add([](const Scene& s) { gLog.push_back("unloaded " + s.name); });
    scenes().activeSceneChanged.Add(
        [](const Scene& from, const Scene& to) { gLog.push_back("active " + from.name + "->" + to.name); });
  }
  SceneManager& scenes() { return engine.scenes(); }
  TestEngine engine;
};
}  // namespace

TEST_F(SceneTest, BuilderRunsFirstThenWakeThenLoadedNotice) {
  auto op = scenes().LoadSceneAsync("A");
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(gLog.empty());
  engine.Step();
  ASSERT_TRUE(op->succeeded());
  // Hooks wait until the builder has returned, then run create and enable for the parent before
  // the child. Nothing was active before, so the name to the left of the arrow is empty.
  EXPECT_EQ(gLog, (std::vector<std::string>{"build A", "built A", "a1.create", "a1.enable", "a2.create",
                                            "a2.enable", "active ->A", "loaded A"}));
  EXPECT_EQ(op->scene().name, "A");
  EXPECT_EQ(scenes().GetActiveScene().name, "A");
}

TEST_F(SceneTest, ObjectsMadeByWakeHooksBelongToTheLoadingScene) {
  // With A already active, B is loading without being the active scene. An object put into the
  // active scene by mistake would land in A and not be found in B.
  engine.scenes().LoadSceneNow("A");
  auto op = scenes().LoadSceneAsync("B");
  engine.Step();
  ASSERT_TRUE(op->succeeded());
  Scene b = scenes().GetSceneByName("B");
  bool found = false;
  for (GameObject* go : b.GetRootGameObjects()) found |= go->name == "child-of-wake";
  EXPECT_TRUE(found);
  // A stays active; B's unload takes its objects with it.
  EXPECT_EQ(scenes().GetActiveScene().name, "A");
  scenes().UnloadSceneAsync("B");
  engine.Step();
  EXPECT_EQ(FindObject("child-of-wake"), nullptr);
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "made.destroy"), gLog.end());
}

TEST_F(SceneTest, UnknownAndFailingScenesReportAndLeaveNothing) {
  auto unknown = scenes().LoadSceneAsync("Nope");
  auto broken = scenes().LoadSceneAsync("Broken");
  // Taken after the requests but before the step, so no builder has run yet and anything left by
  // "half" would raise the count.
  size_t before = Object::LiveCount();
  engine.Step();
  EXPECT_TRUE(unknown->isDone());
  EXPECT_FALSE(unknown->succeeded());
  EXPECT_NE(unknown->error().find("Nope"), std::string::npos);
  EXPECT_FALSE(broken->succeeded());
  EXPECT_NE(broken->error().find("bad data"), std::string::npos);
  EXPECT_EQ(scenes().sceneCount(), 0);
  EXPECT_EQ(FindObject("half"), nullptr);
  EXPECT_LE(Object::LiveCount(), before);
  for (auto& l : gLog) EXPECT_EQ(l.find("half"), std::string::npos) << l;  // never woken, no hooks
  // One error for the unknown name and one for the builder that threw.
  EXPECT_EQ(engine.log().Count(LogLevel::Error), 2u);
}

TEST_F(SceneTest, ConcurrentRequestsCompleteInOrderAndDuplicateNamesUnloadTheFirst) {
  auto a1 = scenes().LoadSceneAsync("A");
  auto a2 = scenes().LoadSceneAsync("A");
  std::vector<int> order;
  a1->OnCompleted([&](AsyncOperation&) { order.push_back(1); });
  a2->OnCompleted([&](AsyncOperation&) { order.push_back(2); });
  engine.Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ASSERT_EQ(scenes().sceneCount(), 2);
  // Both scenes are called "A", so only the handle tells them apart. It is read before the unload
  // to show which one went.
  int first = a1->scene().handle;
  scenes().UnloadSceneAsync("A");
  engine.Step();
  ASSERT_EQ(scenes().sceneCount(), 1);
  EXPECT_NE(scenes().GetSceneAt(0).handle, first);
  // The first was active: the survivor becomes active.
  EXPECT_EQ(scenes().GetActiveScene().handle, a2->scene().handle);
}

TEST_F(SceneTest, ListenerAddedAfterCompletionRunsAtOnce) {
  auto op = scenes().LoadSceneAsync("A");
  engine.Step();
  bool ran = false;
  // The operation is already complete, so the listener runs inside this call and needs no further
  // step.
  op->OnCompleted([&](AsyncOperation& o) { ran = o.succeeded(); });
  EXPECT_TRUE(ran);
}

TEST_F(SceneTest, LoadRequestedDuringLoadedNoticeCompletesNextFrame) {
  std::shared_ptr<AsyncOperation> second;
  scenes().sceneLoaded.Add([&](const Scene& s, LoadSceneMode) {
    // The check on second keeps the request to one, however often A is announced.
    if (s.name == "A" && !second) second = scenes().LoadSceneAsync("B");
  });
  scenes().LoadSceneAsync("A");
  engine.Step();
  ASSERT_TRUE(second);
  // A request made in the middle of a step is not taken up by that step, so a notice that asks for
  // another load cannot prolong the frame.
  EXPECT_FALSE(second->isDone());
  engine.Step();
  EXPECT_TRUE(second->succeeded());
}

TEST_F(SceneTest, PersistentObjectsSurviveUnload) {
  scenes().LoadSceneNow("A");
  GameObject* keep = FindObject("a1");
  ASSERT_NE(keep, nullptr);
  KeepAcrossScenes(keep);
  scenes().UnloadSceneAsync("A");
  engine.Step();
  // Compares the pointer as well, so an object of the same name made anew would not pass.
  EXPECT_EQ(FindObject("a1"), keep);
  EXPECT_EQ(scenes().sceneCount(), 0);
}

TEST_F(SceneTest, BootRunsPhasesInOrderAroundTheFirstScene) {
  std::vector<std::string> phases;
  // The actions are added out of phase order on purpose, so the order seen below comes from the
  // phases and not from registration.
  engine.AddStartupAction(StartupPhase::BeforeFirstScene, [&] { phases.push_back("before"); });
  engine.AddStartupAction(StartupPhase::Earliest, [&] { phases.push_back("earliest"); });
  engine.AddStartupAction(StartupPhase::AfterFirstScene, [&] { phases.push_back("after"); });
  // A throwing action is logged once and does not stop the later phases; Boot still returns true.
  engine.AddStartupAction(StartupPhase::AfterCodeLoad, [&] { throw std::runtime_error("x"); });
  scenes().sceneLoaded.Add([&](const Scene&, LoadSceneMode) { phases.push_back("loaded"); });
  EXPECT_TRUE(engine.Boot("A"));
  EXPECT_EQ(phases, (std::vector<std::string>{"earliest", "before", "loaded", "after"}));
  EXPECT_EQ(engine.log().Count(LogLevel::Exception), 1u);
}
