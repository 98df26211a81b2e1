// The UI tree as JSON: one node per element under each root canvas, nested as the hierarchy
// is, with the flags, kinds, text, fill and a control's interactable switch.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/FileIo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiDump.h"

using nlohmann::json;

namespace {
// Searches depth first by the full path, parents before their children, and gives nullptr when no
// node matches. The pointer leads into the tree that was passed in, so that tree must outlive it.
// Operator [] on a const json adds no missing key, so every node visited must carry a path and a
// children array.
const json* Node(const json& node, const std::string& path) {
  if (node["path"] == path) return &node;
  for (const json& c : node["children"])
    if (const json* f = Node(c, path)) return f;
  return nullptr;
}
}  // namespace

// Builds Main with Panel (Label and Start inside) and an inactive Hidden, then compares the dump
// node by node. Label has a text and no control, Start an image and a button, so the optional keys
// are checked both present and absent.
TEST(UiDumpTest, ListsEveryElementNestedWithItsFlagsKindsTextFillAndInteractable) {
  engine::TestEngine engine;
  engine::Canvas* canvas = engine::Ui::CreateCanvas("Main");
  engine::GameObject* panel = engine::Ui::CreateElement("Panel", &canvas->transform());
  engine::GameObject* label = engine::Ui::CreateElement("Label", &panel->transform());
  label->AddComponent<engine::Text>()->text = "Hello";
  engine::GameObject* start = engine::Ui::CreateElement("Start", &panel->transform());
  start->AddComponent<engine::Image>()->SetFillAmount(0.25f);
  auto* button = start->AddComponent<engine::Button>();
  engine::GameObject* hidden = engine::Ui::CreateElement("Hidden", &canvas->transform());
  hidden->SetActive(false);

  json tree = engine::UiDump::Tree();
  // The size is asserted first, because the next line indexes the array and must not run on an
  // empty one.
  ASSERT_EQ(tree["canvases"].size(), 1u);
  const json& root = tree["canvases"][0];
  EXPECT_EQ(root["name"], "Main");
  // Hidden counts as a child although it is inactive, and the children come in the order they were
  // created.
  ASSERT_EQ(root["children"].size(), 2u);
  EXPECT_EQ(root["children"][0]["name"], "Panel");
  EXPECT_EQ(root["children"][1]["name"], "Hidden");
  ASSERT_EQ(root["children"][0]["children"].size(), 2u);

  const json* labelNode = Node(root, "Main/Panel/Label");
  ASSERT_NE(labelNode, nullptr);
  EXPECT_EQ((*labelNode)["text"], "Hello");
  EXPECT_EQ((*labelNode)["kinds"], json({"Text"}));
  EXPECT_FALSE(labelNode->contains("interactable"));  // not a control
  EXPECT_FALSE(labelNode->contains("fill"));          // not an image

  const json* startNode = Node(root, "Main/Panel/Start");
  ASSERT_NE(startNode, nullptr);
  // The whole array is compared, so an extra kind or another order would fail.
  EXPECT_EQ((*startNode)["kinds"], json({"Image", "Button"}));
  EXPECT_FLOAT_EQ((*startNode)["fill"].get<float>(), 0.25f);
  EXPECT_TRUE((*startNode)["interactable"].get<bool>());
  EXPECT_FALSE(startNode->contains("text"));

  const json* hiddenNode = Node(root, "Main/Hidden");
  ASSERT_NE(hiddenNode, nullptr);
  EXPECT_FALSE((*hiddenNode)["active"].get<bool>());
  // Hidden is off by its own switch, so both flags are false. Start further down shows the other
  // case, where just the second flag drops.
  EXPECT_FALSE((*hiddenNode)["activeInHierarchy"].get<bool>());

  // A change shows in the next dump; an inactive parent shows in its children's flags.
  button->SetInteractable(false);
  panel->SetActive(false);
  // The first tree holds values, not links to the elements, so the changes need a second dump.
  json again = engine::UiDump::Tree();
  const json* startAgain = Node(again["canvases"][0], "Main/Panel/Start");
  ASSERT_NE(startAgain, nullptr);
  EXPECT_FALSE((*startAgain)["interactable"].get<bool>());
  EXPECT_TRUE((*startAgain)["active"].get<bool>());
  EXPECT_FALSE((*startAgain)["activeInHierarchy"].get<bool>());
}

// Writes a small tree, reads it back, then tries a path that cannot be opened.
TEST(UiDumpTest, WritesTheTreeToAFileOrSaysWhyNot) {
  engine::TestEngine engine;
  engine::Canvas* canvas = engine::Ui::CreateCanvas("Main");
  engine::Ui::CreateElement("Panel", &canvas->transform());
  vktest::TempDir dir;

  std::string error;
  ASSERT_TRUE(engine::UiDump::Write(dir / "ui.json", error)) << error;
  auto file = engine::ReadWholeFile(dir / "ui.json");
  ASSERT_TRUE(file.Ok()) << file.error;
  // Parsing before comparing leaves out spacing and key order. Nothing changes between the write
  // and the second dump, so the two must be equal.
  EXPECT_EQ(json::parse(file.data), engine::UiDump::Tree());

  // The test creates no folder named missing, so the write has to return false and put the full
  // path into the message.
  EXPECT_FALSE(engine::UiDump::Write(dir / "missing" / "ui.json", error));
  EXPECT_EQ(error, "cannot write " + (dir / "missing" / "ui.json").string());
}
