// The UTC time texts: ISO 8601 as the web API sends it and the retention form. What parses
// prints back to a text that parses to the same time.
#include "analytics/retention/UtcTimeText.h"
#include "fuzz/FuzzSupport.h"
#include "wire/UtcDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::AsText(data, size);
  if (auto time = wire::UtcDateTime::Parse(text)) {
    auto again = wire::UtcDateTime::Parse(time->ToIso8601());
    if (!again || *again != *time) __builtin_trap();
  }
  if (auto time = analytics::ParseUtcTime(text)) {
    auto again = analytics::ParseUtcTime(analytics::FormatUtcTime(*time));
    if (!again || *again != *time) __builtin_trap();
  }
  return 0;
}
