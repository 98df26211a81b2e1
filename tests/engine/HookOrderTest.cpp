// The per-frame hook lists run in hierarchy order, whatever order the components were enabled in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
// The hook calls in the order they ran, shared by all components of these tests. It outlives a
// single test, so it has to be cleared before the frame whose calls are to be compared.
std::vector<std::string> gRuns;

// Logs its tag on update and the tag with an apostrophe on late update. UpdatesOfOneFrame tells
// the two apart by the last character, so a tag must not be empty or end in an apostrophe itself.
struct Tick : Component {
  std::string tag;
  explicit Tick(std::string t) : tag(std::move(t)) {}
  void OnUpdate() override { gRuns.push_back(tag); }
  void OnLateUpdate() override { gRuns.push_back(tag + "'"); }
};

struct Starter : Component {
  std::string tag;
  explicit Starter(std::string t) : tag(std::move(t)) {}
  void OnStart() override { gRuns.push_back(tag); }
};

// Joins the whole log with single spaces, late updates included; the separator is left out while
// the result is still empty, so there is no leading space.
std::string Joined() {
  std::string out;
  for (const auto& s : gRuns) out += (out.empty() ? "" : " ") + s;
  return out;
}

// Runs one frame and returns its update calls (late updates left out) in order.
std::string UpdatesOfOneFrame(TestEngine& engine) {
  gRuns.clear();
  engine.Step();
  std::string out;
  for (const auto& s : gRuns)
    if (s.back() != '\'') out += (out.empty() ? "" : " ") + s;
  return out;
}

using Objects = std::map<std::string, GameObject*>;
}  // namespace

