/*
 * Checks the time rules of the network client at their exact boundaries, one tick to either side.
 * Most tests hold the engine's clock at a fixed UTC time and move it by hand, so that results do
 * not depend on when they run. The same clock drives the age of a cached withdrawal quote, which
 * is stamped when it is made and compared with the current time when asked.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/Clock.h"
#include "network/client/TimeUtils.h"
#include "network/client/WithdrawPriceQuotesCache.h"

using namespace network;
using namespace wire;

namespace {

const UtcDateTime kNow = *UtcDateTime::FromCivil(2025, 6, 1, 12, 0, 0);

// The engine's clock, held at a UTC time for the test's scope.
class TestClock {
 public:
  // The clock is declared before the scope that installs it, because the scope is built from it.
  explicit TestClock(UtcDateTime start)
      : clock_(std::make_shared<engine::ManualClock>(start.ToSystemClock())), scoped_(clock_) {}
  // A tick is 100 ns, so 10,000,000 ticks make a second.
  void AdvanceTicks(std::int64_t ticks) { clock_->Advance(std::chrono::nanoseconds(ticks * 100)); }

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  engine::ScopedClock scoped_;
};

}  // namespace

TEST(TimeUtils, TheClockIsUtcAndInjectable) {
  UtcDateTime before = UtcDateTime::FromSystemClock(std::chrono::system_clock::now());
  UtcDateTime real = TimeUtils::GetCurrentTime();
  EXPECT_GE(real, before);
  {
    TestClock clock(kNow);
    EXPECT_EQ(TimeUtils::GetCurrentTime(), kNow);
    clock.AdvanceTicks(5);
    EXPECT_EQ(TimeUtils::GetCurrentTime().Ticks(), kNow.Ticks() + 5);
  }
  // The held clock went with its block, so the time is the real one again.
  EXPECT_GE(TimeUtils::GetCurrentTime(), real);
  // Conversions to the system clock keep every tick inside its range and clamp outside it.
  EXPECT_EQ(UtcDateTime::FromSystemClock(kNow.ToSystemClock()), kNow);
  EXPECT_EQ(UtcDateTime::FromSystemClock(kNow.PlusTicks(1).ToSystemClock()), kNow.PlusTicks(1));
  // A system clock that counts nanoseconds in 64 bits reaches only from about 1677 to 2262, so
  // both ends of UtcDateTime lie outside it.
  EXPECT_EQ(UtcDateTime().ToSystemClock(), std::chrono::system_clock::time_point::min());
  EXPECT_EQ(UtcDateTime::MaxValue().ToSystemClock(), std::chrono::system_clock::time_point::max());
}

TEST(TimeUtils, MinutesAgoIsStrictlyLater) {
  TestClock clock(kNow);
  struct Case { const char* what; UtcDateTime toCheck; std::int64_t minutes; bool expected; };
  const std::int64_t day = 1440;
  // The time counts as past only when more than the given minutes have gone by, so equality is
  // false. A minute is 600,000,000 ticks: a million years of 525,600 minutes each would already
  // overflow 64 bits if simply multiplied, as would the extreme values in the last two rows.
  for (const Case& c : {Case{"exactly a day ago", kNow.PlusTicks(-day * UtcDateTime::kTicksPerMinute), day, false},
                        Case{"a tick more", kNow.PlusTicks(-day * UtcDateTime::kTicksPerMinute - 1), day, true},
                        Case{"the zero time", UtcDateTime(), day, true},
                        Case{"the zero time, a million years", UtcDateTime(), 525'600'000'000, false},
                        Case{"now, zero minutes", kNow, 0, false},
                        Case{"the future", kNow.PlusTicks(1), 0, false},
                        Case{"huge minutes do not wrap", kNow, std::numeric_limits<std::int64_t>::max(), false},
                        Case{"huge negative minutes", UtcDateTime::MaxValue(), std::numeric_limits<std::int64_t>::min(), true}}) {
    EXPECT_EQ(TimeUtils::isMinutesAgo(c.toCheck, c.minutes), c.expected) << c.what;
  }
}

TEST(TimeUtils, SecondsUntilCutsTheFractionAndClamps) {
  TestClock clock(kNow);
  struct Case { const char* what; UtcDateTime toCheck; int expected; };
  // 19,000,000 ticks are 1.9 s and give 1. Zero still means ahead, by less than a second, while -1
  // stands for now or any past time.
  for (const Case& c : {Case{"1.9 seconds ahead", kNow.PlusTicks(19'000'000), 1},
                        Case{"a tick ahead", kNow.PlusTicks(1), 0},
                        Case{"an hour ahead", kNow.PlusTicks(3600 * UtcDateTime::kTicksPerSecond), 3600},
                        Case{"now", kNow, -1},
                        Case{"the past", kNow.PlusTicks(-1), -1},
                        Case{"the zero time", UtcDateTime(), -1},
                        Case{"the end of time", UtcDateTime::MaxValue(), std::numeric_limits<int>::max()}}) {
    EXPECT_EQ(TimeUtils::secondsUntil(c.toCheck), c.expected) << c.what;
  }
}

TEST(WithdrawPriceQuotesCache, ExpiresFiveMinutesAndATickAfterItWasMade) {
  TestClock clock(kNow);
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
  // At exactly five minutes the quote still holds; the single tick after it makes the difference.
  clock.AdvanceTicks(5 * UtcDateTime::kTicksPerMinute);
  EXPECT_FALSE(cache.IsExpired());
  clock.AdvanceTicks(1);
  EXPECT_TRUE(cache.IsExpired());

  // The reply still carries its prices, but a failed one must leave the cache empty and already
  // expired.
  reply.Succeeded = false;
  WithdrawPriceQuotesCache failed(reply);
  EXPECT_FALSE(failed.HasData);
  EXPECT_EQ(failed.CreditsToETH, Decimal());
  EXPECT_TRUE(failed.IsExpired());
  EXPECT_TRUE(WithdrawPriceQuotesCache().IsExpired());

  WithdrawPriceQuotesCache::instance = cache;
  EXPECT_TRUE(WithdrawPriceQuotesCache::instance->HasData);
  // The instance is static and would otherwise carry this quote into later tests.
  WithdrawPriceQuotesCache::instance.reset();
}
