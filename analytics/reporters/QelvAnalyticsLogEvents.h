// Debug and error messages as analytics events, dispatched fire-and-forget.
#pragma once
#include <cstdint>
#include <string>

namespace analytics {

class QelvAnalyticsLogEvents {
 public:
  // The severity of an error report.
  enum class EventType : std::int32_t { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5 };

  QelvAnalyticsLogEvents() = default;
  static void DebugEvent(const std::string& message);
  // "errorType" holds the severity itself.
  static void ErrorEvent(EventType type, const std::string& message);
};

}  // namespace analytics
