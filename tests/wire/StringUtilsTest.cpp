/*
 * Exercises the input checks for usernames, passwords, e-mail addresses, wallets and verification
 * codes, together with the UTF-16 length they are partly based on. The tables place each limit
 * between an accepted and a refused case and add look-alike letters, control characters and broken
 * UTF-8. The functions take UTF-8 bytes, so the number of bytes, of characters and of UTF-16 units
 * can all differ.
 */
#include <gtest/gtest.h>

#include "wire/StringUtils.h"

using wire::StringUtils;

TEST(StringUtils, Usernames) {
  struct Case { const char* text; bool valid; };
  // The length runs from 6 to 12, and only ASCII letters, digits, dot, hyphen and underscore pass
  // in these cases. The last entry is six Cyrillic letters that merely look Latin, and "abcde\n"
  // has six characters but ends in a line feed.
  for (Case c : {Case{"", false}, Case{"abcde", false}, Case{"abcdef", true}, Case{"abcdefghijkl", true},
                 Case{"abcdefghijklm", false}, Case{"abc def", false}, Case{"a.B-c_9", true}, Case{"ABCDEF", true},
                 Case{"abcde\n", false}, Case{"abcdé1", false}, Case{"abc@def", false}, Case{"аааааа", false}}) {
    EXPECT_EQ(StringUtils::IsValidUsername(c.text), c.valid) << c.text;
  }
}

TEST(StringUtils, Passwords) {
  EXPECT_FALSE(StringUtils::isValidPassword(""));
  // Ten is the shortest accepted length; nine characters fail whatever they are.
  EXPECT_FALSE(StringUtils::isValidPassword("123456789"));
  EXPECT_TRUE(StringUtils::isValidPassword("1234567890"));
  // Lengths count UTF-16 units: nine Cyrillic letters are nine, five emoji are ten.
  EXPECT_FALSE(StringUtils::isValidPassword("ааааааааа"));
  EXPECT_TRUE(StringUtils::isValidPassword("😀😀😀😀😀"));
}

TEST(StringUtils, EmailAddresses) {
  struct Case { const char* text; bool valid; };
  // The text must be a bare address with one @ and a dot in the domain. Empty parts between dots,
  // a domain label starting with a hyphen, display names, spaces and line breaks are refused,
  // while a domain in non-Latin letters is accepted.
  for (Case c : {Case{"a@b.c", true}, Case{"first.last+tag@mail.example.org", true}, Case{"user@sub-domain.example", true},
                 Case{"ivan@почта.рф", true}, Case{"", false}, Case{"plain", false}, Case{"@b.c", false},
                 Case{"a@", false}, Case{"a@b", false}, Case{"a@@b.c", false}, Case{"a@b@c.d", false},
                 Case{"a b@c.d", false}, Case{"a@b.c ", false}, Case{" a@b.c", false}, Case{"a@b.c\r\nBcc: x@y.z", false},
                 Case{"a@b.c\n", false}, Case{"John <a@b.c>", false}, Case{"<a@b.c>", false},
                 Case{"\"John\" <a@b.c>", false}, Case{"a@b..c", false}, Case{"a@.b.c", false}, Case{"a@b.c.", false},
                 Case{".a@b.c", false}, Case{"a.@b.c", false}, Case{"a..b@c.d", false}, Case{"a@-b.c", false},
                 Case{"a@b_c.d", false}, Case{"a,b@c.d", false}, Case{"a@b.c;d@e.f", false}, Case{"a\t@b.c", false},
                 Case{"a\x01@b.c", false}, Case{"a@b.c\xe2\x80\xa8", false}, Case{"a\xff@b.c", false}}) {
    EXPECT_EQ(StringUtils::IsValidEmail(c.text), c.valid) << c.text;
  }
  // The part before the @ may have at most 64 characters, so 65 is the first length to fail.
  EXPECT_FALSE(StringUtils::IsValidEmail(std::string(65, 'a') + "@b.c"));
  EXPECT_TRUE(StringUtils::IsValidEmail(std::string(64, 'a') + "@b.c"));
}

TEST(StringUtils, Erc20Wallets) {
  const std::string hex40 = "0123456789abcdefABCDEF0123456789abcdef01";
  struct Case { std::string text; bool valid; };
  // A valid address is 0x or 0X and exactly 40 hex digits of either case. Some bad cases keep the
  // total of 42 characters, so a length check alone would let the "g" and the missing prefix
  // through.
  for (const Case& c : {Case{"0x" + hex40, true}, Case{"0X" + hex40, true}, Case{"0x" + hex40.substr(1), false},
                        Case{"0x" + hex40 + "0", false}, Case{"0x" + hex40.substr(1) + "g", false},
                        Case{hex40 + "00", false}, Case{"", false}, Case{"0x" + hex40 + "\n", false}}) {
    EXPECT_EQ(StringUtils::IsValidERC20Wallet(c.text), c.valid) << c.text;
  }
}

TEST(StringUtils, VerificationCodes) {
  struct Case { const char* text; bool valid; };
  // Six decimal digits of any script pass, as long as each takes one UTF-16 unit. The three astral
  // digits add up to six units but are still refused, and a lone lead byte does not count as a
  // digit.
  for (Case c : {Case{"123456", true}, Case{"12345", false}, Case{"12345a", false}, Case{"1234567", false},
                 Case{"", false}, Case{"١٢٣٤٥٦", true},  // Arabic-Indic digits
                 Case{"１２３４５６", true},                 // full-width digits
                 Case{"12 456", false}, Case{"12345\xd9", false},
                 Case{"\xf0\x9d\x9f\x8e\xf0\x9d\x9f\x8f\xf0\x9d\x9f\x90", false}}) {  // three astral digits: six units
    EXPECT_EQ(StringUtils::IsValidVerificationCode(c.text), c.valid) << c.text;
  }
  EXPECT_TRUE(StringUtils::IsUnicodeDecimalDigit(U'9'));
  // This is the Thai digit nine, showing that the check goes beyond ASCII.
  EXPECT_TRUE(StringUtils::IsUnicodeDecimalDigit(0x0E59));
  EXPECT_FALSE(StringUtils::IsUnicodeDecimalDigit(0x00B2));  // superscript two is not Nd
  EXPECT_FALSE(StringUtils::IsUnicodeDecimalDigit(U'a'));
}

TEST(StringUtils, Utf16Length) {
  EXPECT_EQ(StringUtils::Utf16Length(""), 0u);
  EXPECT_EQ(StringUtils::Utf16Length("abc"), 3u);
  EXPECT_EQ(StringUtils::Utf16Length("жук"), 3u);
  // The euro sign takes three bytes in UTF-8 but one unit; the emoji below lies above U+FFFF and
  // needs a surrogate pair, so it counts as two.
  EXPECT_EQ(StringUtils::Utf16Length("€"), 1u);
  EXPECT_EQ(StringUtils::Utf16Length("😀"), 2u);
  // A byte that cannot be decoded counts as one unit, so broken text still has a defined length.
  EXPECT_EQ(StringUtils::Utf16Length("\xff\xfe"), 2u);
  EXPECT_EQ(StringUtils::Utf16Length("\xc0\x80"), 2u);  // an overlong form is two bad bytes
}
