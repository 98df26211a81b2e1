/*
 * Pins down how Decimal parses, rounds, refuses, compares and prints numbers. The tables feed text
 * to Parse and check either an empty result or the exact text from ToString and ToJson, so the
 * scale is tested along with the value. The comparison test then shows that scale, though kept for
 * printing, plays no part in equality or order.
 */
#include <gtest/gtest.h>

#include "wire/Decimal.h"

using wire::Decimal;

TEST(Decimal, ReadsAndWritesTextExactly) {
  struct Case { const char* in; const char* text; const char* json; };
  // ToString keeps the scale that was read, while ToJson adds ".0" to a number without a fraction.
  // An exponent is folded into the digits, so 25e-1 becomes 2.5, and minus zero loses its sign.
  for (Case c : {Case{"0", "0", "0.0"}, Case{"5", "5", "5.0"}, Case{"-5", "-5", "-5.0"}, Case{"0.0", "0.0", "0.0"},
                 Case{"1.50", "1.50", "1.50"}, Case{"0.5", "0.5", "0.5"}, Case{"-0.01", "-0.01", "-0.01"},
                 Case{"0.10000000000000000001", "0.10000000000000000001", "0.10000000000000000001"},
                 Case{"1e3", "1000", "1000.0"}, Case{"1.5E-3", "0.0015", "0.0015"}, Case{"25e-1", "2.5", "2.5"},
                 Case{"1000000", "1000000", "1000000.0"},
                 Case{"79228162514264337593543950335", "79228162514264337593543950335", "79228162514264337593543950335.0"},
                 Case{"0.0000000000000000000000000001", "0.0000000000000000000000000001", "0.0000000000000000000000000001"},
                 Case{"-0", "0", "0.0"}}) {
    auto d = Decimal::Parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->ToString(), c.text) << c.in;
    EXPECT_EQ(d->ToJson(), c.json) << c.in;
  }
}

TEST(Decimal, RoundsFractionDigitsThatDoNotFitHalfToEven) {
  struct Case { const char* in; const char* text; };
  // At most 28 fraction digits stay. In units of the last place, 1.5 and 2.5 are ties and both go
  // to the even 2, while 2.51 goes to 3. A value as small as 1e-40 becomes zero with 28 places,
  // not a failure.
  for (Case c : {Case{"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
                 Case{"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
                 Case{"0.000000000000000000000000000251", "0.0000000000000000000000000003"},
                 Case{"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
                 Case{"1e-40", "0.0000000000000000000000000000"}}) {
    auto d = Decimal::Parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->ToString(), c.text) << c.in;
  }
}

TEST(Decimal, RefusesWhatIsNotAJsonNumberOrDoesNotFit) {
  // Too many fraction digits are rounded, but an integer part above 2^96 - 1 is refused: the
  // number ending in 336 is one past that limit.
  for (const char* bad : {"", "-", "+1", "01", "1.", ".5", "1e", "1e+", "0x10", " 1", "1 ", "1,5", "NaN", "Infinity",
                          "79228162514264337593543950336", "1e29", "1e100000000000"}) {
    EXPECT_FALSE(Decimal::Parse(bad)) << bad;
  }
}

TEST(Decimal, ComparesByValueWhateverTheScale) {
  auto d = [](const char* t) { return *Decimal::Parse(t); };
  EXPECT_EQ(d("1.0"), d("1"));
  EXPECT_EQ(d("1.50"), d("1.5"));
  EXPECT_EQ(d("0.0"), d("-0"));
  EXPECT_LT(d("0.5"), d("20"));
  EXPECT_LT(d("-1"), d("0.0001"));
  EXPECT_GT(d("79228162514264337593543950335"), d("0.0000000000000000000000000001"));
  // Both have the same digits and differ only in scale, 0 against 1, so comparing digits without
  // aligning the scales would call them equal.
  EXPECT_LT(d("-79228162514264337593543950335"), d("-7922816251426433759354395033.5"));
  EXPECT_GT(d("0.10000000000000000001"), d("0.1"));
  EXPECT_TRUE(d("2.000").IsWhole());
  EXPECT_FALSE(d("2.001").IsWhole());
  EXPECT_DOUBLE_EQ(d("0.5").ToDouble(), 0.5);
  EXPECT_EQ(Decimal::FromInt64(-7).ToJson(), "-7.0");
  EXPECT_FALSE(Decimal::FromParts(1, 29));
  EXPECT_EQ(Decimal::FromParts(15, 1)->ToString(), "1.5");
}
