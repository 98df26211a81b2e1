/*
 * Reads a TrueType file, rasterises the glyphs it has from a fixed list of blocks into one alpha
 * atlas, and turns UTF-8 text into positioned, textured quads. Load fills the private state once,
 * and the const queries then only read it. Glyph boxes and advances are kept in pixels at the bake
 * size, so a request for another size multiplies them by size / bakeSize_. Measure and Layout both
 * decode the text and pass it to BreakLines, so they break lines at the same places when given the
 * same size and width.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
// Static so another part of the program may carry its own copy of these single-file libraries.
// The rectangle packer comes first so the font baker packs with it.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

// Every block the system's texts may use: Latin with Latin-1 and Extended-A, Greek, Cyrillic,
// general punctuation, currency signs, letterlike symbols (such as the numero sign), arrows,
// mathematical operators ("≈"), geometric shapes, miscellaneous symbols, dingbats (ticks and
// crosses) and the replacement character.
constexpr std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0x17F},    {0x370, 0x3FF},   {0x400, 0x4FF},   {0x2010, 0x205E},
    {0x20A0, 0x20BF}, {0x2100, 0x215F}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x25A0, 0x25FF},
    {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0xFFFD, 0xFFFD},
};

struct Glyph {
  Vec2 min, max;  // at the bake size, y up from the baseline
  Vec2 uvMin, uvMax;
  float advance;  // at the bake size
};

}  // namespace

struct Font::Impl {
  // The stb_truetype info below points into these bytes instead of copying them, and Advance still
  // reads kerning through it after loading. The buffer must therefore live as long as the font and
  // must not be resized.
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  float unitScale = 0;  // font units to pixels at the bake size
  int ascent = 0, descent = 0, lineGap = 0;
  std::unordered_map<char32_t, Glyph> glyphs;
  // Drawn and measured in place of a code point without a glyph; Load switches it to U+FFFD when
  // the font has that.
  char32_t fallback = U'?';
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// destroy it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path, float bakeSize, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font " + path.string();
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  Impl& im = *font->impl_;
  im.ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The file's header alone takes 12 bytes, so anything shorter is turned away before the library
  // parses it. From a font collection the first font is used.
  if (im.ttf.size() < 12 || stbtt_GetNumberOfFonts(im.ttf.data()) < 1 ||
      !stbtt_InitFont(&im.info, im.ttf.data(), stbtt_GetFontOffsetForIndex(im.ttf.data(), 0))) {
    error = "not a TrueType font: " + path.string();
    return nullptr;
  }
  // The local and the member must both take the clamped value, since glyphs are baked with one and
  // scaled by the other. A request for 200 bakes at 128, and text of size 64 then uses a scale of
  // 0.5.
  font->bakeSize_ = bakeSize = std::clamp(bakeSize, 8.0f, 128.0f);
  im.unitScale = stbtt_ScaleForPixelHeight(&im.info, bakeSize);
  stbtt_GetFontVMetrics(&im.info, &im.ascent, &im.descent, &im.lineGap);

  // Only code points the font really has are packed. Otherwise each missing one would get its own
  // copy of the font's "missing" glyph, HasGlyph would report it as present and the fallback would
  // not be used.
  std::vector<int> codepoints;
  for (auto [lo, hi] : kRanges)
    for (char32_t c = lo; c <= hi; ++c)
      if (stbtt_FindGlyphIndex(&im.info, static_cast<int>(c)) != 0) codepoints.push_back(static_cast<int>(c));
  // Runs parallel to codepoints: packed[i] describes codepoints[i], which the loop filling the
  // glyph map relies on.
  std::vector<stbtt_packedchar> packed(codepoints.size());
  stbtt_pack_range range{};
  range.font_size = bakeSize;
  range.array_of_unicode_codepoints = codepoints.data();
  range.num_chars = static_cast<int>(codepoints.size());
  range.chardata_for_range = packed.data();

  // The smallest atlas the glyphs fit in.
  const std::pair<int, int> sizes[] = {{1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}};
  std::vector<unsigned char> pixels;
  int aw = 0, ah = 0;
  for (auto [w, h] : sizes) {
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows. The padding of 2 keeps neighbouring glyphs apart, so
    // linear filtering does not pick up a neighbour's edge.
    if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 2, nullptr)) continue;
    int ok = stbtt_PackFontRanges(&pc, im.ttf.data(), 0, &range, 1);
    stbtt_PackEnd(&pc);
    // Packing reports failure if even one glyph found no room; the next size then starts again
    // from a cleared buffer.
    if (ok) {
      aw = w;
      ah = h;
      break;
    }
  }
  if (aw == 0) {
    error = "font glyphs do not fit an atlas: " + path.string();
    return nullptr;
  }

  // The atlas rows come top first; images keep the bottom row first.
  Image atlas(aw, ah, Rgba8{255, 255, 255, 0});
  // Row 0 of the baked bitmap goes to row ah - 1 of the image. Colour stays white and only alpha
  // carries coverage, so the text colour can tint it.
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x)
      atlas.Pixels()[static_cast<size_t>(ah - 1 - y) * static_cast<size_t>(aw) + static_cast<size_t>(x)].a =
          pixels[static_cast<size_t>(y) * static_cast<size_t>(aw) + static_cast<size_t>(x)];
  for (size_t i = 0; i < codepoints.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph g;
    // Packed offsets run downwards from the baseline, so negating them also swaps top and bottom:
    // yoff = -30 and yoff2 = 8 become min.y = -8 and max.y = 30.
    g.min = {p.xoff, -p.yoff2};
    g.max = {p.xoff2, -p.yoff};
    // The V coordinates are flipped to match the flipped rows: in an atlas 1024 high, a glyph
    // whose lower edge is at row 256 gets uvMin.y = 0.75.
    g.uvMin = {static_cast<float>(p.x0) / aw, 1.0f - static_cast<float>(p.y1) / ah};
    g.uvMax = {static_cast<float>(p.x1) / aw, 1.0f - static_cast<float>(p.y0) / ah};
    g.advance = p.xadvance;
    im.glyphs.emplace(static_cast<char32_t>(codepoints[i]), g);
  }
  im.fallback = im.glyphs.count(0xFFFD) ? char32_t{0xFFFD} : U'?';
  font->atlas_ = std::make_shared<Texture>("FontAtlas", std::move(atlas), TextureWrap::Clamp, TextureFilter::Linear);
  font->atlas_->SetFormat(TextureFormat::Alpha);
  return font;
}

std::shared_ptr<Font> Font::Default() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  // Concurrent first callers wait here until the bake is done. A failed load also counts as done,
  // so later calls return null without trying again.
  std::call_once(once, [] {
    std::string error;
    font = Load(kDefaultFontPath, 48, error);
    if (!font) Log::Error("font: " + error);
  });
  return font;
}

bool Font::HasGlyph(char32_t c) const { return impl_->glyphs.count(c) != 0; }
size_t Font::GlyphCount() const { return impl_->glyphs.size(); }

float Font::Ascent(float size) const {
  return static_cast<float>(impl_->ascent) * impl_->unitScale * size / bakeSize_;
}
float Font::Descent(float size) const {
  // The library gives the descent as a negative number below the baseline; the sign is turned to
  // return a positive distance.
  return -static_cast<float>(impl_->descent) * impl_->unitScale * size / bakeSize_;
}
float Font::LineHeight(float size) const {
  // Ascent minus descent scales to exactly `size`, so the result is `size` plus the font's scaled
  // line gap.
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->unitScale * size / bakeSize_;
}

// Pass 0 as `next` at the end of a line to leave kerning out. Kerning comes in font units and is
// first brought to bake-size pixels, so that `scale` applies to the whole sum.
float Font::Advance(char32_t c, char32_t next, float scale) const {
  auto it = impl_->glyphs.find(c);
  if (it == impl_->glyphs.end()) it = impl_->glyphs.find(impl_->fallback);
  float adv = it == impl_->glyphs.end() ? 0 : it->second.advance;
  if (next != 0)
    adv += static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(c), static_cast<int>(next))) *
           impl_->unitScale;
  return adv * scale;
}

std::u32string Font::DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC, the euro sign.
    for (int k = 1; ok && k < len; ++k) {
      auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length, so C0 80, which decodes to 0 in two bytes, falls below 0x80 and
    // is rejected.
    if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Stepping past at least one byte guarantees progress, and skipping the continuation bytes
      // after it yields one replacement per broken sequence. E2 82 41 becomes U+FFFD followed by
      // "A".
      ++i;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::vector<Font::Line> Font::BreakLines(const std::u32string& text, float size, float maxWidth) const {
  const float scale = size / bakeSize_;
  std::vector<Line> lines;
  size_t begin = 0;
  // The <= is deliberate: empty text still yields one empty line, and a trailing newline adds an
  // empty last one. Callers subtract 1 from the line count and depend on there being at least one.
  while (begin <= text.size()) {
    size_t end = text.find(U'\n', begin);
    if (end == std::u32string::npos) end = text.size();
    // Lay [begin, end) out, breaking at the last space that fits (or anywhere in a long word).
    size_t lineStart = begin;
    float width = 0;
    size_t lastSpace = std::u32string::npos;
    float widthAtSpace = 0;
    for (size_t i = begin; i < end; ++i) {
      const char32_t c = text[i];
      const float adv = Advance(c, i + 1 < end ? text[i + 1] : 0, scale);
      // Requiring i > lineStart leaves at least one character on each wrapped line, so a width
      // narrower than a glyph cannot stall the loop. A maxWidth of 0 or less turns wrapping off.
      if (maxWidth > 0 && width + adv > maxWidth && i > lineStart) {
        if (c == U' ') {  // the break falls on a space: it ends the line and is not drawn
          lines.push_back({lineStart, i, width});
          lineStart = i + 1;
          width = 0;
          lastSpace = std::u32string::npos;
          continue;
        }
        if (lastSpace != std::u32string::npos) {  // back to the last space; its word starts the next line
          lines.push_back({lineStart, lastSpace, widthAtSpace});
          lineStart = lastSpace + 1;
          width = 0;
          lastSpace = std::u32string::npos;
          // The loop's ++i resumes at lineStart and the word is measured again from zero. With
          // advances of 10 and a maxWidth of 50, "ab cdef" overflows at "e", emits "ab" with width
          // 20 and restarts at "c".
          i = lineStart - 1;
          continue;
        }
        lines.push_back({lineStart, i, width});  // one word wider than the line: break inside it
        lineStart = i;
        width = 0;
      }
      if (c == U' ') {
        lastSpace = i;
        // Taken before the space's own advance is added, so a line broken here does not count the
        // space in its width, which would shift centred and right-aligned text.
        widthAtSpace = width;
      }
      width += adv;
    }
    lines.push_back({lineStart, end, width});
    begin = end + 1;
  }
  return lines;
}

Vec2 Font::Measure(std::string_view utf8, float size, float maxWidth, float lineSpacing) const {
  if (utf8.empty()) return {0, 0};
  auto lines = BreakLines(DecodeUtf8(utf8), size, maxWidth);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  // The first line takes `size` and each further one a full line step: three lines of size 32 with
  // a line height of 32 and a spacing of 1.5 give 32 + 2 * 48 = 128.
  float h = size + static_cast<float>(lines.size() - 1) * LineHeight(size) * lineSpacing;
  return {w, h};
}

void Font::Layout(std::string_view utf8, const Rect& rect, const TextStyle& style, std::vector<GlyphQuad>& out) const {
  out.clear();
  if (utf8.empty() || style.size <= 0) return;
  const std::u32string text = DecodeUtf8(utf8);
  const float scale = style.size / bakeSize_;
  auto lines = BreakLines(text, style.size, style.wrap ? rect.width : 0);
  const float lineHeight = LineHeight(style.size) * style.lineSpacing;
  const float blockHeight = style.size + static_cast<float>(lines.size() - 1) * lineHeight;
  // The top of the text block, not of the rectangle: a block taller than the rectangle runs past
  // it, as nothing is cut off here.
  float top = rect.Top();
  if (style.valign == TextVAlign::Middle) top = rect.Center().y + blockHeight * 0.5f;
  if (style.valign == TextVAlign::Bottom) top = rect.y + blockHeight;
  float baseline = top - Ascent(style.size);
  for (const Line& line : lines) {
    float x = rect.x;
    if (style.align == TextAlign::Center) x = rect.Center().x - line.width * 0.5f;
    if (style.align == TextAlign::Right) x = rect.Right() - line.width;
    for (size_t i = line.begin; i < line.end; ++i) {
      char32_t c = text[i];
      auto it = impl_->glyphs.find(c);
      if (it == impl_->glyphs.end()) it = impl_->glyphs.find(impl_->fallback);
      if (it != impl_->glyphs.end() && c != U' ') {
        const Glyph& g = it->second;
        // Glyphs without an area, such as a no-break space, add no quad but still advance x below.
        if (g.max.x > g.min.x && g.max.y > g.min.y)
          out.push_back({{x + g.min.x * scale, baseline + g.min.y * scale},
                         {x + g.max.x * scale, baseline + g.max.y * scale}, g.uvMin, g.uvMax});
      }
      x += Advance(c, i + 1 < line.end ? text[i + 1] : 0, scale);
    }
    baseline -= lineHeight;
  }
}

}  // namespace engine::render
