#include "game/utils/ExtensionString.h"

#include <cstdint>

namespace game::ExtensionString {

namespace {

std::int64_t Pow10(int e) {
  std::int64_t p = 1;
  while (e-- > 0) p *= 10;
  return p;
}

// value / 10^scaleDigits with up to `decimals` optional digits ("#" placeholders): the
// quotient is rounded half away from zero on its exact decimal digits, as the invariant
// culture's custom formats do, and a zero integer part or zero decimals are left out.
std::string Scaled(std::int64_t value, int scaleDigits, int decimals, const char* suffix) {
  const bool negative = value < 0;
  const std::int64_t magnitude = negative ? -value : value;
  const std::int64_t divisor = Pow10(scaleDigits - decimals);  // scaleDigits >= decimals here
  std::int64_t q = magnitude / divisor;
  if ((magnitude % divisor) * 2 >= divisor) ++q;
  const std::int64_t unit = Pow10(decimals);
  const std::int64_t whole = q / unit;
  std::int64_t frac = q % unit;
  int fracDigits = decimals;
  while (fracDigits > 0 && frac % 10 == 0) {
    frac /= 10;
    --fracDigits;
  }
  std::string out;
  if (negative && q != 0) out += '-';
  if (whole != 0) out += std::to_string(whole);
  if (fracDigits > 0) {
    std::string digits = std::to_string(frac);
    out += '.';
    out.append(static_cast<size_t>(fracDigits) - digits.size(), '0');
    out += digits;
  }
  return out + suffix;
}

}  // namespace

std::string FormatNumber(int n) {
  const std::int64_t v = n;
  if (v <= 999) return std::to_string(v);
  if (v <= 9999) return Scaled(v - 5, 3, 1, "K");
  if (v <= 99999) return Scaled(v - 50, 3, 1, "K");
  if (v <= 999999) return Scaled(v - 500, 3, 0, "K");
  if (v <= 9999999) return Scaled(v - 5000, 6, 1, "M");
  if (v <= 99999999) return Scaled(v - 50000, 6, 1, "M");
  if (v <= 999999999) return Scaled(v - 500000, 6, 0, "M");
  return Scaled(v - 5000000, 9, 2, "B");
}

}  // namespace game::ExtensionString
