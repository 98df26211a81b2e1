// Day-N retention: at each launch, right after analytics has started, compares the UTC time with
// the first launch's and the previous launch's, and on the first launch of a new UTC calendar day
// whose whole-day distance from the install passes the day mask, dispatches a custom event whose
// one key names the day count ("d2_retained"). Its two times live in the save file as text.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/Clock.h"

namespace analytics {

// A stored retention time that is not a date and time; it has been reset to now and saved.
class RetentionTimeFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QelvRetentionDetector {
 public:
  // Day numbers, not single bits: a mask built of them is tested bit by bit, so they overlap.
  enum class DayFlags : std::int32_t { Day_3 = 3, Day_5 = 5, Day_7 = 7, Day_10 = 10, Day_15 = 15, Day_20 = 20 };

  static constexpr const char* warn_time_travel = "Retention check failed. User went back in time.";
  static constexpr const char* key_event = "d{0}_retained";
  static constexpr const char* kInstallTimeKey = "GameAnalytics_install_time";
  static constexpr const char* kLastLoginTimeKey = "GameAnalytics_last_login_time";
  static constexpr DayFlags kDefaultDayFlags = static_cast<DayFlags>(2);

  // The earliest start-up phase's hook: LoadLocal joins the loader's first-priority list and
  // TryLogRetention its after-analytics list.
  static void RegisterAtEarliestPhase();

  static void LoadLocal();
  static void SaveLocal();
  // The stored text; an empty one first becomes now and is saved.
  static std::string GetLastLoginTime();
  static std::string GetInstallTime();
  static void ClearLastLoginTime();
  static void ClearInstallTime();

  // The check of one launch. Throws RetentionTimeFormatError when a stored time does not read
  // as a date and time, after resetting each such time to now and saving, so the next launch
  // checks again from there.
  static void TryLogRetention();

  // "d{days}_retained".
  static std::string RetainedKey(std::int32_t days);

  static DayFlags RetentionDayFlags();
  static void SetRetentionDayFlags(DayFlags mask);
  static const std::string& LastLoginTimeText();
  static const std::string& InstallTimeText();

  bool autoLogRetentionEvent = true;  // not read
};

}  // namespace analytics
