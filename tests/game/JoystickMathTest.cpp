/*
 * Checks the arithmetic of one virtual stick step: a table of single steps, then a long hold that
 * has to settle. The finger's offset from the circle is clamped to a limit and scaled by the
 * sensitivity, and the knob moves towards that target by speed times dt, at most the whole way.
 */
#include <gtest/gtest.h>

#include "game/input/JoystickMath.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;

TEST(JoystickMathTest, Table) {
  struct Case {
    const char* what;
    StickState from;
    Vec3 circle;
    Vec2 finger;
    int limit;
    float sensitivity, speed, dt;
    Vec2 knob;
    Vec3 direction;
  };
  // In the first row the offset (30, 40) times 0.01 gives the target (0.3, 0.4), and 30/60 goes
  // half way to it. In the last row the offset (60, 0, -80) is 100 long and is clamped to 50,
  // which leaves x at 30.
  const std::vector<Case> cases = {
      {"inside the limit, half way", {}, {100, 100, 0}, {130, 140}, 100, 0.01f, 30, 1.0f / 60, {0.15f, 0.2f}, {0.15f, 0.2f, 0}},
      {"beyond the limit: clamped to it", {}, {0, 0, 0}, {300, 400}, 100, 0.01f, 60, 1.0f / 60, {0.6f, 0.8f}, {0.6f, 0.8f, 0}},
      {"speed times dt above 1 jumps", {{5, 5}, {5, 5, 0}}, {0, 0, 0}, {0, 50}, 100, 0.02f, 1000, 0.1f, {0, 1}, {0, 1, 0}},
      {"zero dt stays", {{0.2f, 0}, {0.2f, 0, 0}}, {0, 0, 0}, {0, 50}, 100, 0.02f, 10, 0, {0.2f, 0}, {0.2f, 0, 0}},
      {"finger on the circle pulls back to zero", {{0.4f, 0.4f}, {0.4f, 0.4f, 0}}, {10, 10, 0}, {10, 10}, 50, 1, 15, 1.0f / 60, {0.3f, 0.3f}, {0.3f, 0.3f, 0}},
      {"the circle's depth counts in the offset", {}, {0, 0, 80}, {60, 0}, 50, 1, 60, 1.0f / 60, {30, 0}, {30, 0, 0}},
  };
  for (const auto& c : cases) {
    StickState s = StepStick(c.from, c.circle, c.finger, c.limit, c.sensitivity, c.speed, c.dt);
    EXPECT_NEAR(s.knob.x, c.knob.x, 1e-5) << c.what;
    EXPECT_NEAR(s.knob.y, c.knob.y, 1e-5) << c.what;
    EXPECT_NEAR(s.direction.x, c.direction.x, 1e-5) << c.what;
    EXPECT_NEAR(s.direction.y, c.direction.y, 1e-5) << c.what;
    EXPECT_EQ(s.direction.z, 0) << c.what;
  }
}

TEST(JoystickMathTest, HoldingStillAtTwiceTheLimitSettlesAtLimitTimesSensitivity) {
  StickState s;
  // The offset (160, -120) is 200 long, twice the limit, and points along (0.8, -0.6). Each step
  // covers 8/60 of what remains, so after 600 steps the rest is far below the tolerance.
  for (int i = 0; i < 600; ++i) s = StepStick(s, {200, 300, 0}, {200 + 160, 300 - 120}, 100, 0.012f, 8, 1.0f / 60);
  EXPECT_NEAR(s.direction.Length(), 100 * 0.012f, 1e-4);
  EXPECT_NEAR(s.direction.x / s.direction.Length(), 0.8f, 1e-4);
  EXPECT_NEAR(s.direction.y / s.direction.Length(), -0.6f, 1e-4);
}
