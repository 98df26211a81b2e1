/*
 * Packs a UTC moment's ticks and a two-bit marker into one integer written as decimal text, and
 * reads it back only when both the text and the marker fit.
 */
#include "network/screens/RatingTimestamp.h"

#include <charconv>
#include <cstdint>

namespace network::RatingTimestamp {

namespace {
constexpr std::uint64_t kFlag = std::uint64_t{1} << 63;
constexpr std::uint64_t kFlagMask = std::uint64_t{3} << 62;
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
}  // namespace

std::string Format(wire::UtcDateTime moment) {
  // With bit 63 set the signed value is negative: 0 ticks give -9223372036854775808.
  const std::uint64_t bits = kFlag | (static_cast<std::uint64_t>(moment.Ticks()) & kTicksMask);
  return std::to_string(static_cast<std::int64_t>(bits));
}

std::optional<wire::UtcDateTime> Parse(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so ptr short of the end means trailing
  // text.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  const auto bits = static_cast<std::uint64_t>(value);
  if ((bits & kFlagMask) != kFlag) return std::nullopt;
  return wire::UtcDateTime::FromTicks(static_cast<std::int64_t>(bits & kTicksMask));
}

}  // namespace network::RatingTimestamp
