/*
 * Steps through text by the lengths SequenceLength returns. CodepointCount and Prefix treat a
 * rejected byte as one code point, so they advance past it and agree with each other, while
 * Sanitize drops it.
 */
#include "engine/ui/Utf8.h"

namespace engine {

namespace {
// Length of a valid sequence starting at i, or 0.
size_t SequenceLength(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 0xE, so 3. A
  // continuation byte such as 0xA9 matches no case and gives 0.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 2 && b < 0xC2) return 0;  // overlong
  return n;
}
}  // namespace

size_t Utf8::CodepointCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    i += n ? n : 1;
    ++count;
  }
  return count;
}

std::string_view Utf8::Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t c = 0; c < count && i < text.size(); ++c) {
    size_t n = SequenceLength(text, i);
    i += n ? n : 1;
  }
  return text.substr(0, i);
}

// Walks back over continuation bytes to the lead byte: for C3 A9 it skips A9 and erases from C3.
bool Utf8::PopBack(std::string& text) {
  if (text.empty()) return false;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  return true;
}

std::string Utf8::Sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    if (n == 1 && static_cast<unsigned char>(text[i]) < 0x20 && text[i] != '\t') {
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace engine
