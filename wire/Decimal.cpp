#include "wire/Decimal.h"

#include <algorithm>
#include <cstdlib>

namespace wire {

namespace {

constexpr Decimal::Mantissa kMaxMantissa = (static_cast<Decimal::Mantissa>(1) << 96) - 1;
constexpr size_t kMaxDigits = 29;  // 2^96 - 1 has 29 digits

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops the last `count` digits of a digit string, rounding half to even.
void DropDigits(std::string& digits, size_t count) {
  if (count == 0) return;
  // More digits dropped than there are means a value below a tenth of the last kept place, which
  // rounds to zero.
  if (count > digits.size()) {
    digits = "0";
    return;
  }
  std::string dropped = digits.substr(digits.size() - count);
  digits.resize(digits.size() - count);
  if (digits.empty()) digits = "0";
  bool above = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
  // An exact half goes to the even neighbour: dropping one digit turns 125 into 12 and 135 into
  // 14.
  bool half = dropped[0] == '5' && !above;
  bool lastOdd = (digits.back() - '0') % 2 == 1;
  if (!(above || (half && lastOdd))) return;
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached only when every kept digit was 9 and the carry ran off the front: 999 less one digit
  // becomes 100.
  digits.insert(digits.begin(), '1');
}

std::string MantissaDigits(Decimal::Mantissa m) {
  if (m < 0) m = -m;
  std::string s;
  do {
    s.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

std::optional<Decimal> Decimal::FromParts(Mantissa mantissa, int scale) {
  if (scale < 0 || scale > kMaxScale || mantissa > kMaxMantissa || mantissa < -kMaxMantissa) return std::nullopt;
  return Decimal(mantissa, scale);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // JSON grammar: no leading zeros, no bare point, digits on both sides of it.
  size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::string_view intPart = text.substr(intStart, i - intStart);
  if (intPart.empty() || (intPart.size() > 1 && intPart[0] == '0')) return std::nullopt;
  std::string_view fracPart;
  if (i < text.size() && text[i] == '.') {
    size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fracPart = text.substr(fracStart, i - fracStart);
    if (fracPart.empty()) return std::nullopt;
  }
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    size_t expStart = i;
    while (i < text.size() && IsDigit(text[i])) {
      // Stops growing once it reaches 100000, so it stays at or below 999999 and cannot overflow;
      // the remaining digits are still read past.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == expStart) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  std::string digits = std::string(intPart) + std::string(fracPart);
  long long scale = static_cast<long long>(fracPart.size()) - exponent;
  size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) {
    // Zero has no significant digit to scale, so its exponent cannot make it fail. The sign is
    // lost, but 0.00 keeps scale 2.
    return Decimal(0, static_cast<int>(std::clamp<long long>(scale, 0, kMaxScale)));
  }
  digits.erase(0, firstNonZero);
  if (scale < 0) {
    // A negative scale means zeros to append: 12e3 becomes 12000 with scale 0. The length is
    // tested first, so a huge exponent does not build a huge string.
    if (digits.size() + static_cast<size_t>(-scale) > kMaxDigits) return std::nullopt;
    digits.append(static_cast<size_t>(-scale), '0');
    scale = 0;
  }
  if (scale > kMaxScale) {
    DropDigits(digits, static_cast<size_t>(scale - kMaxScale));
    scale = kMaxScale;
  }
  // Too many digits for 96 bits: give up fraction digits while there are any.
  for (;;) {
    if (digits.size() <= kMaxDigits) {
      Mantissa m = 0;
      for (char c : digits) m = m * 10 + (c - '0');
      if (m <= kMaxMantissa) return Decimal(negative ? -m : m, static_cast<int>(scale));
    }
    // With no fraction digits left, the whole part alone is too big, and it is refused rather than
    // rounded.
    if (scale == 0) return std::nullopt;
    DropDigits(digits, 1);
    --scale;
  }
}

bool Decimal::IsWhole() const {
  Mantissa m = mantissa_;
  // Each of the scale_ lowest digits must be zero: 1200 with scale 2 is whole, 1250 is not.
  for (int s = 0; s < scale_; ++s) {
    if (m % 10 != 0) return false;
    m /= 10;
  }
  return true;
}

std::string Decimal::ToString() const {
  std::string digits = MantissaDigits(mantissa_);
  if (scale_ > 0) {
    // Pads so that a digit stands before the point: 5 with scale 2 becomes 005, then 0.05.
    if (digits.size() <= static_cast<size_t>(scale_)) digits.insert(0, static_cast<size_t>(scale_) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale_), 1, '.');
  }
  return mantissa_ < 0 ? "-" + digits : digits;
}

std::string Decimal::ToJson() const { return scale_ == 0 ? ToString() + ".0" : ToString(); }

double Decimal::ToDouble() const { return std::strtod(ToString().c_str(), nullptr); }

int Decimal::Compare(const Decimal& a, const Decimal& b) {
  if ((a.mantissa_ < 0) != (b.mantissa_ < 0)) {
    if (a.mantissa_ == 0 && b.mantissa_ == 0) return 0;
    return a.mantissa_ < 0 ? -1 : 1;
  }
  // Bring both to the larger scale; a mantissa that would pass 2^96 is larger in magnitude
  // than anything the other can hold, so the comparison ends there.
  Mantissa x = a.mantissa_, y = b.mantissa_;
  int sx = a.scale_, sy = b.scale_;
  bool swapped = false;
  // Puts the smaller scale in x, the only side that gets multiplied; the result is negated at the
  // end to make up for the swap.
  if (sx > sy) {
    std::swap(x, y);
    std::swap(sx, sy);
    swapped = true;
  }
  int result = 0;
  bool decided = false;
  for (int s = sx; s < sy; ++s) {
    // Tested before each multiplication, so x never grows past ten times kMaxMantissa. For 1.5 and
    // 1.50, x goes from 15 to 150 and the two compare equal.
    if (x > kMaxMantissa || x < -kMaxMantissa) {
      result = x > 0 ? 1 : -1;
      decided = true;
      break;
    }
    x *= 10;
  }
  if (!decided) result = x < y ? -1 : (x > y ? 1 : 0);
  return swapped ? -result : result;
}

}  // namespace wire
