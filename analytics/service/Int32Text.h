// Level numbers travel as text and reach the app-analytics service as 32-bit integers. A text
// converts as the platform's integer parse does: blanks around it, an optional leading sign, then
// decimal digits, within the 32-bit range ("+3" is 3, "-3" is -3, " 7 " is 7; "abc", "", "3.0"
// and "2147483648" do not convert).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace analytics {

std::optional<std::int32_t> TryParseInt32(std::string_view text);
// As TryParseInt32, but a text that does not convert is a std::invalid_argument naming it.
std::int32_t ParseInt32(std::string_view text);

}  // namespace analytics
