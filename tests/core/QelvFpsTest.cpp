#include <gtest/gtest.h>

#include "engine/ui/ImmediateUi.h"
#include "core/QelvFps.h"
#include "tests/support/TestEngine.h"

using core::QelvFps;

// Windows of 1 s over frames of a given time: the label shows the last closed window.
TEST(QelvFpsTest, WindowTexts) {
  struct Case {
    std::vector<std::pair<int, double>> frames;  // (count, dt)
    const char* text;
  };
  const Case cases[] = {
      {{}, "AVG:0; MIN:0; MAX:0"},
      // The first window's minimum starts at the last window's maximum, which is 0 at first.
      {{{65, 1.0 / 64}}, "AVG:64; MIN:0; MAX:64"},
      // The second window's minimum starts at the first's maximum, 64.
      {{{64, 1.0 / 64}, {32, 1.0 / 32}}, "AVG:32; MIN:32; MAX:32"},
      {{{64, 1.0 / 64}, {16, 1.0 / 32}, {32, 1.0 / 64}}, "AVG:53; MIN:32; MAX:64"},
      // Frames with no time are ignored: they neither count nor end a window.
      {{{65, 1.0 / 64}, {500, 0.0}}, "AVG:64; MIN:0; MAX:64"},
      // Rates are truncated toward zero: 1 / 0.015 is 66.67.
      {{{68, 0.015}}, "AVG:66; MIN:0; MAX:66"},
  };
  for (const Case& c : cases) {
    QelvFps fps;
    for (auto [count, dt] : c.frames)
      for (int i = 0; i < count; ++i) fps.Tick(dt);
    fps.Tick(0);  // closes a window whose time ran out
    EXPECT_EQ(fps.Text(), c.text);
  }
}

TEST(QelvFpsTest, ARateBelowTheMinimumDoesNotRaiseTheMaximum) {
  QelvFps fps;
  for (int i = 0; i < 64; ++i) fps.Tick(1.0 / 64);  // one full window at 64 fps
  fps.Tick(1.0 / 16);  // closes it; the new minimum starts at 64, so 16 is only the minimum
  EXPECT_EQ(fps._minFramerate, 16);
  EXPECT_EQ(fps._maxFramerate, 0);
  EXPECT_EQ(fps._maxFramerateLast, 64);
}

TEST(QelvFpsTest, DrawsItsLabelInTheImmediatePass) {
  engine::TestEngine engine;
  auto* fps = engine::GameObject::Create("fps")->AddComponent<QelvFps>();
  engine.StepFrames(70, 1.0 / 64);
  auto labels = engine::ImmediateUi::Labels();
  ASSERT_EQ(labels.size(), 1u);
  const engine::ImmediateLabel& label = labels[0];
  EXPECT_EQ(label.text, fps->Text());
  EXPECT_EQ(label.text, "AVG:64; MIN:0; MAX:64");
  EXPECT_EQ(label.fontSize, 20);
  EXPECT_EQ(label.guiRect, (engine::Rect{5, 40, 100, 25}));
}
