/*
 * Turns an exact decimal into grouped text in integer arithmetic alone: the mantissa is scaled or
 * rounded to the asked decimals, then split by a power of ten into a whole part and a fraction
 * that are written separately.
 */
#include "network/screens/MoneyFormat.h"

#include <algorithm>

namespace network {

namespace {
using Wide = unsigned __int128;

Wide Pow10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string Digits(Wide v) {
  std::string out;
  // Runs at least once, so zero yields "0" and not an empty string.
  do {
    out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  std::reverse(out.begin(), out.end());
  return out;
}
}  // namespace

// Example: 1234.565 at 2 decimals has mantissa 1234565 and scale 3; the divisor is 10 and the rest
// 5, so 123456 becomes 123457 and the text is "1,234.57".
std::string FormatGrouped(const wire::Decimal& value, int decimals) {
  decimals = std::clamp(decimals, 0, 18);
  const bool negative = value.mantissa() < 0;
  // The mantissa holds at most 96 bits and is scaled up by at most 10^18 here: within 128 bits.
  Wide magnitude = static_cast<Wide>(negative ? -value.mantissa() : value.mantissa());
  const int scale = value.scale();
  if (scale <= decimals) {
    magnitude *= Pow10(decimals - scale);
  } else {
    const Wide divisor = Pow10(scale - decimals);
    const Wide rest = magnitude % divisor;
    magnitude /= divisor;
    if (rest * 2 >= divisor) ++magnitude;  // the midpoint goes away from zero
  }
  const Wide unit = Pow10(decimals);
  const std::string whole = Digits(magnitude / unit);
  std::string out;
  // Tested after rounding, so -0.004 at 2 decimals gives "0.00".
  if (negative && magnitude != 0) out.push_back('-');
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  if (decimals > 0) {
    std::string fraction = Digits(magnitude % unit);
    out.push_back('.');
    // Digits writes no leading zeros: 5 hundredths come back as "5" and need one zero in front to
    // read ".05".
    out.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    out += fraction;
  }
  return out;
}

std::string FormatEstimate(const wire::Decimal& value, int decimals, const std::string& currency) {
  return "\u2248 " + FormatGrouped(value, decimals) + " " + currency;
}

}  // namespace network
