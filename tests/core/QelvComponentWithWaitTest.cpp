/*
 * Checks that a component's enable hook is held back until the core has loaded all systems and the
 * singleton it needs exists, and that the disable hook runs only after an enable hook did. The
 * waiting component writes each hook call into a list owned by the fixture, and the tests compare
 * that list after stepping frames. The core state and the singleton are set separately or
 * together, before or during the wait, to cover both the delayed and the immediate path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QelvComponentWithWait.h"
#include "core/QelvGameCore.h"
#include "core/QelvSingleton.h"
#include "tests/support/TestEngine.h"

namespace vktest {
struct Needed : core::QelvSingleton<Needed> {};

// Both hooks write through the pointer unchecked, so it must be set before the component is first
// enabled.
struct Waiter : core::QelvComponentWithWait<Needed> {
  std::vector<std::string>* calls = nullptr;
  void QelvOnEnable() override { calls->push_back("enable"); }
  void QelvOnDisable() override { calls->push_back("disable"); }
};
}  // namespace vktest

using core::QelvGameCore;
using vktest::Needed;
using vktest::Waiter;

namespace {
class ComponentWithWaitTest : public ::testing::Test {
 protected:
  // The object is inactive while the component is added, so nothing is enabled before the list is
  // attached. Activating it then starts the wait, or runs the hook at once when everything is
  // ready.
  Waiter* Make() {
    auto* go = engine::GameObject::Create("w");
    go->SetActive(false);
    auto* w = go->AddComponent<Waiter>();
    w->calls = &calls;
    go->SetActive(true);
    return w;
  }
  void Ready() {
    QelvGameCore::SetState(QelvGameCore::CoreState::LoadedAllSystems);
    Needed::InstantiateSingleton(false);
  }
  // Declared before the engine and so destroyed after it: a hook that runs during engine teardown
  // still finds its list.
  std::vector<std::string> calls;
  engine::TestEngine engine;
};
}  // namespace

TEST_F(ComponentWithWaitTest, EnableWaitsForTheCoreAndTheSingleton) {
  Waiter* w = Make();
  engine.StepFrames(10);
  EXPECT_TRUE(calls.empty());
  QelvGameCore::SetState(QelvGameCore::CoreState::LoadedAllSystems);
  // The core state alone is not enough; ten more frames pass without a call until the singleton
  // exists too.
  engine.StepFrames(10);
  EXPECT_TRUE(calls.empty());
  Needed::InstantiateSingleton(false);
  engine.StepFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
  EXPECT_TRUE(w->QelvEnabled());
  w->SetEnabled(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable", "disable"}));
}

TEST_F(ComponentWithWaitTest, WhenAllIsReadyEnableRunsAtOnce) {
  Ready();
  // No frame is stepped here, so the hook has to run inside Make itself.
  Make();
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
}

TEST_F(ComponentWithWaitTest, DisableBeforeEnableRanCallsNeither) {
  Waiter* w = Make();
  engine.StepFrames(3);
  w->SetEnabled(false);
  Ready();
  // Both conditions now hold, but the wait began before the disable and must not enable a disabled
  // component.
  engine.StepFrames(10);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(w->ComponentDisabled);
  EXPECT_TRUE(w->IsDisabled());
  // Enabled again: one enable, however many waits were started before.
  w->SetEnabled(true);
  engine.StepFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
}

TEST_F(ComponentWithWaitTest, ReEnablingDuringTheWaitEnablesOnce) {
  Waiter* w = Make();
  engine.Step();
  // With the first activation this makes three enables during one wait. Each could leave a wait
  // behind, yet only one may call the hook.
  w->SetEnabled(false);
  w->SetEnabled(true);
  w->SetEnabled(false);
  w->SetEnabled(true);
  Ready();
  engine.StepFrames(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
}

TEST_F(ComponentWithWaitTest, WaitsEndWhenTheObjectIsDestroyed) {
  Waiter* w = Make();
  engine.Step();
  engine::Destroy(w->gameObject());
  engine.Step();
  EXPECT_EQ(engine.PendingTaskWaits(), 1u);  // the wait that was running when it went
  // Meeting the conditions after the object is gone lets the leftover wait finish, so the pending
  // count drops to 0 without a hook call.
  Ready();
  engine.StepFrames(5);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(engine.PendingTaskWaits(), 0u);
}

TEST_F(ComponentWithWaitTest, NoDisableWorkWithoutTheSingleton) {
  Ready();
  Waiter* w = Make();
  // The enable hook has run by now, so a disable would normally be recorded; with the singleton
  // gone the hook is skipped and the list keeps its one entry.
  engine::DestroyImmediate(Needed::Instance()->gameObject());
  w->SetEnabled(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"}));
}
