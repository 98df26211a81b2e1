/*
 * Turns bytes into unfilled URL-safe text and back by swapping two characters around the engine's
 * standard Base64 codec.
 */
#include "server/Base64Url.h"

#include "engine/crypto/Base64.h"

namespace server {

std::string Base64UrlEncode(engine::ByteView bytes) {
  std::string text = engine::Base64Encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return text;
}

std::optional<engine::Bytes> Base64UrlDecode(std::string_view text) {
  // Four characters carry three bytes, so one left over holds six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string standard;
  standard.reserve(text.size() + 3);
  for (char c : text) {
    if (c == '-') standard += '+';
    else if (c == '_') standard += '/';
    else if (c == '+' || c == '/' || c == '=') return std::nullopt;
    else standard += c;
  }
  while (standard.size() % 4 != 0) standard += '=';
  return engine::Base64Decode(standard);  // strict: it refuses stray characters and bits
}

}  // namespace server
