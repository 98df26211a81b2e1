// The little UTF-8 the UI needs for typed text: counting and trimming by code point, so a
// character limit or a backspace never cuts a character in half, and dropping malformed bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Utf8 {
 public:
  static size_t CodepointCount(std::string_view text);
  // The first `count` code points.
  static std::string_view Prefix(std::string_view text, size_t count);
  // Removes the last code point; false when empty.
  static bool PopBack(std::string& text);
  // Keeps only whole, valid sequences (no control characters but tab).
  static std::string Sanitize(std::string_view text);
};

}  // namespace engine
