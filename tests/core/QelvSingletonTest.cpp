/*
 * Exercises a singleton component base through a small test service: creation on demand, the
 * shared root, counting, quitting and waiting. Instance finds or creates the object, while
 * HasInstance only reports, so the order in which tests ask matters. Enabling, destroying and
 * quitting change static state shared by all components of the type. A table of scripted steps
 * checks that state, with a fresh engine for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/QelvRootForSingletons.h"
#include "core/QelvSingleton.h"
#include "tests/support/TestEngine.h"

namespace vktest {
// Lives in a named namespace because the tests compare the type name, vktest::TestService, in
// object names and in a warning. It records how often the hook ran and what the object was called
// at that moment.
struct TestService : core::QelvSingleton<TestService> {
  std::string nameAtInstantiated;
  int instantiated = 0;
  void Instantiated() override {
    // The override calls the base hook first, so the base's own part is not lost.
    QelvSingleton::Instantiated();
    ++instantiated;
    nameAtInstantiated = gameObject()->name;
  }
};
}  // namespace vktest

using vktest::TestService;

namespace {
class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneRegistry::Register("S", [](const engine::Scene&) {});
    engine.scenes().LoadSceneNow("S");
  }
  TestService* AddInScene(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<TestService>();
  }
  engine::TestEngine engine;
};
}  // namespace

TEST_F(SingletonTest, InstanceCreatesOneInTheActiveSceneNotUnderTheRoot) {
  TestService* s = TestService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject()->name, "[QElv] vktest::TestService");
  EXPECT_EQ(s->nameAtInstantiated, "vktest::TestService");  // called before the final name
  EXPECT_EQ(s->instantiated, 1);
  EXPECT_EQ(s->transform().parent(), nullptr);
  EXPECT_EQ(s->gameObject()->scene()->name, "S");
  EXPECT_EQ(TestService::Instance(), s);
  // Asks for the root, but the live instance is neither moved nor doubled.
  TestService::InstantiateSingleton(true);  // a live instance: nothing new
  EXPECT_EQ(engine::FindAllComponents<TestService>().size(), 1u);
}

TEST_F(SingletonTest, InstantiateUnderTheRootSurvivesSceneChanges) {
  TestService::InstantiateSingleton(true);
  TestService* s = TestService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->transform().parent(), core::QelvRootForSingletons::Instance());
  EXPECT_TRUE(s->gameObject()->scene()->persistent);
  // A Ref can still be asked whether its target lives after the scene is gone, which a plain
  // pointer cannot.
  engine::Ref<TestService> ref(s);
  engine.scenes().UnloadSceneAsync("S");
  engine.Step();
  EXPECT_TRUE(ref.Alive());
}

TEST_F(SingletonTest, RootIsCreatedOnce) {
  // Asking must not create the root; the next line does that.
  EXPECT_FALSE(core::QelvRootForSingletons::HasInstance());
  core::QelvRootForSingletons::Initialize();
  engine::Transform* root = core::QelvRootForSingletons::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->gameObject().name, "[QElv] Singletons");
  core::QelvRootForSingletons::Initialize();
  EXPECT_EQ(core::QelvRootForSingletons::Instance(), root);
  EXPECT_TRUE(core::QelvRootForSingletons::HasInstance());
  EXPECT_EQ(engine::FindObject("[QElv] Singletons"), &root->gameObject());
}

// Scripted lifecycles of two components a and b of one singleton type.
// Each case is a run of its own: a fresh engine starts with no instance, count or quitting.
TEST(SingletonLifecycleTest, Cases) {
  enum Op { CreateA, CreateB, DisableA, EnableA, DestroyA, DestroyB, Quit };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    char instance;  // 'a', 'b' or '-' for none, as HasInstance sees it
    int count;
    bool quitting;
    char afterInstance;  // what Instance() then returns: 'a', 'b', 'n' (a new one) or '-'
  };
  // Each enabling adds one to the count and each destruction takes one off; disabling changes
  // nothing. So create a, disable, enable, create b, destroy b runs 1, 1, 2, 3, 2. Destroying
  // either component clears the stored instance, even when the other one held it, and Instance
  // then finds the survivor. When the count falls to 0 the type counts as quitting, and Instance
  // returns null until a component is enabled again. The quit hook has the same effect while the
  // count stays at 1.
  const Case cases[] = {
      {"first to wake wins", {CreateA, CreateB}, 'a', 2, false, 'a'},
      {"destroying the second clears", {CreateA, CreateB, DestroyB}, '-', 1, false, 'a'},
      {"destroying the first clears", {CreateA, CreateB, DestroyA}, '-', 1, false, 'b'},
      {"enabled twice destroyed once", {CreateA, DisableA, EnableA, CreateB, DestroyB}, '-', 2, false, 'a'},
      {"last destroyed quits", {CreateA, DestroyA}, '-', 0, true, '-'},
      {"quitting ends on enable", {CreateA, DestroyA, CreateB}, 'b', 1, false, 'b'},
      {"quit hook", {CreateA, Quit}, '-', 1, true, '-'},
      {"disabled is still the instance", {CreateA, DisableA}, 'a', 1, false, 'a'},
  };
  for (const Case& c : cases) {
    engine::TestEngine engine;
    engine::SceneRegistry::Register("S", [](const engine::Scene&) {});
    engine.scenes().LoadSceneNow("S");
    auto AddInScene = [](const std::string& name) {
      return engine::GameObject::Create(name)->AddComponent<TestService>();
    };
    engine::Ref<TestService> a, b;
    for (Op op : c.ops) {
      switch (op) {
        case CreateA: a = AddInScene("a"); break;
        case CreateB: b = AddInScene("b"); break;
        case DisableA: a->SetEnabled(false); break;
        case EnableA: a->SetEnabled(true); break;
        case DestroyA: engine::DestroyImmediate(a->gameObject()); break;
        case DestroyB: engine::DestroyImmediate(b->gameObject()); break;
        case Quit: a->OnQuit(); break;
      }
    }
    // The letter n would mean that Instance made a new object, which no case here expects.
    auto which = [&](TestService* s) { return !s ? '-' : s == a.Get() ? 'a' : s == b.Get() ? 'b' : 'n'; };
    bool has = TestService::HasInstance();
    // Instance is called only when there is one, since otherwise it would find or create one and
    // spoil the checks below. Adding true to 'a' gives 'b'.
    EXPECT_EQ(has ? 'a' + (TestService::Instance() == b.Get()) : '-', c.instance) << c.name;
    EXPECT_EQ(TestService::InstanceCount(), c.count) << c.name;
    EXPECT_EQ(TestService::ApplicationIsQuitting(), c.quitting) << c.name;
    // Cleared so that a warning found below can only come from the Instance call that follows.
    engine.log().Clear();
    EXPECT_EQ(which(TestService::Instance()), c.afterInstance) << c.name;
    EXPECT_EQ(engine.log().Contains(engine::LogLevel::Warning, "Приложение закрывается!vktest::TestService"), c.quitting)
        << c.name;
    for (auto* s : engine::FindAllComponents<TestService>(true)) engine::DestroyImmediate(s->gameObject());
  }
}

TEST_F(SingletonTest, WaitInstanceTestsEveryTenFrames) {
  bool done = false;
  // The flag is passed as a parameter because a coroutine keeps its parameters, while captures
  // would vanish with the temporary lambda.
  auto wait = [](bool& d) -> engine::Task<> {
    co_await TestService::WaitInstance();
    d = true;
  }(done);
  engine.StepFrames(3);
  EXPECT_FALSE(done);
  TestService::InstantiateSingleton(false);
  // The instance exists from frame 3, but the wait looks only every tenth frame: 3 + 6 = 9 is too
  // early, and one more frame ends it.
  engine.StepFrames(6);
  EXPECT_FALSE(done);
  engine.StepFrames(1);
  EXPECT_TRUE(done);
  bool at_once = false;
  [](bool& d) -> engine::Task<> {
    co_await TestService::WaitInstance();
    d = true;
  }(at_once).Forget();
  // With a live instance the wait does not suspend, so the flag is set without a step.
  EXPECT_TRUE(at_once);
}
