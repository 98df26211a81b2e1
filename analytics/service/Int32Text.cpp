/*
 * Trims blanks, takes one optional sign and gathers decimal digits, refusing a value outside the
 * 32-bit range; ParseInt32 turns a refusal into an exception.
 */
#include "analytics/service/Int32Text.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace analytics {

namespace {
bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<std::int32_t> TryParseInt32(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && Blank(text[begin])) ++begin;
  while (end > begin && Blank(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
  // Catches empty and all-blank texts and a lone sign, which would otherwise come out as 0.
  if (begin == end) return std::nullopt;
  // Gathered as a negative number, whose range reaches one further than the positive one.
  std::int64_t value = 0;
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 - (c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing, however long the text is.
    if (value < kLowest) return std::nullopt;
  }
  if (!negative) {
    // "2147483648" passes the loop as the lowest value and is refused here; with a minus sign it
    // is valid.
    if (-value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(-value);
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t ParseInt32(std::string_view text) {
  if (auto value = TryParseInt32(text)) return *value;
  throw std::invalid_argument("'" + std::string(text) + "' is not a 32-bit integer");
}

}  // namespace analytics
