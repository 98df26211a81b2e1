// The stored form of "rating_timestamp": the decimal text of a signed 64-bit integer whose
// bit 63 is set, bit 62 clear, and whose low 62 bits hold a UTC instant in 100-nanosecond ticks
// since 0001-01-01. The moment is UTC both ways; nothing converts it to or from local time.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "wire/UtcDateTime.h"

namespace network::RatingTimestamp {

std::string Format(wire::UtcDateTime moment);
// Nothing for text that is not exactly that form (other digits, flag bits, or ticks past the
// end of year 9999): such a stamp counts as never written.
std::optional<wire::UtcDateTime> Parse(std::string_view text);

}  // namespace network::RatingTimestamp
