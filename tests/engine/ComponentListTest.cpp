/*
 * Adds seven components to one object, removes two and adds another, checking that the rest keep
 * the order in which they were added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {
struct Numbered : Component {
  explicit Numbered(int n) : number(n) {}
  int number;
};

std::vector<int> Numbers(const GameObject& go) {
  std::vector<int> out;
  // Reads the numbers in list order and skips components of other types.
  for (const auto& c : go.components())
    if (auto* n = dynamic_cast<Numbered*>(c.get())) out.push_back(n->number);
  return out;
}
}  // namespace

TEST(ComponentList, KeepsOrderPastTheInlineRoomAndThroughRemovals) {
  TestEngine engine;
  GameObject* go = GameObject::Create("Many");
  std::vector<Numbered*> made;
  for (int i = 0; i < 7; ++i) made.push_back(go->AddComponent<Numbered>(i));
  EXPECT_EQ(Numbers(*go), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(go->components().size(), 7u);
  // The saved pointers must still be valid here, although the list has grown since the first ones
  // were taken.
  DestroyImmediate(made[1]);
  DestroyImmediate(made[5]);
  EXPECT_EQ(Numbers(*go), (std::vector<int>{0, 2, 3, 4, 6}));
  EXPECT_EQ(go->GetComponent<Numbered>()->number, 0);
  // A new component goes to the end, not into a gap left by a removal.
  go->AddComponent<Numbered>(9);
  EXPECT_EQ(Numbers(*go), (std::vector<int>{0, 2, 3, 4, 6, 9}));
  DestroyImmediate(go);
  engine.Shutdown();
}
