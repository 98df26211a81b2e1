// The text form of the retention times: a UTC date and time as MM/dd/yyyy HH:mm:ss (two-digit
// month and day, four-digit year, 24-hour clock), whole seconds. Both directions work on the
// calendar alone, never through the local time zone.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace analytics {

using UtcSeconds = std::chrono::sys_seconds;

// Fractions of a second are dropped.
std::string FormatUtcTime(UtcSeconds time);
// Exactly the form above with a real calendar date and time of day; nothing otherwise.
std::optional<UtcSeconds> ParseUtcTime(std::string_view text);

}  // namespace analytics
