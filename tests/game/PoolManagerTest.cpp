/*
 * Exercises object pools that keep idle instances in one list per object name. GetPool takes the
 * newest idle instance or builds one from the template registered under that name, and SetPool
 * deactivates an instance and lists it again. The lists belong to the running engine, so an engine
 * has to exist and the template be registered before the first take. The last test needs no
 * engine: it runs RecycleFinished, the sweep that hands finished entries back, over plain structs.
 */
#include <gtest/gtest.h>

#include "engine/Find.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "game/services/PoolManager.h"
#include "game/services/RecycleFinished.h"

using namespace game;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {
// An empty component, enough for the typed pool calls to have something to look for.
struct Coin : engine::Component {};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered again for each test, because each test gets its own engine.
    engine::Templates::Register<Coin>("Coin", [](GameObject& root) { root.AddComponent<Coin>(); });
    // Has no Coin on purpose: a typed take from this template has to fail.
    engine::Templates::Register("Spark", [](GameObject&) {});
  }
  // Shares its name with the namespace. Before "::" the compiler ignores variables, so engine::Ref
  // still works inside the tests.
  engine::TestEngine engine;
};
}  // namespace

// The pools are the run's: a fresh engine starts with none, whatever the last run kept idle.
TEST(PoolRunTest, AFreshRunStartsWithNoPools) {
  {
    // The inner scope ends this engine before the next one is created.
    engine::TestEngine run;
    engine::Templates::Register<Coin>("Coin", [](GameObject& root) { root.AddComponent<Coin>(); });
    PoolManager::SetPool(PoolManager::GetPool("Coin", {0, 0, 0}));
    ASSERT_EQ(PoolManager::IdleCount("Coin"), 1);
  }
  engine::TestEngine next;
  // -1 means that no list exists under the name, whereas 0 means a list with nothing idle.
  EXPECT_EQ(PoolManager::IdleCount("Coin"), -1);
}

TEST_F(PoolTest, AMadeInstanceEntersOnlyWhenReturnedAndIsHandedOutNext) {
  GameObject* a = PoolManager::GetPool("Coin", {1, 2, 3});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "Coin");
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  // The first take already creates the list, but the instance in use isn't counted in it.
  EXPECT_EQ(PoolManager::IdleCount("Coin"), 0);
  PoolManager::SetPool(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(PoolManager::IdleCount("Coin"), 1);
  const Quat turn = Quat::Euler(0, 90, 0);
  GameObject* b = PoolManager::GetPool("Coin", {4, 5, 6}, turn);
  // The same object comes back, reactivated and moved to the new position and rotation, so nothing
  // of its last placement remains.
  EXPECT_EQ(b, a);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->transform().position(), Vec3(4, 5, 6));
  EXPECT_NEAR(Quat::Angle(b->transform().rotation(), turn), 0, 1e-3);
}

