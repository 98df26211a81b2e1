// A font baked into a glyph atlas with stb_truetype: Latin (with the Latin-1 and Extended-A
// letters), Greek, Cyrillic, digits, punctuation, currency, arrows, mathematical signs such
// as "≈", and a few symbol blocks. Lays UTF-8 text out in rectangles (y up) for drawing and
// measures it for layout. Works without a GL context; the atlas is an ordinary texture.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine::render {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 32;  // pixel height from the lowest descender to the highest ascender
  Color color = Color::Black();
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  bool wrap = false;  // break lines at spaces to fit the rectangle's width
  float lineSpacing = 1;
};

// A rectangle with its bottom-left corner at (x, y), y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float Right() const { return x + width; }
  float Top() const { return y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= Right() && p.y >= y && p.y <= Top(); }
};

struct GlyphQuad {
  Vec2 min, max;      // layout space
  Vec2 uvMin, uvMax;  // atlas
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Bakes the glyphs at `bakeSize` pixels. Null with `error` filled when the file is missing
  // or not a font.
  static std::shared_ptr<Font> Load(const std::filesystem::path& path, float bakeSize, std::string& error);
  // DejaVu Sans, baked once for the process (process-wide: one fixed file, costly to bake, never
  // changed); null (and an error logged) when it is missing.
  static std::shared_ptr<Font> Default();

  const TexturePtr& Atlas() const { return atlas_; }
  float BakeSize() const { return bakeSize_; }
  bool HasGlyph(char32_t codepoint) const;
  size_t GlyphCount() const;
  float Ascent(float size) const;   // above the baseline, positive
  float Descent(float size) const;  // below the baseline, positive
  float LineHeight(float size) const;

  // Width and height of the laid-out text; with wrap and maxWidth > 0 lines break to fit.
  Vec2 Measure(std::string_view utf8, float size, float maxWidth = 0, float lineSpacing = 1) const;
  // The glyph quads of the text placed in `rect` by the style's size, alignment and wrapping.
  void Layout(std::string_view utf8, const Rect& rect, const TextStyle& style, std::vector<GlyphQuad>& out) const;

  // UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
  static std::u32string DecodeUtf8(std::string_view text);

 private:
  struct Impl;
  Font();
  struct Line {
    size_t begin, end;  // into the code points
    float width;
  };
  std::vector<Line> BreakLines(const std::u32string& text, float size, float maxWidth) const;
  float Advance(char32_t c, char32_t next, float scale) const;

  std::unique_ptr<Impl> impl_;
  TexturePtr atlas_;
  float bakeSize_ = 0;
};

}  // namespace engine::render
