/*
 * Checks when component hooks run and how object lifetime, hierarchy and transform changes behave
 * from frame to frame. Recording components append "tag.hook" strings to one shared list, and most
 * hook tests compare that whole list, so both the set of calls and their order are fixed. Each
 * test gets its own engine and an emptied list; many clear the list again midway to look at a
 * single frame. Objects are reached by raw pointer while they live, and through Ref once they may
 * have been destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Find.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
std::vector<std::string> gCalls;

struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  void OnCreate() override { gCalls.push_back(tag + ".create"); }
  void OnEnable() override { gCalls.push_back(tag + ".enable"); }
  void OnStart() override { gCalls.push_back(tag + ".start"); }
  void OnUpdate() override { gCalls.push_back(tag + ".update"); }
  void OnLateUpdate() override { gCalls.push_back(tag + ".late"); }
  void OnDisable() override { gCalls.push_back(tag + ".disable"); }
  void OnDestroy() override { gCalls.push_back(tag + ".destroy"); }
};

// Overrides no hook, so its hook mask is 0 and no per-frame pass needs to visit it.
struct Idle : Component {};

struct Thrower : Component {
  void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Adds its Recorder from inside the update pass, once only: later updates find the flag set and
// just log themselves.
struct Spawner : Component {
  bool spawned = false;
  void OnUpdate() override {
    gCalls.push_back("spawner.update");
    if (!spawned) {
      spawned = true;
      gameObject()->AddComponent<Recorder>("late");
    }
  }
};

class ObjectTest : public ::testing::Test {
 protected:
  // The list is global and outlives each test. The engine member is already built when SetUp runs,
  // so anything logged while it was built is dropped too.
  void SetUp() override { gCalls.clear(); }
  TestEngine engine;
};
}  // namespace

TEST_F(ObjectTest, ActiveObjectRunsCreateAndEnableInsideAddComponent) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.create", "a.enable"}));
  // Create and enable were logged before any frame ran; this first step adds start, update and
  // late update, in that order.
  engine.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(ObjectTest, InactiveObjectWaitsForActivationAndNeverActiveRunsNoHooks) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>("a");
  engine.Step();
  EXPECT_TRUE(gCalls.empty());
  go->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.create", "a.enable"}));

  gCalls.clear();
  GameObject* never = GameObject::Create("never");
  never->SetActive(false);
  never->AddComponent<Recorder>("n");
  Destroy(never);
  engine.Step();
  // The active object "a" logs start, update and late in this same step, so the list is not empty.
  // rfind with position 0 matches only at the front, which makes it a prefix test for the tag "n".
  for (auto& c : gCalls) EXPECT_EQ(c.rfind("n.", 0), std::string::npos) << c;
}

TEST_F(ObjectTest, InactiveParentHoldsBackChildren) {
  GameObject* parent = GameObject::Create("p");
  parent->SetActive(false);
  // The child's own active flag is never switched off; the inactive parent alone holds its hooks
  // back.
  GameObject* child = GameObject::Create("c", &parent->transform());
  child->AddComponent<Recorder>("c");
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(gCalls.empty());
  parent->SetActive(true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"c.create", "c.enable"}));
}

TEST_F(ObjectTest, ComponentAddedDuringUpdateStartsNextFrame) {
  GameObject::Create("s")->AddComponent<Spawner>();
  engine.Step();
  // The newcomer misses this frame's start and update passes but is already in the late pass, so
  // OnLateUpdate can run once before OnStart.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"spawner.update", "late.create", "late.enable", "late.late"}));
  gCalls.clear();
  engine.Step();
  // late.start precedes spawner.update: pending starts run before the updates of the frame.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"late.start", "spawner.update", "late.update", "late.late"}));
}

TEST_F(ObjectTest, DestroyIsDeferredToEndOfFrame) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  // Taken while the object lives. After the second step the raw pointer must not be used, and only
  // the Ref can tell.
  Ref<GameObject> ref(go);
  engine.Step();
  gCalls.clear();
  Destroy(go);
  EXPECT_TRUE(ref.Alive());
  EXPECT_TRUE(go->IsBeingDestroyed());
  engine.Step();  // still updates this frame, then goes
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.update", "a.late", "a.disable", "a.destroy"}));
  EXPECT_FALSE(ref.Alive());
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(ObjectTest, DelayedDestroyHonoursGameTime) {
  GameObject* go = GameObject::Create("a");
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  // Two more frames make 31/60 = 0.517 s. Frame 30, where rounding would decide whether 0.5 s is
  // reached, is not tested.
  engine.StepFrames(29);  // 0.483 s
  EXPECT_TRUE(ref.Alive());
  engine.StepFrames(2);
  EXPECT_FALSE(ref.Alive());
}

TEST_F(ObjectTest, StaleRefNeverDanglesAfterSlotReuse) {
  GameObject* a = GameObject::Create("a");
  Ref<GameObject> stale(a);
  // Frees the object at once, not at the end of the frame, so its slot can be taken by the next
  // Create. The old Ref must stay dead even then.
  DestroyImmediate(a);
  GameObject* b = GameObject::Create("b");  // may reuse the slot
  EXPECT_FALSE(stale.Alive());
  EXPECT_TRUE(Ref<GameObject>(b).Alive());
}

TEST_F(ObjectTest, ThrowingHookIsLoggedAndFrameGoesOn) {
  // Made before the recorder, whose update and late update must still run in the frame that
  // throws.
  GameObject::Create("t")->AddComponent<Thrower>();
  GameObject::Create("r")->AddComponent<Recorder>("r");
  engine.Step();
  EXPECT_TRUE(engine.log().Contains(LogLevel::Exception, "boom"));
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "r.update"), gCalls.end());
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "r.late"), gCalls.end());
}

TEST_F(ObjectTest, DisableComponentStopsUpdatesAndReenableResumesWithoutSecondStart) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>("a");
  engine.Step();
  r->SetEnabled(false);
  // Drops the entries up to and including the disable, so the check below covers only the frame
  // spent disabled.
  gCalls.clear();
  engine.Step();
  EXPECT_TRUE(gCalls.empty());
  r->SetEnabled(true);
  engine.Step();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a.enable", "a.update", "a.late"}));
}

TEST_F(ObjectTest, HierarchyOrderOfWakeAndFind) {
  GameObject* root = GameObject::Create("root");
  GameObject* c1 = GameObject::Create("c1", &root->transform());
  GameObject* c2 = GameObject::Create("c2", &root->transform());
  GameObject::Create("g", &c1->transform())->AddComponent<Recorder>("g");
  c2->AddComponent<Recorder>("c2");
  EXPECT_EQ(root->transform().Find("c1/g")->gameObject().name, "g");
  // The search goes depth first: "g", a grandchild under c1, is met before c2, although c2 is
  // nearer to the root. Passing true takes in inactive objects as well.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>()->tag, "g");
  c1->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>()->tag, "c2");
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true)->tag, "g");
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(FindFirstComponent<Recorder>()->tag, "c2");
}

TEST_F(ObjectTest, ReparentKeepsWorldPoseOrLocal) {
  GameObject* a = GameObject::Create("a");
  a->transform().SetPosition({10, 0, 0});
  GameObject* b = GameObject::Create("b");
  b->transform().SetPosition({1, 2, 3});
  b->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(b->transform().position().x, 1, 1e-5f);
  // Keeping the world pose gives local x 1 - 10 = -9. With false the local 1 is kept instead, and
  // world x becomes 10 + 1 = 11.
  EXPECT_NEAR(b->transform().localPosition().x, -9, 1e-5f);
  GameObject* c = GameObject::Create("c");
  c->transform().SetPosition({1, 2, 3});
  c->transform().SetParent(&a->transform(), false);
  EXPECT_NEAR(c->transform().position().x, 11, 1e-5f);
}

TEST_F(ObjectTest, TransformChangeNoticesQueueWatchedObjectsOnce) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  child->transform().Watch(TransformWatch::Render);
  // Empties the queue of whatever the setup caused, so the next take shows only the two moves of
  // the parent.
  Transform::TakeChanged(TransformWatch::Render);
  parent->transform().SetPosition({1, 0, 0});
  parent->transform().SetPosition({2, 0, 0});
  auto changed = Transform::TakeChanged(TransformWatch::Render);
  // Two moves of the parent give one entry, for the watching child; the parent watches nothing and
  // is not listed.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].Get(), child);
  child->transform().ClearQueued(TransformWatch::Render);
  EXPECT_NEAR(child->transform().position().x, 2, 1e-6f);
  EXPECT_TRUE(Transform::TakeChanged(TransformWatch::Physics).empty());
}

TEST_F(ObjectTest, KeepAcrossScenesMovesToPersistentScene) {
  GameObject* go = GameObject::Create("keep");
  KeepAcrossScenes(go);
  EXPECT_TRUE(go->scene()->persistent);
}

TEST_F(ObjectTest, IdleComponentsAreOnNoFrameList) {
  EXPECT_EQ(detail::HookMaskOf<Idle>(), 0);
  // Recorder also overrides create, enable, disable and destroy, yet these add no bits: the mask
  // covers just the per-frame hooks and start.
  EXPECT_EQ(detail::HookMaskOf<Recorder>(), kHookStart | kHookUpdate | kHookLateUpdate);
}
