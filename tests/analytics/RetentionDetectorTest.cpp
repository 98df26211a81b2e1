// The retention detector over launches on a manual UTC clock, each launch a fresh process over
// one data directory, in UTC and in other local time zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "analytics/retention/QelvRetentionDetector.h"
#include "analytics/retention/UtcTimeText.h"
#include "core/QelvLoader.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using analytics::QelvRetentionDetector;
using DayFlags = analytics::QelvRetentionDetector::DayFlags;
using namespace std::chrono;

namespace {
// The save-file keys the detector reads and writes. The tests plant values under them and read
// them back, so they must match the detector's own.
constexpr const char* kInstall = "GameAnalytics_install_time";
constexpr const char* kLast = "GameAnalytics_last_login_time";

// Built from calendar arithmetic alone, so the zone set for the test does not shift it.
engine::UtcTime At(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
  return sys_days(year{y} / month{m} / day{d}) + hours(h) + minutes(min) + seconds(s);
}

// Everything a test wants to know about a launch, copied out because the engine and its stores are
// gone when Launch returns.
struct Outcome {
  std::vector<std::string> events;    // the keys of the custom events dispatched
  std::vector<std::string> warnings;  // the engine's warning log
  std::string failure;                // the check's failure, if it failed
  std::string install, last;          // the stored texts afterwards
};

class RetentionTest : public ::testing::TestWithParam<const char*> {
 protected:
  // TZ belongs to the whole process, so the old value is kept for TearDown. tzset makes the C
  // library take up the new one.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    ::setenv("TZ", GetParam(), 1);
    ::tzset();
  }
  void TearDown() override {
    // A TZ that was not set before is removed again, not set to empty text, so later tests see the
    // environment as it was.
    if (savedTz_) ::setenv("TZ", savedTz_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // One launch at `now`: a fresh process whose check runs as the loader's after-analytics step.
  Outcome Launch(engine::UtcTime now, std::optional<DayFlags> mask = std::nullopt) {
    Outcome out;
    {
      // Lives in the inner block, so it is destroyed before Launch returns and the next launch
      // starts with a new one. What carries over between launches is the data directory.
      engine::TestEngine engine;
      // Set before the stores and the analytics application come up, so nothing in this launch
      // runs on another time.
      engine.clock().Set(now);
      engine::Stores::Open(dir_.Path());
      analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
      analytics::QelvAnalytics::AddOnLogEvent([&out](analytics::QelvGameEvent e) {
        if (e.QelvAnalyticsEventType != analytics::QelvAnalyticsEventType::Custom) return;
        // Inside the lambda a failed ASSERT leaves just the listener; the launch itself goes on.
        ASSERT_EQ(e.EventType, analytics::QelvAnalyticsGameEventType::Undefined);
        for (const auto& [key, value] : *e.EventParams) {
          // Skips the stamps the bus adds. What remains is the retention key, whose name is the
          // whole message: it must have no value.
          if (key == "timeInApp" || key == "timeStamp" || key == "sequenceId") continue;
          EXPECT_FALSE(value.has_value()) << key;
          out.events.push_back(key);
        }
      });
      // Has to come before the check that reads it. Without a mask the launch runs on the
      // detector's default.
      if (mask) QelvRetentionDetector::SetRetentionDayFlags(*mask);
      try {
        QelvRetentionDetector::TryLogRetention();
      } catch (const analytics::RetentionTimeFormatError& e) {
        // Kept as text instead of ending the launch, so the stored times after a failed check can
        // still be read below.
        out.failure = e.what();
      }
      out.warnings = engine.log().Texts(engine::LogLevel::Warning);
      out.install = engine::Stores::Save().GetString(kInstall);
      out.last = engine::Stores::Save().GetString(kLast);
      engine.Shutdown();
    }
    return out;
  }
  // Edits the save file directly, between launches, so the next launch finds the text as if an
  // earlier one had left it.
  void Store(const char* key, const std::string& text) {
    engine::SaveFile save(dir_.Path() / "save.json");
    save.SetString(key, text);
  }
  // Puts a number where the detector expects text.
  void StoreInt(const char* key, int value) {
    engine::SaveFile save(dir_.Path() / "save.json");
    save.SetInt(key, value);
  }
  // Gives the list a type, since a bare braced list cannot be passed to EXPECT_EQ.
  std::vector<std::string> Ev(std::initializer_list<const char*> keys) { return {keys.begin(), keys.end()}; }

  // gtest makes a new fixture for each test, so launches within a test share this directory while
  // tests do not.
  vktest::TempDir dir_;
  std::optional<std::string> savedTz_;
};
}  // namespace

TEST_P(RetentionTest, TheZoneUnderTestIsInForce) {
  // Guards the zone cases: in a zone east of UTC, 23:30 UTC is already the next local day.
  const std::time_t t = system_clock::to_time_t(At(2026, 3, 10, 23, 30));
  std::tm local{}, utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
  // Tokyo is nine hours ahead, so 23:30 on the 10th is 08:30 on the 11th. If the zone did not take
  // effect, the zone runs would merely repeat the UTC one.
  if (std::string(GetParam()) == "Asia/Tokyo") {
    EXPECT_EQ(local.tm_mday, 11);
  } else if (std::string(GetParam()) == "UTC") {
    EXPECT_EQ(local.tm_mday, utc.tm_mday);
  }
}

TEST_P(RetentionTest, FirstLaunchStoresBothTimesAndReportsNothing) {
  Outcome first = Launch(At(2026, 3, 10, 10, 0, 5) + milliseconds(900));
  EXPECT_EQ(first.events, Ev({}));
  EXPECT_EQ(first.failure, "");
  EXPECT_EQ(first.install, "03/10/2026 10:00:05");  // fractions dropped
  EXPECT_EQ(first.last, "03/10/2026 10:00:05");
}

// Two rules meet here: the day count is whole 24-hour spans since the install, and a report needs
// a new UTC date since the last login. Forty minutes are 0 days, but the date has changed, so d0
// is due. In Tokyo both launches fall on the morning of the 11th, so comparing local dates would
// miss it.
TEST_P(RetentionTest, InstalledLateAndRelaunchedAfterUtcMidnightIsDayZero) {
  Launch(At(2026, 3, 10, 23, 30));
  Outcome next = Launch(At(2026, 3, 11, 0, 10));
  EXPECT_EQ(next.events, Ev({"d0_retained"}));
  EXPECT_EQ(next.install, "03/10/2026 23:30:00");
  EXPECT_EQ(next.last, "03/11/2026 00:10:00");
  // A second launch on that UTC day reports nothing.
  EXPECT_EQ(Launch(At(2026, 3, 11, 9, 0)).events, Ev({}));
}

TEST_P(RetentionTest, DaysTwoAndThreeWithTheSecondLaunchOnDayThreeSilent) {
  Launch(At(2026, 3, 1, 10, 0));
  // 26 hours are one whole day, which the default mask does not let through.
  EXPECT_EQ(Launch(At(2026, 3, 2, 12, 0)).events, Ev({}));  // days 1
  Outcome third = Launch(At(2026, 3, 3, 12, 0));
  EXPECT_EQ(third.events, Ev({"d2_retained"}));
  Outcome again = Launch(At(2026, 3, 3, 13, 0));
  EXPECT_EQ(again.events, Ev({}));
  EXPECT_EQ(again.install, "03/01/2026 10:00:00");
  // The silent launch still moves the last login forward, from 12:00 to 13:00.
  EXPECT_EQ(again.last, "03/03/2026 13:00:00");
}

// The mask is neither a single day nor an upper limit. The default lets 0 and 2 through but not 1
// or 3; Day_3 lets 0 to 3 through and stops 4. Relaunching at 9:00 on 2 March is 23 hours, so 0
// days, and at 11:00 it is 25 hours, so 1.
TEST_P(RetentionTest, TheMaskDecidesWhichDayCountsQualify) {
  struct Case {
    engine::UtcTime relaunch;  // after an install on 1 March at 10:00
    DayFlags mask;
    std::vector<std::string> events;
  };
  const DayFlags start = QelvRetentionDetector::kDefaultDayFlags;
  const Case cases[] = {
      {At(2026, 3, 2, 9, 0), start, {"d0_retained"}},  {At(2026, 3, 2, 11, 0), start, {}},
      {At(2026, 3, 3, 11, 0), start, {"d2_retained"}}, {At(2026, 3, 4, 11, 0), start, {}},
      {At(2026, 3, 2, 9, 0), DayFlags::Day_3, {"d0_retained"}},
      {At(2026, 3, 2, 11, 0), DayFlags::Day_3, {"d1_retained"}},
      {At(2026, 3, 3, 11, 0), DayFlags::Day_3, {"d2_retained"}},
      {At(2026, 3, 4, 11, 0), DayFlags::Day_3, {"d3_retained"}},
      {At(2026, 3, 5, 11, 0), DayFlags::Day_3, {}},
      {At(2026, 3, 6, 11, 0), DayFlags::Day_5, {"d5_retained"}},
  };
  for (const Case& c : cases) {
    // Without this the next case would run on the install and login times of the one before.
    std::filesystem::remove_all(dir_.Path() / "save.json");
    Launch(At(2026, 3, 1, 10, 0), c.mask);
    const auto days = duration_cast<hours>(c.relaunch - At(2026, 3, 1, 10, 0)).count();
    // The mask is passed to both launches, as it is a setting of the running process and not part
    // of the save file.
    EXPECT_EQ(Launch(c.relaunch, c.mask).events, c.events) << days << " h, mask " << static_cast<int>(c.mask);
  }
}

TEST_P(RetentionTest, AClockSetBackWarnsAndSavesNothing) {
  Launch(At(2026, 3, 1, 10, 0));
  Launch(At(2026, 3, 2, 12, 0));
  // The first time lies between install and last login, the second before both. Either way both
  // stored times must survive, or one wrong clock would spoil the later day counts.
  for (engine::UtcTime back : {At(2026, 3, 2, 11, 0), At(2026, 2, 28, 9, 0)}) {
    Outcome o = Launch(back);
    EXPECT_EQ(o.events, Ev({}));
    EXPECT_EQ(o.warnings, Ev({"Retention check failed. User went back in time."}));
    EXPECT_EQ(o.failure, "");
    EXPECT_EQ(o.install, "03/01/2026 10:00:00");
    EXPECT_EQ(o.last, "03/02/2026 12:00:00");
  }
  // Once the clock is right again the kept times count.
  EXPECT_EQ(Launch(At(2026, 3, 3, 12, 0)).events, Ev({"d2_retained"}));
}

TEST_P(RetentionTest, ADamagedTimeFailsThatLaunchAndIsResetSoTheNextOneChecks) {
  Launch(At(2026, 3, 1, 10, 0));
  Store(kLast, "yesterday-ish");
  // Twelve hours after the install. The unreadable last login is replaced by this launch's time,
  // and the check ends there without an event.
  Outcome damaged = Launch(At(2026, 3, 1, 22, 0));
  EXPECT_NE(damaged.failure.find("GameAnalytics_last_login_time is not a date and time"), std::string::npos)
      << damaged.failure;
  EXPECT_EQ(damaged.events, Ev({}));
  EXPECT_EQ(damaged.last, "03/01/2026 22:00:00");
  EXPECT_EQ(damaged.install, "03/01/2026 10:00:00");  // the readable time is kept
  // 23 hours after the install is day 0, and the date is later than the repaired login's, so the
  // report is made.
  EXPECT_EQ(Launch(At(2026, 3, 2, 9, 0)).events, Ev({"d0_retained"}));

  // A damaged install time counts from the launch that finds it.
  Store(kInstall, "13/45/2026 99:00:00");
  Outcome install = Launch(At(2026, 3, 3, 9, 0));
  EXPECT_NE(install.failure.find("GameAnalytics_install_time"), std::string::npos) << install.failure;
  EXPECT_EQ(install.install, "03/03/2026 09:00:00");
  // The failed launch repairs just the damaged entry; the last login stays at the previous launch.
  EXPECT_EQ(install.last, "03/02/2026 09:00:00");
  // Exactly 48 hours after the repaired install time, which counts as two full days.
  EXPECT_EQ(Launch(At(2026, 3, 5, 9, 0)).events, Ev({"d2_retained"}));
}

// Unlike damaged text, a number under these keys raises no failure: both read as missing, and the
// launch is treated as the first one.
TEST_P(RetentionTest, AValueStoredWithAnotherTypeReadsAsAbsent) {
  StoreInt(kInstall, 20260301);
  StoreInt(kLast, 7);
  Outcome o = Launch(At(2026, 3, 1, 10, 0));
  EXPECT_EQ(o.failure, "");
  EXPECT_EQ(o.events, Ev({}));
  EXPECT_EQ(o.install, "03/01/2026 10:00:00");
  EXPECT_EQ(o.last, "03/01/2026 10:00:00");
}

// This date parses, but it stands for "no install time" and not for an install some two thousand
// years ago. The launch therefore starts the count afresh, and 23 hours later day 0 is reported.
TEST_P(RetentionTest, TheSmallestDateAsInstallReportsNothingAndBecomesNow) {
  Launch(At(2026, 3, 1, 10, 0));
  Store(kInstall, "01/01/0001 00:00:00");
  Outcome o = Launch(At(2026, 3, 3, 10, 0));
  EXPECT_EQ(o.events, Ev({}));
  EXPECT_EQ(o.failure, "");
  EXPECT_EQ(o.install, "03/03/2026 10:00:00");
  EXPECT_EQ(Launch(At(2026, 3, 4, 9, 0)).events, Ev({"d0_retained"}));
}

INSTANTIATE_TEST_SUITE_P(Zones, RetentionTest, ::testing::Values("UTC", "Asia/Tokyo", "America/Los_Angeles"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names in gtest may not contain a slash, so Asia/Tokyo becomes
                           // Asia_Tokyo.
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

// Registering adds one function to each of the two lists and runs no check by itself. The mask in
// force without any setting has the value 2.
TEST(RetentionRegistrationTest, JoinsTheFirstPriorityAndAfterAnalyticsLists) {
  engine::TestEngine engine;
  QelvRetentionDetector::RegisterAtEarliestPhase();
  EXPECT_EQ(core::QelvLoader::SystemsInitializeFuncListFirstPriority().Size(), 1u);
  EXPECT_EQ(core::QelvLoader::AfterAnalyticsInitializeFuncList().Size(), 1u);
  EXPECT_EQ(QelvRetentionDetector::RetentionDayFlags(), static_cast<DayFlags>(2));
  EXPECT_EQ(QelvRetentionDetector::RetainedKey(12), "d12_retained");
}

TEST(UtcTimeTextTest, WritesAndReadsTheOneFormOnly) {
  const auto t = At(2026, 12, 20, 13, 5, 9);
  // The clock's time is finer than a second, so it is floored to the whole seconds the text form
  // can hold.
  EXPECT_EQ(analytics::FormatUtcTime(floor<seconds>(t)), "12/20/2026 13:05:09");
  EXPECT_EQ(analytics::ParseUtcTime("12/20/2026 13:05:09"), floor<seconds>(t));
  // 2028 is a leap year, so 29 February is valid here and refused for 2026 below.
  EXPECT_EQ(analytics::ParseUtcTime("02/29/2028 23:59:59"), floor<seconds>(At(2028, 2, 29, 23, 59, 59)));
  EXPECT_EQ(analytics::ParseUtcTime("01/01/0001 00:00:00"), sys_days(year{1} / January / 1));
  // Each text breaks the form in its own way: missing zero padding, a month, hour or minute out of
  // range, a trailing space, dashes for slashes, year 0, or a letter O in place of a zero. All
  // must give no value instead of a nearby date.
  for (const char* bad : {"", "garbage", "2/3/2026 1:00:00", "13/01/2026 00:00:00", "02/29/2026 00:00:00",
                          "12/20/2026 24:00:00", "12/20/2026 13:60:00", "12/20/2026 13:05:09 ", "12-20-2026 13:05:09",
                          "12/20/0000 13:05:09", "12/2O/2026 13:05:09"})
    EXPECT_EQ(analytics::ParseUtcTime(bad), std::nullopt) << bad;
}