// Each case builds its objects, runs a frame so that the lists exist in their old order, makes one
// change, and then compares two frames.
TEST(HookOrder, ListsFollowTheHierarchyAfterEveryKindOfChange) {
  struct Case {
    const char* name;
    std::function<void(TestEngine&, Objects&)> build;  // after the siblings A, B exist
    std::function<void(Objects&)> change;
    const char* expected;
  };
  auto noBuild = [](TestEngine&, Objects&) {};
  auto parentWithTwoChildren = [](TestEngine&, Objects& o) {
    // Enabled children first, the second child before the first.
    o["P"] = GameObject::Create("P");
    o["C1"] = GameObject::Create("C1", &o["P"]->transform());
    o["C2"] = GameObject::Create("C2", &o["P"]->transform());
    // Creation fixes the sibling order C1, C2, while the components join in the order C2, C1, P. A
    // list kept in joining order would therefore give a different result from the expected P C1
    // C2.
    o["C2"]->AddComponent<Tick>("C2");
    o["C1"]->AddComponent<Tick>("C1");
    o["P"]->AddComponent<Tick>("P");
  };
  const Case cases[] = {
      {"nothing changes", noBuild, [](Objects&) {}, "A B"},
      {"A's object deactivated and reactivated", noBuild,
       [](Objects& o) {
         // Going inactive and active again makes A's component join anew, after B; it still has to
         // run before B.
         o["A"]->SetActive(false);
         o["A"]->SetActive(true);
       },
       "A B"},
      {"A's component disabled and enabled", noBuild,
       [](Objects& o) {
         o["A"]->GetComponent<Tick>()->SetEnabled(false);
         o["A"]->GetComponent<Tick>()->SetEnabled(true);
       },
       "A B"},
      {"A moved after B", noBuild, [](Objects& o) { o["A"]->transform().SetAsLastSibling(); }, "B A"},
      {"A reparented under B", noBuild, [](Objects& o) { o["A"]->transform().SetParent(&o["B"]->transform()); },
       "B A"},
      {"a parent before its children, children in sibling order", parentWithTwoChildren, [](Objects&) {},
       "A B P C1 C2"},
      {"the second child moved first", parentWithTwoChildren,
       [](Objects& o) { o["C2"]->transform().SetAsFirstSibling(); }, "A B P C2 C1"},
      {"the parent reactivated after its children", parentWithTwoChildren,
       [](Objects& o) {
         o["P"]->SetActive(false);
         o["P"]->SetActive(true);
       },
       "A B P C1 C2"},
      {"an object's components in the order they were added", noBuild,
       [](Objects& o) {
         // B2 joins before A2, yet A2 runs first: the place of the object decides before the order
         // of components within an object does.
         o["B"]->AddComponent<Tick>("B2");
         o["A"]->AddComponent<Tick>("A2");
       },
       "A A2 B B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so the objects of the case before do not show up in the expected
    // string.
    TestEngine engine;
    Objects o;
    o["A"] = GameObject::Create("A");
    o["B"] = GameObject::Create("B");
    // B is enabled before A.
    o["B"]->AddComponent<Tick>("B");
    o["A"]->AddComponent<Tick>("A");
    c.build(engine, o);
    engine.Step();
    c.change(o);
    EXPECT_EQ(UpdatesOfOneFrame(engine), c.expected);
    EXPECT_EQ(UpdatesOfOneFrame(engine), c.expected);  // and it stays so
  }
}

TEST(HookOrder, StartsAndLateUpdatesRunInHierarchyOrderToo) {
  TestEngine engine;
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  b->AddComponent<Starter>("startB");
  a->AddComponent<Starter>("startA");
  b->AddComponent<Tick>("B");
  a->AddComponent<Tick>("A");
  gRuns.clear();
  engine.Step();
  // The hooks run in phases over the whole hierarchy: both starts, then both updates, then both
  // late updates. A's update does not follow directly on A's start.
  EXPECT_EQ(Joined(), "startA startB A B A' B'");
}

TEST(HookOrder, FramesAtRestAndFramesThatOnlyDestroySortNothing) {
  TestEngine engine;
  GameObject* parent = GameObject::Create("parent");
  std::vector<GameObject*> children;
  for (int i = 0; i < 8; ++i) {
    children.push_back(GameObject::Create("child", &parent->transform()));
    children.back()->AddComponent<Tick>(std::to_string(i));
  }
  engine.Step();
  // Taken after the first frame, so the sorting caused by building the list is not counted below.
  const std::uint64_t sorted = engine.hooks().sorts();
  engine.StepFrames(3);
  // Taking out entries leaves the others in their relative order: 0 to 7 without 2 and 5 is 0 1 3
  // 4 6 7, and no sort is needed.
  Destroy(children[2]);
  Destroy(children[5]);
  engine.Step();
  GameObject::Create("idle", &parent->transform());  // no per-frame hook: joins nothing
  EXPECT_EQ(UpdatesOfOneFrame(engine), "0 1 3 4 6 7");
  EXPECT_EQ(engine.hooks().sorts(), sorted);
  // A reorder sorts once, then the order holds again without sorting.
  children[7]->transform().SetAsFirstSibling();
  EXPECT_EQ(UpdatesOfOneFrame(engine), "7 0 1 3 4 6");
  EXPECT_EQ(UpdatesOfOneFrame(engine), "7 0 1 3 4 6");
  EXPECT_EQ(engine.hooks().sorts(), sorted + 2);  // its update and late update lists
}

TEST(HookOrder, AFewJoinsGoInTheirPlacesWithoutSortingTheList) {
  TestEngine engine;
  GameObject* parent = GameObject::Create("parent");
  std::vector<GameObject*> children;
  std::string all;
  for (int i = 0; i < 20; ++i) {
    children.push_back(GameObject::Create("child", &parent->transform()));
    children.back()->AddComponent<Tick>(std::to_string(i));
    all += (i ? " " : "") + std::to_string(i);
  }
  engine.Step();
  const std::uint64_t sorted = engine.hooks().sorts();
  // The first, a middle and the last place of the list. Each of the three leaves and joins again,
  // and must land where it was.
  for (int i : {0, 7, 19}) {
    children[static_cast<size_t>(i)]->SetActive(false);
    children[static_cast<size_t>(i)]->SetActive(true);
  }
  EXPECT_EQ(UpdatesOfOneFrame(engine), all);
  // A child comes right after its parent and before the parent's next sibling, so 4a belongs
  // between 4 and 5 although it joined last.
  GameObject::Create("newest", &children[4]->transform())->AddComponent<Tick>("4a");
  const std::string withNewest = UpdatesOfOneFrame(engine);
  EXPECT_NE(withNewest.find("4 4a 5"), std::string::npos) << withNewest;
  // Unchanged since the first frame: all four joins were placed without a sort of the list.
  EXPECT_EQ(engine.hooks().sorts(), sorted);
}
