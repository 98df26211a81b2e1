// An exact decimal number: a mantissa of at most 96 bits and a scale of 0 to 28 digits, the
// range the network's records use for money. Text in and out is exact, trailing zeros
// included ("1.50" stays "1.50"); equal values compare equal whatever their scale.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;
  using Mantissa = __int128;

  constexpr Decimal() = default;
  static Decimal FromInt64(std::int64_t value) { return Decimal(value, 0); }
  // Nothing when the mantissa needs more than 96 bits or the scale is outside 0..28.
  static std::optional<Decimal> FromParts(Mantissa mantissa, int scale);
  // JSON number text ("-12.50", "1e-3", "0.10000000000000000001"). Fraction digits beyond
  // what fits are rounded half to even; a value too large for 96 bits gives nothing.
  static std::optional<Decimal> Parse(std::string_view text);

  Mantissa mantissa() const { return mantissa_; }
  int scale() const { return scale_; }
  bool IsZero() const { return mantissa_ == 0; }
  bool IsWhole() const;

  std::string ToString() const;  // "1.50", "5", "-0.01"
  std::string ToJson() const;    // as ToString, with ".0" after a value written without fraction
  double ToDouble() const;       // the nearest double

  friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return Compare(a, b) <=> 0; }

 private:
  constexpr Decimal(Mantissa mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}
  static int Compare(const Decimal& a, const Decimal& b);

  Mantissa mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace wire
