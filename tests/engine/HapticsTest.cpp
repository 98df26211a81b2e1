/*
 * Exercises the recording side of Haptics and Vibrator: requests go in through static calls, and
 * the tests read back the recorded calls, the count of played ones and the error log. Because the
 * calls are static, the fixture's TestEngine is what gives each test a state of its own to start
 * from.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/Log.h"
#include "tests/support/TestEngine.h"
#include "engine/haptics/Haptics.h"
#include "engine/haptics/Vibrator.h"

using namespace engine;

namespace {
class HapticsTest : public ::testing::Test {
 protected:
  TestEngine run;  // the devices' state is the run's
  std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped{log};
};
}  // namespace

TEST_F(HapticsTest, TheSwitchDecidesWhetherPresetsPlay) {
  Haptics::Play(HapticPreset::LightImpact);
  Haptics::SetEnabled(false);
  EXPECT_FALSE(Haptics::Enabled());
  Haptics::Play(HapticPreset::LightImpact);
  Haptics::SetEnabled(true);
  Haptics::PlayConstant(2.0f, -1.0f, -3);
  Haptics::PlayEmphasis(0.5f, 0.25f);
  auto calls = Haptics::Calls();
  // A request made while the switch is off is still recorded, with played false. That gives four
  // entries but a played count of 3.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[0].played);
  EXPECT_FALSE(calls[1].played);
  EXPECT_EQ(calls[2].kind, HapticCall::Kind::Constant);
  EXPECT_EQ(calls[2].amplitude, 1);  // clamped into range
  EXPECT_EQ(calls[2].frequency, 0);
  EXPECT_EQ(calls[2].duration, 0);
  EXPECT_EQ(Haptics::PlayedCount(), 3);
  EXPECT_STREQ(HapticPresetName(calls[0].preset), "LightImpact");
}

TEST_F(HapticsTest, TheFailureSwitchMakesRequestsThrow) {
  Haptics::SetFailing(true, "no haptic engine");
  EXPECT_THROW(Haptics::Play(HapticPreset::Success), HapticsError);
  try {
    Haptics::Play(HapticPreset::Success);
  } catch (const HapticsError& e) {
    EXPECT_STREQ(e.what(), "no haptic engine");
  }
  // A request that throws leaves no entry, so the two failed ones above are not in the list.
  EXPECT_TRUE(Haptics::Calls().empty());
  Haptics::SetFailing(false);
  Haptics::Play(HapticPreset::Success);
  EXPECT_EQ(Haptics::PlayedCount(), 1);
}

TEST_F(HapticsTest, CallsFromManyThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 250; ++i) Haptics::Play(HapticPreset::Selection);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Haptics::PlayedCount(), 1000);
}

TEST_F(HapticsTest, VibratorRecordsAcceptedRequestsAndRefusesBadOnes) {
  EXPECT_TRUE(Vibrator::HasVibrator());
  EXPECT_TRUE(Vibrator::Vibrate(30));
  EXPECT_TRUE(Vibrator::Vibrate({0, 100, 50, 100}, 2));
  Vibrator::Cancel();
  struct Bad {
    std::vector<std::int64_t> pattern;
    int repeat;
  };
  // In turn: an empty pattern, a negative time, a repeat index of 2 where the last index is 1, and
  // a repeat index of -2.
  const Bad bad[] = {{{}, -1}, {{0, -5}, -1}, {{0, 10}, 2}, {{0, 10}, -2}};
  for (const Bad& b : bad) EXPECT_FALSE(Vibrator::Vibrate(b.pattern, b.repeat));
  EXPECT_FALSE(Vibrator::Vibrate(0));
  EXPECT_FALSE(Vibrator::Vibrate(-30));
  auto calls = Vibrator::Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, VibratorCall::Kind::OneShot);
  EXPECT_EQ(calls[0].milliseconds, 30);
  EXPECT_EQ(calls[1].pattern, (std::vector<std::int64_t>{0, 100, 50, 100}));
  EXPECT_EQ(calls[1].repeat, 2);
  EXPECT_EQ(calls[2].kind, VibratorCall::Kind::Cancel);
  // One error for each refused request: the four bad patterns, then the durations 0 and -30.
  EXPECT_EQ(log->Count(LogLevel::Error), 6u);
}
