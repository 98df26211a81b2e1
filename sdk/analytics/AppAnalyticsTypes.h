// What the app-analytics service takes: its activation settings, and the flat parameter map of a
// named event, whose values are text, 32-bit integers, 32-bit floats or 64-bit floats and keep
// the order they were given in.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

// Every option starts at the service's own default; a caller changes only what it cares about.
struct AppAnalyticsConfig {
  std::string apiKey;
  std::uint32_t sessionTimeoutSeconds = 10;
  bool logs = false;
  bool statisticsSending = true;
  bool locationTracking = true;
  bool firstActivationAsUpdate = false;
  bool crashReporting = true;
};

using AppAnalyticsValue = std::variant<std::string, std::int32_t, float, double>;
using AppAnalyticsParams = std::vector<std::pair<std::string, AppAnalyticsValue>>;

// "string", "int32", "float" or "double".
const char* AppAnalyticsValueTypeName(const AppAnalyticsValue& value);

}  // namespace sdk
