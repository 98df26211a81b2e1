/*
 * Drives the UI components by stepping frames of a chosen length and reads the result back from
 * the image they act on. Each image is created under a canvas that the fixture sets up. The
 * opacity helper needs no frame and is called directly.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "game/utils/ExtensionSprite.h"
#include "game/view/ProgressLoad.h"
#include "game/view/RepeatImage.h"

using namespace game;

namespace {
class ViewTest : public ::testing::Test {
 protected:
  engine::Image* NewImage(const char* name) {
    return engine::Ui::CreateElement(name, &canvas->gameObject()->transform())->AddComponent<engine::Image>();
  }
  engine::TestEngine engine;
  // Declared after the engine, because this initialiser already needs it running.
  engine::Canvas* canvas = engine::Ui::CreateCanvas("Canvas");
};
}  // namespace

TEST_F(ViewTest, ProgressLoadFillsInTwentySecondsAtTheDefaultSpeed) {
  engine::Image* bar = NewImage("bar");
  auto* load = bar->gameObject()->AddComponent<ProgressLoad>();
  load->_progress = bar;
  engine.Step(1.0 / 30);
  EXPECT_NEAR(bar->fillAmount(), 0.05 / 30, 1e-4);  // emptied at the first frame, then one step
  engine.StepFrames(299, 1.0 / 30);                  // 10 s in all
  EXPECT_NEAR(bar->fillAmount(), 0.5, 0.005);
  // 30 s in all at 0.05 per second would come to 1.5.
  engine.StepFrames(600, 1.0 / 30);
  EXPECT_EQ(bar->fillAmount(), 1.0f);  // the image clamps it
  // Without an image both steps do nothing.
  auto* idle = engine::GameObject::Create("idle")->AddComponent<ProgressLoad>();
  engine.StepFrames(3);
  EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Exception, ""));
  (void)idle;
}

TEST_F(ViewTest, RepeatImageScrollsAlongItsAxes) {
  struct Case {
    TypeRepeatMaterial type;
    engine::Vec2 after;
  };
  for (const Case c : {Case{TypeRepeatMaterial::OffsetX, {1, 0}}, Case{TypeRepeatMaterial::OffsetY, {0, 1}},
                       Case{TypeRepeatMaterial::AllAxis, {1, 1}}}) {
    engine::Image* back = NewImage("back");
    auto* repeat = back->gameObject()->AddComponent<RepeatImage>();
    repeat->_backImage = back;
    repeat->_repeatType = c.type;
    repeat->_speedRepeat = 0.5f;
    // 0.5 per second for 2 s gives an offset of 1. One frame adds about 0.008, so the tolerance of
    // 0.02 allows for a frame more or less.
    engine.StepFrames(120, 1.0 / 60);  // 2 s
    EXPECT_NEAR(back->materialOffset.x, c.after.x, 0.02);
    EXPECT_NEAR(back->materialOffset.y, c.after.y, 0.02);
    engine::DestroyImmediate(back->gameObject());
  }
  engine::Image* back = NewImage("bad");
  auto* repeat = back->gameObject()->AddComponent<RepeatImage>();
  repeat->_backImage = back;
  // A value outside the enum must be reported in the log with its number, and the exception must
  // not escape from Step.
  repeat->_repeatType = static_cast<TypeRepeatMaterial>(7);
  engine.Step();
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Exception, "repeat type 7"));
}

TEST_F(ViewTest, ImageOpacityKeepsItsColour) {
  engine::Image* image = NewImage("img");
  image->color = {0.2f, 0.4f, 0.6f, 1};
  // This overload changes the image in place, whereas the colour one returns a new value.
  ExtensionSprite::SetOpacity(*image, 0.3f);
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.3f}));
}
