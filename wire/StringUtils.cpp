/*
 * Decides whether typed text is acceptable, working on UTF-8 input. The e-mail and
 * verification-code checks walk the text through NextCodePoint, which advances the caller's index,
 * while user names and wallet addresses are tested byte by byte because they admit ASCII alone.
 * Utf16Length measures the length limits, except for the wallet address and the domain labels,
 * which are measured in bytes. Nothing is kept between calls, and the first rule that fails ends a
 * check with false.
 */
#include "wire/StringUtils.h"

#include <array>
#include <optional>

namespace wire {

namespace {

constexpr char32_t kMalformed = 0xFFFD;

// Decodes one code point at text[i] and moves i past it; malformed bytes (overlong forms,
// surrogates, truncation) give U+FFFD and move one byte.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  // The bounds test must come before the loop, since byte() reads text[k] unchecked. Length 0
  // covers stray continuation bytes and the leads 0xC0 and 0xC1.
  if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
    ++i;
    return kMalformed;
  }
  // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t c = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    unsigned char b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // One byte only, so that the byte which broke the sequence is read again by itself: C3 41
      // gives U+FFFD and then "A".
      ++i;
      return kMalformed;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Indexed by length, the smallest value that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kMalformed;
  }
  i += static_cast<size_t>(length);
  return c;
}

bool IsAsciiLetterOrDigit(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// White space, control characters and the invisible separators an address must not hold.
bool IsSpaceOrControl(char32_t c) {
  // kMalformed is in the list so that an address with broken UTF-8 is refused.
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF || c == kMalformed;
}

// "@" is not listed, because IsValidEmail counts it itself.
bool IsAddressSpecial(char32_t c) {
  switch (c) {
    case '<': case '>': case '(': case ')': case '[': case ']': case '\\': case ',': case ';': case ':': case '"':
      return true;
    default:
      return false;
  }
}

bool ValidDomainLabel(std::string_view label) {
  // The limit of 63 is in bytes, so a label of two-byte letters holds at most 31 of them.
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (size_t i = 0; i < label.size();) {
    char32_t c = NextCodePoint(label, i);
    // Non-ASCII letters pass unconverted. U+FFFD would pass too, but IsValidEmail has refused it
    // before splitting off the domain.
    if (!(IsAsciiLetterOrDigit(c) || c == '-' || c >= 0x80)) return false;
  }
  return true;
}

}  // namespace

size_t StringUtils::Utf16Length(std::string_view text) {
  size_t units = 0;
  // Code points from U+10000 up take a surrogate pair in UTF-16, hence two units.
  for (size_t i = 0; i < text.size();) units += NextCodePoint(text, i) >= 0x10000 ? 2 : 1;
  return units;
}

bool StringUtils::IsUnicodeDecimalDigit(char32_t c) {
  // The first code point of each run of ten Nd digits in the basic plane.
  static constexpr std::array<char32_t, 37> kZeros = {
      0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
      0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
      0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
  for (char32_t zero : kZeros)
    if (c >= zero && c < zero + 10) return true;
  return false;
}

bool StringUtils::IsValidUsername(std::string_view username) {
  if (username.empty()) return false;
  size_t length = Utf16Length(username);
  if (length < 6 || length > 12) return false;
  for (char c : username)
    if (!(IsAsciiLetterOrDigit(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
  return true;
}

bool StringUtils::isValidPassword(std::string_view password) {
  // In UTF-16 units, five emoji outside the basic plane already make 10.
  return !password.empty() && Utf16Length(password) >= 10;
}

bool StringUtils::IsValidEmail(std::string_view emailaddress) {
  if (emailaddress.empty() || Utf16Length(emailaddress) > 254) return false;
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < emailaddress.size();) {
    // Kept because NextCodePoint moves i past the character, and at must hold the offset of "@"
    // itself.
    size_t start = i;
    char32_t c = NextCodePoint(emailaddress, i);
    if (IsSpaceOrControl(c) || IsAddressSpecial(c)) return false;
    if (c == '@') {
      if (at != std::string_view::npos) return false;
      at = start;
    }
  }
  if (at == std::string_view::npos) return false;
  std::string_view local = emailaddress.substr(0, at);
  std::string_view domain = emailaddress.substr(at + 1);
  if (local.empty() || Utf16Length(local) > 64 || local.front() == '.' || local.back() == '.' ||
      local.find("..") != std::string_view::npos)
    return false;
  if (domain.find('.') == std::string_view::npos) return false;
  for (size_t start = 0;;) {
    size_t dot = domain.find('.', start);
    // An empty label fails, so leading, doubled and trailing dots are refused: "b.com." ends with
    // a label of size 0.
    if (!ValidDomainLabel(domain.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

bool StringUtils::IsValidERC20Wallet(std::string_view walletAddress) {
  // The size is tested first, which makes the two index reads valid.
  if (walletAddress.size() != 42 || walletAddress[0] != '0' || (walletAddress[1] != 'x' && walletAddress[1] != 'X'))
    return false;
  for (char c : walletAddress.substr(2))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool StringUtils::IsValidVerificationCode(std::string_view code) {
  // Every accepted digit lies in the basic plane, so six units means six digits, whatever their
  // byte count.
  if (code.empty() || Utf16Length(code) != 6) return false;
  for (size_t i = 0; i < code.size();)
    if (!IsUnicodeDecimalDigit(NextCodePoint(code, i))) return false;
  return true;
}

}  // namespace wire
