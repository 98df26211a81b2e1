/*
 * Covers small helpers: adding and searching in maps, a two-key map, a map that is saved as two
 * lists, and canvas group switches. The map tests rely on std::map walking its keys in sorted
 * order, which makes partial results and list contents predictable. Only the canvas test needs an
 * engine, because its groups are components on objects.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ExtensionCanvas.h"
#include "core/YqCollectHelper.h"
#include "core/YqMultiKeyDictionary.h"
#include "core/YqSerializedDictionary.h"
#include "tests/support/TestEngine.h"

using core::YqCollectHelper;

TEST(YqCollectHelperTest, AddRangeVariants) {
  const std::map<std::string, int> add = {{"a", 10}, {"b", 20}, {"c", 30}};
  std::map<std::string, int> plain = {{"x", 1}};
  YqCollectHelper::AddRange(plain, add);
  EXPECT_EQ(plain, (std::map<std::string, int>{{"a", 10}, {"b", 20}, {"c", 30}, {"x", 1}}));

  // A held key fails, and the entries walked before it stay added.
  std::map<std::string, int> clash = {{"b", 2}};
  // The walk goes a, b, c: a is added, b is already held and throws, and c is never reached. There
  // is no rollback.
  EXPECT_THROW(YqCollectHelper::AddRange(clash, add), std::invalid_argument);
  EXPECT_EQ(clash, (std::map<std::string, int>{{"a", 10}, {"b", 2}}));

  std::map<std::string, int> newOnly = {{"b", 2}};
  // This variant keeps the held value, so b stays 2; the override variant below replaces it with
  // 20.
  YqCollectHelper::AddRangeNewOnly(newOnly, add);
  EXPECT_EQ(newOnly, (std::map<std::string, int>{{"a", 10}, {"b", 2}, {"c", 30}}));

  std::map<std::string, int> over = {{"b", 2}};
  YqCollectHelper::AddRangeOverride(over, add);
  EXPECT_EQ(over, add);
}

TEST(YqCollectHelperTest, ContainsKeysAndLoops) {
  const std::map<std::string, int> dic = {{"b", 1}};
  // One key found is enough, despite the plural name; an empty list of keys gives false.
  EXPECT_TRUE(YqCollectHelper::ContainsKeys(dic, std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(YqCollectHelper::ContainsKeys(dic, std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(YqCollectHelper::ContainsKeys(dic, std::vector<std::string>{}));

  std::vector<int> seen;
  YqCollectHelper::ForEach(std::vector<int>{1, 2, 3}, [&](int v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  seen.clear();
  YqCollectHelper::ForEachOrBreak(std::vector<int>{1, 2, 3, 4}, [&](int v) {
    seen.push_back(v);
    // Returning true stops the loop after the current element, so 2 is still seen and 3 is not.
    return v == 2;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  std::vector<std::string> keys;
  YqCollectHelper::ForEach(std::map<std::string, int>{{"k", 1}, {"l", 2}}, [&](const auto& e) { keys.push_back(e.first); });
  EXPECT_EQ(keys, (std::vector<std::string>{"k", "l"}));
}

TEST(YqMultiKeyDictionaryTest, IndexerCreatesAndContainsKeyNever) {
  core::YqMultiKeyDictionary<std::string, int, double> d;
  EXPECT_FALSE(d.ContainsKey("a", 1));
  EXPECT_EQ(d.count("a"), 0u);
  // Indexing with the first key alone creates an empty inner map. The check for both keys must not
  // do that, which the count of 0 above confirms.
  d["a"];
  EXPECT_EQ(d.count("a"), 1u);
  EXPECT_FALSE(d.ContainsKey("a", 1));
  d["a"][1] = 2.5;
  EXPECT_TRUE(d.ContainsKey("a", 1));
  EXPECT_FALSE(d.ContainsKey("a", 2));
}

namespace {
struct NamesToScores : core::YqSerializedDictionary<std::string, int> {};
using Scores = std::map<std::string, int>;
}  // namespace

TEST(YqSerializedDictionaryTest, RoundTripsThroughItsLists) {
  NamesToScores d;
  d["b"] = 2;
  d["a"] = 1;
  // Fills both lists in key order, so a comes first although b was inserted first.
  d.OnBeforeSerialize();
  EXPECT_EQ(d.keyData, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(d.valueData, (std::vector<int>{1, 2}));

  NamesToScores r;
  // Must be gone afterwards: reading the lists back replaces the content and does not add to it.
  r["stale"] = 9;
  r.keyData = {"x", "y", "z"};
  // One value short, so z has no partner and is left out.
  r.valueData = {1, 2};
  r.OnAfterDeserialize();
  EXPECT_EQ(static_cast<Scores&>(r), (Scores{{"x", 1}, {"y", 2}}));

  // For a repeated key the later value wins, so k ends as 2. The third value has no key and is
  // dropped.
  r.keyData = {"k", "k"};
  r.valueData = {1, 2, 3};
  r.OnAfterDeserialize();
  EXPECT_EQ(static_cast<Scores&>(r), (Scores{{"k", 2}}));
}

TEST(ExtensionCanvasTest, SetActiveAndInteractable) {
  engine::TestEngine engine;
  engine::CanvasGroup& a = *engine::GameObject::Create("a")->AddComponent<engine::CanvasGroup>();
  engine::CanvasGroup& b = *engine::GameObject::Create("b")->AddComponent<engine::CanvasGroup>();
  // One call sets alpha, interactable and blocksRaycasts together, so a hidden group cannot catch
  // input.
  core::ExtensionCanvas::SetActive(a, false);
  EXPECT_EQ(a.alpha, 0);
  EXPECT_FALSE(a.interactable);
  EXPECT_FALSE(a.blocksRaycasts);
  core::ExtensionCanvas::SetActive(a, true);
  EXPECT_EQ(a.alpha, 1);
  EXPECT_TRUE(a.interactable);
  EXPECT_TRUE(a.blocksRaycasts);

  std::vector<engine::CanvasGroup*> both = {&a, &b};
  // True only if the list exists, has members, and each of them is present and interactable. A
  // null list, an empty one or a null member gives false.
  EXPECT_TRUE(core::ExtensionCanvas::Interactable(&both));
  b.interactable = false;
  EXPECT_FALSE(core::ExtensionCanvas::Interactable(&both));
  std::vector<engine::CanvasGroup*> empty;
  EXPECT_FALSE(core::ExtensionCanvas::Interactable(&empty));
  EXPECT_FALSE(core::ExtensionCanvas::Interactable(nullptr));
  std::vector<engine::CanvasGroup*> withMissing = {&a, nullptr};
  EXPECT_FALSE(core::ExtensionCanvas::Interactable(&withMissing));
}
