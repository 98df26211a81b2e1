/*
 * Keeps two UTC times as text in per-run state and in the save file, and at launch decides from
 * them whether to log a retention event. RegisterAtEarliestPhase hooks loading and checking into
 * the loader; the check loads again, fills empty times, parses both, tests calendar day and day
 * mask, then stores now as the last login. SaveLocal writes both times together, so the state has
 * to be loaded before anything saves.
 */
#include "analytics/retention/QelvRetentionDetector.h"

#include <chrono>
#include <memory>

#include "analytics/QelvAnalytics.h"
#include "analytics/retention/UtcTimeText.h"
#include "core/QelvLoader.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"

namespace analytics {

namespace {
struct RetentionStatics {
  QelvRetentionDetector::DayFlags retentionDayFlags = QelvRetentionDetector::kDefaultDayFlags;
  std::string last_login_time;
  std::string install_time;
};
RetentionStatics& S() { return engine::RunState<RetentionStatics>(); }

// Whole seconds are what the text form can hold, so a time just stored and read back equals now.
UtcSeconds Now() { return std::chrono::floor<std::chrono::seconds>(engine::Clock::UtcNow()); }

// The field's text; an empty one first becomes now and is saved.
std::string TextOrReset(std::string& field, UtcSeconds now) {
  if (field.empty()) {
    // The field belongs to the shared state, which SaveLocal reads, so it must be set before the
    // save.
    field = FormatUtcTime(now);
    QelvRetentionDetector::SaveLocal();
  }
  return field;
}
}  // namespace

void QelvRetentionDetector::RegisterAtEarliestPhase() {
  core::QelvLoader::SystemsInitializeFuncListFirstPriority().Add(LoadLocal);
  core::QelvLoader::AfterAnalyticsInitializeFuncList().Add(TryLogRetention);
}

void QelvRetentionDetector::LoadLocal() {
  const engine::SaveFile& save = engine::Stores::Save();
  S().install_time = save.GetString(kInstallTimeKey, "");
  S().last_login_time = save.GetString(kLastLoginTimeKey, "");
}

void QelvRetentionDetector::SaveLocal() {
  engine::SaveFile& save = engine::Stores::Save();
  save.SetString(kInstallTimeKey, S().install_time);
  save.SetString(kLastLoginTimeKey, S().last_login_time);
}

std::string QelvRetentionDetector::GetLastLoginTime() { return TextOrReset(S().last_login_time, Now()); }
std::string QelvRetentionDetector::GetInstallTime() { return TextOrReset(S().install_time, Now()); }

void QelvRetentionDetector::ClearLastLoginTime() {
  // Stores now instead of an empty text, so the next check counts from this moment.
  S().last_login_time = FormatUtcTime(Now());
  SaveLocal();
}

void QelvRetentionDetector::ClearInstallTime() {
  S().install_time = FormatUtcTime(Now());
  SaveLocal();
}

std::string QelvRetentionDetector::RetainedKey(std::int32_t days) { return "d" + std::to_string(days) + "_retained"; }

void QelvRetentionDetector::TryLogRetention() {
  using namespace std::chrono;
  LoadLocal();
  const UtcSeconds now = Now();
  const std::optional<UtcSeconds> lastLogin = ParseUtcTime(TextOrReset(S().last_login_time, now));
  std::optional<UtcSeconds> install = ParseUtcTime(TextOrReset(S().install_time, now));
  if (!lastLogin || !install) {
    // A damaged time would fail every later launch too; from now on it counts from this launch.
    std::string which;
    if (!lastLogin) {
      S().last_login_time = FormatUtcTime(now);
      which = kLastLoginTimeKey;
    }
    if (!install) {
      S().install_time = FormatUtcTime(now);
      which += (which.empty() ? "" : " and ") + std::string(kInstallTimeKey);
    }
    SaveLocal();
    throw RetentionTimeFormatError("Retention check failed: the stored " + which +
                                   " is not a date and time; it has been reset to now");
  }
  // The smallest date stands for no install time: this launch compares with it and so reports
  // nothing, and the install time saved below is now.
  if (*install == sys_days(year{1} / January / 1)) S().install_time = FormatUtcTime(now);
  // Whole 24-hour spans, not calendar days: an install at 23:00 and a launch at 01:00 two dates
  // later give 1.
  const auto dayCount = duration_cast<days>(now - *install).count();
  // Returning before the save keeps the later stored time, so the warning repeats until the clock
  // has caught up.
  if (now < *lastLogin || now < *install) {
    engine::Log::Warning(warn_time_travel);
    return;
  }
  const auto mask = static_cast<std::int64_t>(S().retentionDayFlags);
  // The day count passes when it has no bit outside the mask. With the default 2, counts 0 and 2
  // pass, while 1 and 3 leave the lowest bit set and fail; with 3, counts 0 to 3 pass.
  if (floor<days>(now) > floor<days>(*lastLogin) && (dayCount & ~mask) == 0) {
    QelvGameEvent retained;
    retained.QelvAnalyticsEventType = QelvAnalyticsEventType::Custom;
    retained.EventParams = std::make_shared<EventParams>();
    retained.EventParams->emplace(RetainedKey(static_cast<std::int32_t>(dayCount)), std::any{});
    QelvAnalytics::LogEvent(retained);
  }
  // Moved after the dispatch, so an exception from LogEvent leaves the old login time stored. It
  // also moves when no event was due.
  S().last_login_time = FormatUtcTime(now);
  SaveLocal();
}

QelvRetentionDetector::DayFlags QelvRetentionDetector::RetentionDayFlags() { return S().retentionDayFlags; }
void QelvRetentionDetector::SetRetentionDayFlags(DayFlags mask) { S().retentionDayFlags = mask; }
const std::string& QelvRetentionDetector::LastLoginTimeText() { return S().last_login_time; }
const std::string& QelvRetentionDetector::InstallTimeText() { return S().install_time; }

}  // namespace analytics
