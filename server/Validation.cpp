/*
 * Checks text from requests and turns the accepted forms into one plain shape for the handlers.
 * Rules about addresses, passwords and digits are delegated to wire::StringUtils, with size limits
 * and normalising added here. Functions that convert return nothing on bad input, so callers must
 * test the result before using it.
 */
#include "server/Validation.h"

#include <charconv>

#include "engine/crypto/Base64.h"
#include "wire/StringUtils.h"

namespace server {

namespace {

// Decodes one UTF-8 sequence at text[i]; advances i. Nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence. For D9
  // A3 the length is 2, and 0x19 shifted by six plus 0x23 gives U+0663.
  int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
  if (n == 0 || i + n > text.size()) return std::nullopt;
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  i += n;
  return cp;
}

}  // namespace

bool IsAcceptableEmail(std::string_view email) {
  return email.size() <= kMaxEmailLength && wire::StringUtils::IsValidEmail(email);
}

std::optional<std::string> DecodePassword(std::string_view base64) {
  // Limits the encoded text before any decoding work. The longest allowed password, 1024 bytes,
  // takes 1368 Base64 characters, well under this 2048; the exact limit is applied after decoding.
  if (base64.empty() || base64.size() > kMaxPasswordBytes * 2) return std::nullopt;
  auto bytes = engine::Base64Decode(base64);
  if (!bytes || bytes->empty() || bytes->size() > kMaxPasswordBytes) return std::nullopt;
  return engine::BytesToString(*bytes);
}

bool IsAcceptableNewPassword(std::string_view password) { return wire::StringUtils::isValidPassword(password); }

std::optional<std::string> NormaliseVerificationCode(std::string_view code) {
  if (!wire::StringUtils::IsValidVerificationCode(code)) return std::nullopt;
  std::string digits;
  for (size_t i = 0; i < code.size();) {
    auto cp = NextCodePoint(code, i);
    if (!cp || !wire::StringUtils::IsUnicodeDecimalDigit(*cp)) return std::nullopt;
    // Decimal digits come in runs of ten from zero; the run's start gives the value.
    char32_t start = *cp;
    while (start > 0 && wire::StringUtils::IsUnicodeDecimalDigit(start - 1)) --start;
    // U+0663 lies 3 past its zero, U+0660, and becomes '3'. The remainder covers runs that sit
    // side by side, such as the mathematical digits, where the scan goes back past the nearest
    // zero.
    digits += static_cast<char>('0' + (*cp - start) % 10);
  }
  if (digits.size() != 6) return std::nullopt;
  return digits;
}

std::optional<std::string> NormaliseGuid(std::string_view guid) {
  if (guid.size() != 36) return std::nullopt;
  std::string out(guid);
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
    } else if (c >= 'A' && c <= 'F') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<int> ParseIntQuery(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  int n = 0;
  auto [ptr, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  // The end check refuses trailing text such as "12abc", and the error code covers overflow and
  // text with no number.
  if (ec != std::errc() || ptr != value->data() + value->size()) return std::nullopt;
  return n;
}

}  // namespace server
