// The vertical scroll view: a drag in the viewport moves the content within its ends and takes
// the press from the row under it; a tap still clicks; content that shrinks comes back.
#include <gtest/gtest.h>

#include "engine/camera/Viewport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Ui.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    canvas_ = Ui::CreateCanvas("Canvas");
    // A viewport of 600 x 800 in the middle of the screen, ten rows of 100 with 20 between
    // (1180 high): 380 do not fit.
    GameObject* viewport = Ui::CreateAnchored("Viewport", &canvas_->transform(), {0.5f, 0.5f}, {0, 0}, {600, 800});
    viewport->AddComponent<Image>();
    viewport->AddComponent<RectMask>();
    GameObject* content = Ui::CreateElement("Content", &viewport->transform());
    RectTransform& rect = RectTransform::Require(*content);
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 20;
    column->childControlWidth = true;
    column->childControlHeight = true;
    column->childForceExpandWidth = true;
    column->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) {
      GameObject* row = Ui::CreateElement("Row", &content->transform());
      row->AddComponent<LayoutElement>()->preferredHeight = 100;
      row->AddComponent<Image>();
      row->AddComponent<Button>()->onClick.AddListener([this, i] { clicked_.push_back(i); });
      rows_.push_back(row);
    }
    scroll_ = viewport->AddComponent<ScrollView>();
    scroll_->content = &rect;
    engine_.StepFrames(2);
  }

  void Drag(Vec2 from, float dy, int steps) {
    InputSystem::Get().Queue(InputEvent::TouchDown(0, from));
    engine_.Step();
    for (int i = 1; i <= steps; ++i) {
      InputSystem::Get().Queue(InputEvent::TouchMove(0, {from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps)}));
      engine_.Step();
    }
    InputSystem::Get().Queue(InputEvent::TouchUp(0, {from.x, from.y + dy}));
    engine_.Step();
  }

  ScopedViewportSize size_{{1080, 1920}};
  TestEngine engine_;
  Canvas* canvas_ = nullptr;
  ScrollView* scroll_ = nullptr;
  std::vector<GameObject*> rows_;
  std::vector<int> clicked_;
};

}  // namespace

TEST_F(ScrollViewTest, ADragMovesTheContentWithinItsEndsAndClicksNoRow) {
  EXPECT_FLOAT_EQ(scroll_->maxOffset(), 380);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0);
  const Vec2 firstRow = RectTransform::Require(*rows_[0]).ScreenCenter();
  // Up by 200 screen pixels (the canvas draws at its reference size here): 200 scrolled.
  Drag(firstRow, 200, 10);
  EXPECT_NEAR(scroll_->offset(), 200, 0.5f);
  EXPECT_TRUE(clicked_.empty());
  // Further than the end: it stops there; back down past the top: it stops at 0.
  Drag(RectTransform::Require(*rows_[4]).ScreenCenter(), 500, 10);
  EXPECT_FLOAT_EQ(scroll_->offset(), 380);
  Drag(RectTransform::Require(*rows_[6]).ScreenCenter(), -900, 10);
  EXPECT_FLOAT_EQ(scroll_->offset(), 0);
  EXPECT_TRUE(clicked_.empty());
}

TEST_F(ScrollViewTest, ATapOrAMoveBelowTheThresholdStillClicksTheRowUnderIt) {
  InputSystem::Get().QueueTap(RectTransform::Require(*rows_[2]).ScreenCenter());
  engine_.Step();
  Drag(RectTransform::Require(*rows_[3]).ScreenCenter(), 6, 3);
  EXPECT_EQ(clicked_, (std::vector<int>{2, 3}));
  EXPECT_FLOAT_EQ(scroll_->offset(), 0);
}

TEST_F(ScrollViewTest, APressOutsideTheViewportScrollsNothingAndShrunkContentComesBack) {
  Drag({540, 200}, 300, 10);  // below the viewport
  EXPECT_FLOAT_EQ(scroll_->offset(), 0);
  scroll_->ScrollTo(1000);
  EXPECT_FLOAT_EQ(scroll_->offset(), 380);
  for (int i = 0; i < 5; ++i) rows_[static_cast<size_t>(i)]->SetActive(false);
  engine_.StepFrames(2);
  EXPECT_FLOAT_EQ(scroll_->maxOffset(), 0);  // 580 high: it all fits
  EXPECT_FLOAT_EQ(scroll_->offset(), 0);
}
