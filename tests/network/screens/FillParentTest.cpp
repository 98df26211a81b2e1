// fillParent moves its object under the element it names on its first frame and fills it.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "network/screens/fillParent.h"
#include "tests/support/TestEngine.h"

TEST(FillParent, OnItsFirstFrameItMovesUnderItsParentAndFillsIt) {
  engine::TestEngine run;
  engine::Canvas* canvas = engine::Ui::CreateCanvas("Canvas");
  // Target and panel differ in anchor, offset and size, so the matching rectangles at the end
  // cannot come from their starting layout.
  engine::GameObject* target = engine::Ui::CreateAnchored("Target", &canvas->transform(), {0.5f, 0.5f}, {120, -40}, {400, 300});
  engine::GameObject* panel = engine::Ui::CreateAnchored("Panel", &canvas->transform(), {0, 0}, {10, 10}, {50, 50});
  auto* fill = panel->AddComponent<network::fillParent>();
  // The parent is set after the component was added. That is early enough because the move waits
  // for the first frame.
  fill->parentToSet = target;
  EXPECT_EQ(panel->transform().parent(), &canvas->transform());  // nothing before its first frame
  run.Step();
  EXPECT_EQ(panel->transform().parent(), &target->transform());
  auto& rect = engine::RectTransform::Require(*panel);
  // Anchors from 0 to 1 with a zero size delta stretch the panel over its parent, so it takes on
  // the target's 400 by 300. The centre comparison below also catches a leftover offset, which
  // these three values would not show.
  EXPECT_EQ(rect.anchorMin(), (engine::Vec2{0, 0}));
  EXPECT_EQ(rect.anchorMax(), (engine::Vec2{1, 1}));
  EXPECT_EQ(rect.sizeDelta(), (engine::Vec2{0, 0}));
  // The layout is brought up to date before the screen rectangles are read, since the panel has
  // just changed parent and anchors.
  engine::Ui::UpdateCanvases();
  const auto mine = rect.ScreenRect(), theirs = engine::RectTransform::Require(*target).ScreenRect();
  EXPECT_NEAR(mine.width, theirs.width, 0.01f);
  EXPECT_NEAR(mine.height, theirs.height, 0.01f);
  EXPECT_NEAR(mine.center().x, theirs.center().x, 0.01f);
  EXPECT_NEAR(mine.center().y, theirs.center().y, 0.01f);

  // Without a parent to set it stays where it is.
  engine::GameObject* loose = engine::Ui::CreateElement("Loose", &canvas->transform());
  loose->AddComponent<network::fillParent>();
  run.Step();
  EXPECT_EQ(loose->transform().parent(), &canvas->transform());
}
