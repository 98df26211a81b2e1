/*
 * Writes bytes as hex or Base64 and reads Base64 back, with the decoder relying on the encoder to
 * confirm that its input was canonical.
 */
#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

#include <limits>

namespace engine {

std::string ToHex(ByteView bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string Base64Encode(ByteView bytes) {
  if (bytes.empty()) return {};
  // Keeps the encoded length within int; longer input gives an empty string.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4 * 3)) return {};
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
  if (text.empty()) return Bytes{};
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  // EVP_DecodeBlock tolerates surrounding white space and always yields whole triples, so
  // the fill is counted here and the result is checked by encoding it again.
  size_t fill = 0;
  // "TQ==" decodes to three bytes, and a fill of 2 leaves one.
  if (text.back() == '=') fill = text[text.size() - 2] == '=' ? 2 : 1;
  Bytes out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) != out.size()) return std::nullopt;
  out.resize(out.size() - fill);
  // "TR==" decodes to the same byte as "TQ==" but encodes back to "TQ==", so it is refused.
  if (Base64Encode(out) != text) return std::nullopt;
  return out;
}

}  // namespace engine
