#include <gtest/gtest.h>

#include <limits>

#include "network/client/TimeUtils.h"
#include "network/client/WithdrawPriceQuotesCache.h"

using namespace network;

namespace {
const UtcTime kNow = *UtcTime::FromCivil(2025, 6, 1, 12, 0, 0);
}

TEST(TimeUtils, TheClockIsUtcAndInjectable) {
  UtcTime before = UtcTime::FromSystemClock(std::chrono::system_clock::now());
  UtcTime real = TimeUtils::GetCurrentTime();
  EXPECT_GE(real, before);
  {
    ScopedTestClock clock(kNow);
    EXPECT_EQ(TimeUtils::GetCurrentTime(), kNow);
    clock.AdvanceTicks(5);
    EXPECT_EQ(TimeUtils::GetCurrentTime().Ticks(), kNow.Ticks() + 5);
  }
  EXPECT_GE(TimeUtils::GetCurrentTime(), real);
}

TEST(TimeUtils, MinutesAgoIsStrictlyLater) {
  ScopedTestClock clock(kNow);
  struct Case { const char* what; UtcTime toCheck; std::int64_t minutes; bool expected; };
  const std::int64_t day = 1440;
  for (const Case& c : {Case{"exactly a day ago", kNow.PlusTicks(-day * UtcTime::kTicksPerMinute), day, false},
                        Case{"a tick more", kNow.PlusTicks(-day * UtcTime::kTicksPerMinute - 1), day, true},
                        Case{"the zero time", UtcTime(), day, true},
                        Case{"the zero time, a million years", UtcTime(), 525'600'000'000, false},
                        Case{"now, zero minutes", kNow, 0, false},
                        Case{"the future", kNow.PlusTicks(1), 0, false},
                        Case{"huge minutes do not wrap", kNow, std::numeric_limits<std::int64_t>::max(), false},
                        Case{"huge negative minutes", UtcTime::MaxValue(), std::numeric_limits<std::int64_t>::min(), true}}) {
    EXPECT_EQ(TimeUtils::isMinutesAgo(c.toCheck, c.minutes), c.expected) << c.what;
  }
}

TEST(TimeUtils, SecondsUntilCutsTheFractionAndClamps) {
  ScopedTestClock clock(kNow);
  struct Case { const char* what; UtcTime toCheck; int expected; };
  for (const Case& c : {Case{"1.9 seconds ahead", kNow.PlusTicks(19'000'000), 1},
                        Case{"a tick ahead", kNow.PlusTicks(1), 0},
                        Case{"an hour ahead", kNow.PlusTicks(3600 * UtcTime::kTicksPerSecond), 3600},
                        Case{"now", kNow, -1},
                        Case{"the past", kNow.PlusTicks(-1), -1},
                        Case{"the zero time", UtcTime(), -1},
                        Case{"the end of time", UtcTime::MaxValue(), std::numeric_limits<int>::max()}}) {
    EXPECT_EQ(TimeUtils::secondsUntil(c.toCheck), c.expected) << c.what;
  }
}

TEST(WithdrawPriceQuotesCache, ExpiresFiveMinutesAndATickAfterItWasMade) {
  ScopedTestClock clock(kNow);
  WithdrawPriceResponse reply;
  reply.Succeeded = true;
  reply.CreditsToETH = *Decimal::Parse("0.000123");
  reply.CreditsToUSDPaypal = *Decimal::Parse("1.25");
  reply.isPaypalAvailable = true;
  WithdrawPriceQuotesCache cache(reply);
  EXPECT_TRUE(cache.HasData);
  EXPECT_EQ(cache.cacheTimestamp, kNow);
  EXPECT_EQ(cache.CreditsToETH.ToString(), "0.000123");
  EXPECT_EQ(cache.CreditsToUSDPaypal.ToString(), "1.25");
  EXPECT_TRUE(cache.isPaypalAvailable);
  EXPECT_FALSE(cache.isBlockchainAvailable);
  EXPECT_FALSE(cache.IsExpired());
  clock.AdvanceTicks(5 * UtcTime::kTicksPerMinute);
  EXPECT_FALSE(cache.IsExpired());
  clock.AdvanceTicks(1);
  EXPECT_TRUE(cache.IsExpired());

  reply.Succeeded = false;
  WithdrawPriceQuotesCache failed(reply);
  EXPECT_FALSE(failed.HasData);
  EXPECT_EQ(failed.CreditsToETH, Decimal());
  EXPECT_TRUE(failed.IsExpired());
  EXPECT_TRUE(WithdrawPriceQuotesCache().IsExpired());

  WithdrawPriceQuotesCache::instance = cache;
  EXPECT_TRUE(WithdrawPriceQuotesCache::instance->HasData);
  WithdrawPriceQuotesCache::instance.reset();
}
