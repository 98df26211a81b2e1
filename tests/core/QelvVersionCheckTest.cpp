/*
 * Tests reading a version text into three numbers and comparing two versions by those numbers.
 * Parsing is lenient and gives 0 for what it cannot read, so the comparisons take texts with
 * suffixes or missing parts.
 */
#include <gtest/gtest.h>

#include "core/QelvVersionCheck.h"

using V = core::QelvVersionCheck;

TEST(QelvVersionCheckTest, Parse) {
  struct Case {
    const char* text;
    V::Version version;
  };
  // Spaces and one sign are accepted, a number too large gives 0, and a fourth part is ignored. A
  // letter right after a digit ends the version, so 1.2p5.9 loses its 9, while the lone x in 1.x.3
  // only makes that part 0.
  const Case cases[] = {
      {"2021.3.5f1", {2021, 3, 5}}, {"1.2", {1, 2, 0}},      {"1.x.3", {1, 0, 3}},       {"", {0, 0, 0}},
      {"1.0.0beta", {1, 0, 0}},     {" 4 . -2 .+7", {4, -2, 7}}, {"1.2.3.4", {1, 2, 3}}, {"7", {7, 0, 0}},
      {"1..3", {1, 0, 3}},          {"99999999999.1", {0, 1, 0}}, {"1.2p5.9", {1, 2, 0}}, {"3.1a", {3, 1, 0}},
      {"A.B.C", {0, 0, 0}},         {"+-1.2", {0, 2, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(V::Parse(c.text), c.version) << c.text;
}

TEST(QelvVersionCheckTest, PartialVersionOutOfRange) {
  EXPECT_EQ(V::PartialVersion("1.2.3", -1), 0);
  EXPECT_EQ(V::PartialVersion("1.2.3", -100), 0);
  EXPECT_EQ(V::PartialVersion("1.2.3", 3), 0);
  EXPECT_EQ(V::MajorVersion("5.6.7"), 5);
  EXPECT_EQ(V::MinorVersion("5.6.7"), 6);
  EXPECT_EQ(V::PatchVersion("5.6.7"), 7);
}

TEST(QelvVersionCheckTest, Compare) {
  struct Case {
    const char *a, *b;
    bool less, lessOrEqual, greater, greaterOrEqual, equal;
  };
  // Parts compare as numbers: 1.2.3 is below 1.10.0 because 2 < 10, though text order would say
  // otherwise.
  const Case cases[] = {
      {"1.2.3", "1.10.0", true, true, false, false, false},
      {"1.2", "1.2.0", false, true, false, true, true},
      {"2.0.0", "2.0.0", false, true, false, true, true},
      {"2.0.1", "2.0.0", false, false, true, true, false},
      {"1.0.0beta", "1.0.0", false, true, false, true, true},
      {"10.0", "9.9.9", false, false, true, true, false},
      {"2021.3.5f1", "2021.3.6", true, true, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(V::LessThan(c.a, c.b), c.less) << c.a << " " << c.b;
    EXPECT_EQ(V::LessThanOrEqual(c.a, c.b), c.lessOrEqual) << c.a << " " << c.b;
    EXPECT_EQ(V::GreaterThan(c.a, c.b), c.greater) << c.a << " " << c.b;
    EXPECT_EQ(V::GreaterThanOrEqual(c.a, c.b), c.greaterOrEqual) << c.a << " " << c.b;
    EXPECT_EQ(V::Equal(c.a, c.b), c.equal) << c.a << " " << c.b;
  }
}
