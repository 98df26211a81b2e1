/*
 * Exercises the default font from its glyph atlas to finished draw batches. The tests check glyph
 * coverage, decoding of UTF-8 text, measuring with line breaks, and alignment inside a rectangle,
 * and end with the errors given for unusable font files. Expected sizes are derived from the
 * font's own line height and from measured words, so they do not depend on exact glyph widths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"

namespace engine::render {
namespace {

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. Callers
// therefore assert the pointer themselves before using it.
std::shared_ptr<Font> TheFont() {
  auto f = Font::Default();
  EXPECT_TRUE(f) << "DejaVu Sans is needed at " << kDefaultFontPath << " (fonts-dejavu-core)";
  return f;
}

TEST(RenderFont, AtlasHoldsEveryScriptTheTextsUse) {
  auto font = TheFont();
  ASSERT_TRUE(font);
  for (char32_t c : std::u32string(U"AZaz09.,:;!?\"'()[]{}+-*/=%#@&$€₽№«»—…≈×÷±≤≥→←↑↓✓АЯаяЁёЙй"))
    EXPECT_TRUE(font->HasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  EXPECT_GT(font->GlyphCount(), 700u);
  ASSERT_TRUE(font->Atlas());
  EXPECT_EQ(font->Atlas()->Format(), TextureFormat::Alpha);
  EXPECT_LE(font->Atlas()->Width(), 4096);
}

TEST(RenderFont, DecodesUtf8AndReplacesMalformedSequences) {
  EXPECT_EQ(Font::DecodeUtf8("Aж≈"), U"Aж≈");
  EXPECT_EQ(Font::DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
  struct Case {
    const char* bytes;
    std::u32string expected;
  };
  // Two literals are split in the middle because a following b is a hex digit and would be read as
  // part of the escape. The overlong, surrogate and out-of-range rows expect one replacement
  // character for the whole sequence, not one per byte.
  const Case cases[] = {
      {"a\xFF" "b", U"a\uFFFDb"},         // invalid lead byte
      {"a\xD0", U"a\uFFFD"},              // truncated at the end
      {"\xD0" "b", U"\uFFFDb"},           // continuation missing
      {"\xC0\xAF", U"\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD"},        // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},    // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Font::DecodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(RenderFont, MeasuresAndWrapsAtSpaces) {
  auto font = TheFont();
  ASSERT_TRUE(font);
  Vec2 one = font->Measure("Привет", 32);
  Vec2 two = font->Measure("Привет Привет", 32);
  EXPECT_GT(one.x, 50);
  // More than double, since the space between the words adds its own width.
  EXPECT_GT(two.x, 2 * one.x);
  EXPECT_FLOAT_EQ(one.y, 32.0f);
  // The limit fits one word plus 5 units, so the second word moves to a new line. The result is as
  // wide as a single word, which means the space at the break is not counted.
  Vec2 wrapped = font->Measure("Привет Привет", 32, one.x + 5);
  EXPECT_NEAR(wrapped.x, one.x, 0.01f);
  EXPECT_NEAR(wrapped.y, 32 + font->LineHeight(32), 0.01f);
  Vec2 lines = font->Measure("a\nb\nc", 20);
  // The first line counts as the font size and each further line adds one line height, so three
  // lines give 20 plus two line heights.
  EXPECT_NEAR(lines.y, 20 + 2 * font->LineHeight(20), 0.01f);
  // A word longer than the width breaks inside the word instead of overflowing forever.
  Vec2 longWord = font->Measure("ААААААААААААААА", 20, 60);
  EXPECT_LE(longWord.x, 60.0f);
  EXPECT_GT(longWord.y, 20.0f);
  EXPECT_EQ(font->Measure("", 20), Vec2(0, 0));
}

TEST(RenderFont, LayoutAlignsInsideTheRectangle) {
  auto font = TheFont();
  ASSERT_TRUE(font);
  const Rect r{100, 100, 400, 100};
  // Lays out a fixed text with the given alignment and returns the corners of the box around its
  // glyphs. The text has six characters, of which the space yields no quad.
  auto extent = [&](TextAlign a, TextVAlign v) {
    std::vector<GlyphQuad> q;
    TextStyle s;
    s.size = 30;
    s.align = a;
    s.valign = v;
    font->Layout("LvL 12", r, s, q);
    EXPECT_EQ(q.size(), 5u) << "the space draws nothing";
    Vec2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
    for (auto& g : q) {
      mn = {std::min(mn.x, g.min.x), std::min(mn.y, g.min.y)};
      mx = {std::max(mx.x, g.max.x), std::max(mx.y, g.max.y)};
    }
    return std::pair{mn, mx};
  };
  auto [lMin, lMax] = extent(TextAlign::Left, TextVAlign::Top);
  EXPECT_NEAR(lMin.x, 100, 4);
  // The y axis points up: the rectangle covers y from 100 to 200, so text aligned to the top ends
  // just below 200.
  EXPECT_LE(lMax.y, 200.0f);
  EXPECT_GT(lMax.y, 180.0f);
  auto [cMin, cMax] = extent(TextAlign::Center, TextVAlign::Middle);
  EXPECT_NEAR((cMin.x + cMax.x) / 2, 300, 4);
  EXPECT_NEAR((cMin.y + cMax.y) / 2, 150, 6);
  auto [rMin, rMax] = extent(TextAlign::Right, TextVAlign::Bottom);
  EXPECT_NEAR(rMax.x, 500, 4);
  EXPECT_GE(rMin.y, 100.0f - 1);

  DrawList2D list;
  list.Begin(600, 300);
  TextStyle s;
  list.DrawText(*font, "Привет ≈ 5", r, s);
  ASSERT_EQ(list.Geometry().Batches().size(), 1u);
  EXPECT_EQ(list.Geometry().Batches()[0].texture, font->Atlas());
  // Six letters, the sign and the digit make 8 visible glyphs with four vertices each; the two
  // spaces add nothing.
  EXPECT_EQ(list.Geometry().Vertices().size(), 8u * 4u);
}

TEST(RenderFont, MissingFileOrNotAFontIsAClearError) {
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf", 32, error), nullptr);
  EXPECT_NE(error.find("cannot open font"), std::string::npos);
  vktest::TempDir dir;
  std::ofstream(dir / "junk.ttf") << "this is not a font file at all";
  EXPECT_EQ(Font::Load(dir / "junk.ttf", 32, error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::render
