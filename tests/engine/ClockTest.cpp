/*
 * Tests the replaceable clock and random source that other code reads through static calls. Scoped
 * guards install a manual clock or a scripted random source and restore the previous one on
 * leaving, while the test keeps a shared pointer to steer it. Seeded random numbers are checked by
 * running two generators side by side.
 */
#include <gtest/gtest.h>

#include "engine/Clock.h"

using namespace engine;
using namespace std::chrono_literals;

TEST(Clock, SystemClockAppliesItsOffset) {
  SystemClock plain;
  SystemClock shifted(std::chrono::seconds(3 * 24 * 3600));
  UtcTime before = plain.UtcNow();
  UtcTime now = shifted.UtcNow();
  // The shifted reading lies between two plain ones, so its distance is at least 72 h from the
  // first and at most 72 h from the second, without a tolerance.
  UtcTime after = plain.UtcNow();
  EXPECT_GE(now - before, 72h);
  EXPECT_LE(now - after, 72h);
  EXPECT_EQ(shifted.Offset(), 72h);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  auto clock = std::make_shared<ManualClock>();
  ScopedClock scoped(clock);
  UtcTime start = Clock::UtcNow();
  EXPECT_EQ(Clock::UtcNow(), start);
  clock->Advance(6h);
  EXPECT_EQ(Clock::UtcNow() - start, 6h);
  clock->Set(UtcTime(0s));
  EXPECT_EQ(Clock::UtcNow(), UtcTime(0s));
}

TEST(Clock, ScopedClockRestoresThePrevious) {
  auto before = Clock::Current();
  {
    ScopedClock scoped(std::make_shared<ManualClock>());
    EXPECT_NE(Clock::Current(), before);
  }
  EXPECT_EQ(Clock::Current(), before);
  auto previous = Clock::SetCurrent(nullptr);  // null installs a plain system clock
  EXPECT_NE(dynamic_cast<SystemClock*>(Clock::Current().get()), nullptr);
  // The current clock is global, so it must be put back for later tests.
  Clock::SetCurrent(previous);
}

TEST(Random, SeededDefaultIsDeterministicAndInRange) {
  // Both generators must be drawn from in the same order; one extra draw on either side would put
  // them out of step.
  DefaultRandom a(123), b(123);
  for (int i = 0; i < 1000; ++i) {
    int n = a.Range(-3, 4);
    EXPECT_EQ(n, b.Range(-3, 4));
    EXPECT_GE(n, -3);
    // The integer maximum is excluded, while the float ranges below may reach theirs.
    EXPECT_LT(n, 4);
    float f = a.Range(2.0f, 5.0f);
    EXPECT_EQ(f, b.Range(2.0f, 5.0f));
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 5.0f);
    float v = a.Value();
    EXPECT_EQ(v, b.Value());
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(Random, DegenerateRanges) {
  DefaultRandom r(1);
  EXPECT_EQ(r.Range(5, 5), 5);
  // A reversed integer range yields its first argument, whereas a reversed float range still draws
  // between the two ends.
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  float reversed = r.Range(3.0f, 1.0f);
  EXPECT_GE(reversed, 1.0f);
  EXPECT_LE(reversed, 3.0f);
}

TEST(Random, ScriptedDrawsComeBackInOrder) {
  auto scripted = std::make_shared<ScriptedRandom>();
  ScopedRandom scoped(scripted);
  scripted->QueueInt(2);
  scripted->QueueInt(99);
  scripted->QueueFloat(0.75f);
  scripted->QueueFloat(4.0f);
  EXPECT_EQ(Random::Range(0, 10), 2);
  EXPECT_EQ(Random::Range(0, 10), 9) << "out-of-range draws are clamped into [min, max)";
  EXPECT_EQ(Random::Value(), 0.75f);
  // The queued 4.0 is clamped to 3.0, since a float range includes its maximum.
  EXPECT_EQ(Random::Range(1.0f, 3.0f), 3.0f);
  EXPECT_TRUE(scripted->Empty());
  EXPECT_EQ(Random::Range(4, 8), 4) << "an empty script yields the minimum";
  EXPECT_EQ(Random::Range(1.5f, 3.0f), 1.5f);
  // Draws made after the script ran out count too: four scripted and two defaults.
  EXPECT_EQ(scripted->Draws(), 6);
}
