#include "sdk/CurrentSlot.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/push/IPushMessaging.h"
#include "sdk/push/StandInPushMessaging.h"
#include "sdk/surveys/ISurveySdk.h"

namespace {

struct Thing {
  int serial;
};

std::atomic<int> made{0};
std::shared_ptr<Thing> MakeThing() { return std::make_shared<Thing>(Thing{++made}); }

TEST(CurrentSlot, MakesTheDefaultOnceOnFirstUseAndKeepsIt) {
  made = 0;
  sdk::CurrentSlot<Thing> slot{&MakeThing};
  EXPECT_EQ(made, 0);
  auto first = slot.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(slot.Get(), first);
  EXPECT_EQ(made, 1);
}

TEST(CurrentSlot, SwapInstallsAndReturnsWhatWasInstalled) {
  made = 0;
  sdk::CurrentSlot<Thing> slot{&MakeThing};
  auto mine = std::make_shared<Thing>(Thing{100});
  EXPECT_EQ(slot.Swap(mine), nullptr);  // nothing was asked for yet
  EXPECT_EQ(slot.Get(), mine);
  auto other = std::make_shared<Thing>(Thing{200});
  EXPECT_EQ(slot.Swap(other), mine);
  EXPECT_EQ(slot.Get(), other);
  EXPECT_EQ(made, 0);
}

TEST(CurrentSlot, SwappingInNothingInstallsAFreshDefault) {
  made = 0;
  sdk::CurrentSlot<Thing> slot{&MakeThing};
  auto first = slot.Get();
  EXPECT_EQ(slot.Swap(nullptr), first);
  auto fresh = slot.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(made, 2);
}

// Threads that ask for the SDK at once all get the one default; threads that replace it while
// others read never see an empty slot, and every instance put in comes out exactly once.
TEST(CurrentSlot, ManyThreadsShareOneDefaultAndSwapsLoseNothing) {
  made = 0;
  sdk::CurrentSlot<Thing> slot{&MakeThing};
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<Thing>> seen(kThreads);
  {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        while (!go) std::this_thread::yield();
        seen[t] = slot.Get();
      });
    go = true;
    for (auto& th : threads) th.join();
  }
  EXPECT_EQ(made, 1);
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);

  constexpr int kSwaps = 500;
  std::atomic<int> returned{0}, emptyReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSwaps; ++i) {
        if (t % 2 == 0) {
          if (slot.Swap(std::make_shared<Thing>(Thing{-1}))) ++returned;
        } else if (!slot.Get()) {
          ++emptyReads;
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(emptyReads, 0);
  EXPECT_EQ(returned, kThreads / 2 * kSwaps);  // each swap hands back the one it displaced
  EXPECT_EQ(made, 1);
}

// The stand-ins' slots behave alike: a scope's SDK is current inside it, the one before after it.
TEST(CurrentSlot, TheStandInsAreReplacedForAScope) {
  auto before = sdk::PushMessaging::Current();
  auto mine = std::make_shared<sdk::StandInPushMessaging>();
  {
    sdk::ScopedPushMessaging scope(mine);
    EXPECT_EQ(sdk::PushMessaging::Current(), mine);
  }
  EXPECT_EQ(sdk::PushMessaging::Current(), before);
  auto survey = sdk::SurveySdk::Current();
  EXPECT_EQ(sdk::SurveySdk::Current(), survey);
}

}  // namespace
