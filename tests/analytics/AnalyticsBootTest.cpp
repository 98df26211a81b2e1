// The adapter and the retention detector as the boot runs them: registered in the earliest
// start-up phase, started in the loader's analytics state, over two launches of one data
// directory on a manual UTC clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "AppAnalyticsTestSupport.h"
#include "analytics/ProviderRegistration.h"
#include "analytics/retention/QelvRetentionDetector.h"
#include "tests/support/CoreTestHarness.h"

using namespace std::chrono;
using CallList = std::vector<std::string>;

namespace {
// Runs the whole boot twice over one temporary data directory and compares what reached the
// analytics service with the retention times kept in the save store. Boot is the single path: it
// installs a recording service, sets the launch's clock, runs the launch to its end and copies the
// results into a BootRun. Only the data directory links two launches, since Boot makes a new
// service for each call. The tests therefore have to boot the earlier time first.
engine::UtcTime At(int y, unsigned m, unsigned d, int h, int min) {
  return sys_days(year{y} / month{m} / day{d}) + hours(h) + minutes(min);
}

struct BootRun {
  CallList calls;
  std::string apiKey;
  std::string install, last;
  bool finished = false;
};

BootRun Boot(const std::filesystem::path& data, engine::UtcTime now, bool appAnalytics = true) {
  auto service = std::make_shared<sdk::StandInAppAnalyticsService>();
  // Installed before the launch exists, because the adapter asks for its client during the boot.
  sdk::ScopedAppAnalyticsFactory factory([service] { return service; });
  vktest::LaunchOptions options;
  options.settings["appAnalyticsEnabled"] = appAnalytics;
  options.registrants = [](engine::Engine& engine) { analytics::RegisterProviders(engine); };
  BootRun run;
  {
    vktest::Launch launch(data, options);
    // Set before Boot, so the start-up code already reads the test's time.
    launch.engine.clock().Set(now);
    run.finished = launch.Boot() && launch.RunToFinish();
    for (const auto& call : service->Calls()) {
      run.calls.push_back(vktest::DescribeCall(call));
      if (call.config) run.apiKey = call.config->apiKey;
    }
    // Read inside the block, while the launch and its stores are still alive.
    run.install = engine::Stores::Save().GetString(analytics::QelvRetentionDetector::kInstallTimeKey);
    run.last = engine::Stores::Save().GetString(analytics::QelvRetentionDetector::kLastLoginTimeKey);
  }
  return run;
}
}  // namespace

TEST(AnalyticsBootTest, TwoLaunchesReachTheServiceInOrderAndTheSecondReportsDayZero) {
  vktest::TempDir dir;
  const auto data = dir.Path() / "data";
  BootRun first = Boot(data, At(2026, 5, 4, 23, 30));
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.calls, (CallList{"activate", "send", "resume", "send"}));  // install, then start
  EXPECT_EQ(first.apiKey, "test-analytics-key");  // the deployment's key
  EXPECT_EQ(first.install, "05/04/2026 23:30:00");
  EXPECT_EQ(first.last, "05/04/2026 23:30:00");

  // Forty minutes later but on the next calendar date: the custom event still carries value 0, the
  // install time stays and the last login moves on.
  BootRun second = Boot(data, At(2026, 5, 5, 0, 10));
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.calls,
            (CallList{"activate", "resume", "send",
                      "custom{level_name:s= level_count:i=1 level_diff:s=easy level_loop:i=1 level_random:i=0 "
                      "level_type:s=normal game_mode:s=classic value:f=0 level_number:i=1}"}));
  EXPECT_EQ(second.install, "05/04/2026 23:30:00");
  EXPECT_EQ(second.last, "05/05/2026 00:10:00");
}

TEST(AnalyticsBootTest, WithTheServiceSwitchedOffNothingReachesItAndRetentionStillKeepsTime) {
  vktest::TempDir dir;
  const auto data = dir.Path() / "data";
  BootRun first = Boot(data, At(2026, 5, 4, 23, 30), false);
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.calls, CallList{});
  BootRun second = Boot(data, At(2026, 5, 5, 0, 10), false);
  EXPECT_EQ(second.calls, CallList{});
  // The last login moved although no service call was made, so retention does not depend on the
  // adapter.
  EXPECT_EQ(second.last, "05/05/2026 00:10:00");
}
