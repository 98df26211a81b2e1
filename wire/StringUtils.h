// Validators of what users type: user and referral names, passwords, e-mail addresses,
// Ethereum wallet addresses and verification codes. Lengths count UTF-16 units, as the
// network's other clients count them.
#pragma once
#include <cstddef>
#include <string_view>

namespace wire {

class StringUtils {
 public:
  // 6 to 12 of letters A-Z (either case), digits, "_", "." and "-".
  static bool IsValidUsername(std::string_view username);
  // At least 10 characters.
  static bool isValidPassword(std::string_view password);
  // One address: exactly one "@", a local part and a dotted domain, no white space, control
  // characters or angle brackets, so display-name forms and header breaks are refused.
  static bool IsValidEmail(std::string_view emailaddress);
  // "0x" (either case) and exactly 40 hexadecimal digits.
  static bool IsValidERC20Wallet(std::string_view walletAddress);
  // Exactly 6 decimal digits of any script (each one UTF-16 unit).
  static bool IsValidVerificationCode(std::string_view code);

  // UTF-16 units of UTF-8 text (a malformed byte counts as one unit).
  static size_t Utf16Length(std::string_view text);
  // Whether the code point is a decimal digit (Unicode category Nd) in the basic plane.
  static bool IsUnicodeDecimalDigit(char32_t c);
};

}  // namespace wire
