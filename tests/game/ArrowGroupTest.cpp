/*
 * Steps an arrow through one and a half seconds and checks that its scale swings between 1 and 1.2
 * until it is destroyed.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEngine.h"
#include "engine/tween/Tweens.h"
#include "game/view/ArrowGroup.h"

using namespace game;

TEST(ArrowGroupTest, PulsesBackAndForthUntilDestroyed) {
  engine::TestEngine engine;
  auto* arrow = engine::GameObject::Create("arrow");
  arrow->AddComponent<ArrowGroup>();
  engine.Step(0.0);  // first frame: the pulse starts
  EXPECT_TRUE(engine::Tweens::IsTweening(arrow));
  // Starts above any scale expected, so the first one after the peak replaces it.
  float biggest = 1, smallestAfterPeak = 2;
  bool peaked = false;
  for (int i = 0; i < 90; ++i) {  // 1.5 s: out, back, out again
    engine.Step(1.0 / 60);
    const float s = arrow->transform().localScale().x;
    biggest = std::max(biggest, s);
    // Without this mark, the scale of 1 at the start would pass for the way back.
    if (s > 1.19f) peaked = true;
    if (peaked) smallestAfterPeak = std::min(smallestAfterPeak, s);
  }
  EXPECT_NEAR(biggest, 1.2f, 1e-3);
  EXPECT_NEAR(smallestAfterPeak, 1.0f, 0.01);
  EXPECT_TRUE(engine::Tweens::IsTweening(arrow));
  engine::Destroy(arrow);
  engine.Step();
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}