TEST_F(PoolTest, MostRecentlyReturnedFirst) {
  GameObject* a = PoolManager::GetPool("Coin", {});
  GameObject* b = PoolManager::GetPool("Coin", {});
  PoolManager::SetPool(a);
  // SetPool also accepts a transform and returns the object that owns it.
  PoolManager::SetPool(&b->transform());
  EXPECT_EQ(PoolManager::GetPool("Coin", {}), b);
  EXPECT_EQ(PoolManager::GetPool("Coin", {}), a);
  // The list is empty again, so this take has to build a third instance.
  GameObject* c = PoolManager::GetPool("Coin", {});
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

TEST_F(PoolTest, WithoutAListTheObjectIsDestroyed) {
  GameObject* a = PoolManager::GetPool("Coin", {});
  engine::Ref<GameObject> ref(a);
  // Drops the lists while the object is still in use. Its later return finds no list, and the
  // object is destroyed instead of kept.
  PoolManager::ClearPool();
  PoolManager::SetPool(a);  // returned after a clear
  // The reference is checked after a frame because destruction isn't immediate.
  engine.Step();
  EXPECT_FALSE(ref);
  GameObject* stray = GameObject::Create("NeverPooled");
  engine::Ref<GameObject> strayRef(stray);
  PoolManager::SetPool(stray);
  engine.Step();
  EXPECT_FALSE(strayRef);
}

TEST_F(PoolTest, SameNameSharesAList) {
  GameObject* spark = PoolManager::GetPool("Spark", {});
  GameObject* lookalike = GameObject::Create("Spark");
  PoolManager::SetPool(spark);
  // Lists go by the object's name, not by where it was made, so an object built by hand joins the
  // pool too.
  PoolManager::SetPool(lookalike);
  EXPECT_EQ(PoolManager::GetPoolFirst("Spark", {}, Quat::Identity()), lookalike);
  EXPECT_EQ(PoolManager::GetPoolFirst("Spark", {}, Quat::Identity()), spark);
  // Unlike GetPool, GetPoolFirst never builds: an empty list gives null.
  EXPECT_EQ(PoolManager::GetPoolFirst("Spark", {}, Quat::Identity()), nullptr);
}

TEST_F(PoolTest, DestroyedEntriesAreSkipped) {
  GameObject* a = PoolManager::GetPool("Coin", {});
  GameObject* b = PoolManager::GetPool("Coin", {});
  PoolManager::SetPool(a);
  PoolManager::SetPool(b);
  engine::Destroy(b);  // destroyed while idle; pending until the frame ends
  // The count leaves the object out at once, although its destruction is still pending.
  EXPECT_EQ(PoolManager::IdleCount("Coin"), 1);
  EXPECT_EQ(PoolManager::GetPool("Coin", {}), a);
  PoolManager::SetPool(a);
  // The object is freed while still listed, so the pool must notice that the entry is dead before
  // touching it. The new instance isn't compared with the old pointer, since its memory may be
  // reused.
  engine::DestroyImmediate(a);
  GameObject* fresh = PoolManager::GetPool("Coin", {});
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(PoolTest, PreLaunchMakesIdleInstancesUnderTheContainer) {
  GameObject* container = GameObject::Create("Pool");
  PoolManager::PoolPreLaunch("Coin", 3, &container->transform());
  EXPECT_EQ(PoolManager::IdleCount("Coin"), 3);
  EXPECT_EQ(container->transform().childCount(), 3);
  for (auto* child : container->transform().children()) EXPECT_FALSE(child->gameObject().activeSelf());
  // Pre-launched instances enter the list in the order they are made, so the third child is handed
  // out first.
  GameObject* last = &container->transform().GetChild(2)->gameObject();
  EXPECT_EQ(PoolManager::GetPool("Coin", {}), last);
}

TEST_F(PoolTest, GenericVariantsStoreComponents) {
  // A null container is allowed; the instances then simply have no parent to sit under.
  PoolManager::PoolPreLaunch<Coin>("Coin", 1, nullptr);
  Coin* c = PoolManager::GetPool<Coin>("Coin", {1, 0, 0});
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  PoolManager::SetPool(c);
  EXPECT_EQ(PoolManager::GetPoolFirst<Coin>("Coin", {}, Quat::Identity()), c);
  // An entry stored as an object is found as its component.
  PoolManager::SetPool(c->gameObject());
  // Typed and untyped returns can be mixed under one name, because a typed take looks the
  // component up on a stored object.
  EXPECT_EQ(PoolManager::GetPool<Coin>("Coin", {}), c);
  // A component returned after a clear takes its object with it.
  PoolManager::ClearPool();
  engine::Ref<GameObject> ref(c->gameObject());
  PoolManager::SetPool(c);
  engine.Step();
  EXPECT_FALSE(ref);
}

TEST_F(PoolTest, GenericTakeOfATemplateWithoutTheComponentLeavesNoStray) {
  EXPECT_EQ(PoolManager::GetPool<Coin>("Spark", {}), nullptr);
  // No frame has run since the failed take, so the instance built for it must already be out of
  // reach of a search.
  EXPECT_EQ(engine::FindObject("Spark"), nullptr);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "lacks the pooled component"));
  // A name with no template gives null as well.
  EXPECT_EQ(PoolManager::GetPool("Missing", {}), nullptr);
}

TEST(RecycleFinishedTest, Table) {
  struct Source {
    int id;
    bool finished;
    bool gone;
  };
  struct Case {
    std::vector<Source> active;
    std::vector<int> recycled;
    std::vector<int> kept;
  };
  // Each row lists the sources as id, finished, gone, then the ids expected to be recycled and
  // those expected to stay. Adjacent finished entries matter because removing one while stepping
  // forward can skip its neighbour.
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{{1, false, false}, {2, false, false}}, {}, {1, 2}},
      // Two adjacent finished sources both go in one pass.
      {{{1, true, false}, {2, true, false}, {3, false, false}}, {1, 2}, {3}},
      {{{1, false, false}, {2, true, false}, {3, true, false}}, {2, 3}, {1}},
      {{{1, true, false}, {2, false, false}, {3, true, false}, {4, true, false}}, {1, 3, 4}, {2}},
      // A source that is gone is dropped, not recycled.
      {{{1, false, true}, {2, true, false}}, {2}, {}},
  };
  for (const auto& c : cases) {
    // A copy, since the sweep removes entries from the list it is given and the table is const.
    auto active = c.active;
    std::vector<int> recycled;
    int n = RecycleFinished(
        active, [](const Source& s) { return s.gone; }, [](const Source& s) { return s.finished; },
        [&](const Source& s) { recycled.push_back(s.id); });
    EXPECT_EQ(recycled, c.recycled);
    // The result counts recycled entries only: in the last row two leave the list, but it returns
    // 1.
    EXPECT_EQ(n, static_cast<int>(c.recycled.size()));
    std::vector<int> kept;
    for (const auto& s : active) kept.push_back(s.id);
    EXPECT_EQ(kept, c.kept);
  }
}
