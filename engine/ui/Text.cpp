/*
 * Measures a label, through a shared measurer when one is set and by a rough estimate otherwise.
 * The mutex guards the measurer, which may be replaced while another thread asks for a size.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/ui/Utf8.h"

namespace engine {

namespace {
std::mutex gMutex;
Text::Measurer gMeasurer;

Vec2 Estimate(const Text& t, float maxWidth) {
  // DejaVu Sans averages a little over half an em per character.
  const float advance = 0.55f * static_cast<float>(t.fontSize);
  const float lineHeight = 1.17f * static_cast<float>(t.fontSize) * t.lineSpacing;
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  const std::string& s = t.text;
  // Runs at least once, so empty text still has the height of one line, and a trailing newline
  // adds an empty one.
  do {
    size_t end = s.find('\n', start);
    std::string_view line(s.data() + start, (end == std::string::npos ? s.size() : end) - start);
    float w = advance * static_cast<float>(Utf8::CodepointCount(line));
    if (t.wrap && maxWidth > 0 && w > maxWidth) {
      // At font size 20 ten characters are 110 wide; within 50 that is ceil(2.2) = 3 lines.
      lines += static_cast<int>(std::ceil(w / maxWidth));
      w = maxWidth;
    } else {
      ++lines;
    }
    widest = std::max(widest, w);
    start = end == std::string::npos ? std::string::npos : end + 1;
  } while (start != std::string::npos);
  return {widest, lineHeight * static_cast<float>(lines)};
}
}  // namespace

void Text::SetMeasurer(Measurer measurer) {
  std::lock_guard lock(gMutex);
  gMeasurer = std::move(measurer);
}

Vec2 Text::PreferredSize(float maxWidth) const {
  Measurer m;
  {
    std::lock_guard lock(gMutex);
    // Copied so that the call below runs without the lock: a slow measurer holds up no one, and
    // one that calls SetMeasurer does not deadlock.
    m = gMeasurer;
  }
  return m ? m(*this, maxWidth) : Estimate(*this, maxWidth);
}

}  // namespace engine
