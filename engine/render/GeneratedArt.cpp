/*
 * Paints a small set of UI and effect images from formulas and hands them out as shared textures
 * or sprites. Each shape is a signed distance in pixels that Cover turns into an antialiased
 * alpha, and Paint evaluates it at every pixel. GetTexture draws a kind on first request and keeps
 * it in a mutex-guarded cache for the whole process; GetSprite adds the slicing borders on top.
 * Draw itself bypasses the cache and paints a fresh image.
 */
#include "engine/render/GeneratedArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace engine::render {

namespace {

// The order must match ArtKind, since Name and FromName cast between index and kind. The array's
// length also sizes the texture cache.
constexpr std::array<const char*, 9> kNames = {"White", "RoundButton", "Panel", "Coin", "StickCircle",
                                               "StickKnob", "Hand", "DottedLine", "Particle"};

// Coverage of a shape from its signed distance in pixels (negative inside), one pixel of blur.
float Cover(float d) { return math::Clamp01(0.5f - d); }

// Measures from an inner rectangle shrunk by the radius, then subtracts the radius again, which
// rounds the corners. For centre 64, half size 62 and radius 28, the point (126, 64) gives q.x =
// 28 and a distance of 0, exactly on the edge.
float RoundRectDistance(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  Vec2 q{std::fabs(p.x - centre.x) - (half.x - radius), std::fabs(p.y - centre.y) - (half.y - radius)};
  Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float CapsuleDistance(Vec2 p, Vec2 a, Vec2 b, float radius) {
  Vec2 pa = p - a, ba = b - a;
  // h is the nearest position along the segment, held between its ends. The small floor avoids
  // dividing by zero when a and b coincide, which leaves a plain circle.
  float h = math::Clamp01(Vec2::Dot(pa, ba) / std::max(Vec2::Dot(ba, ba), 1e-6f));
  return (pa - ba * h).Length() - radius;
}

// Paints every pixel from f(pixel centre) -> straight-alpha colour.
template <typename F>
Image Paint(int w, int h, F f) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.Set(x, y, Rgba8::FromColor(f(Vec2{x + 0.5f, y + 0.5f})));
  return img;
}

// Source-over of straight-alpha colours.
Color Over(Color top, Color bottom) {
  // Colours are weighted by alpha and divided by the result's alpha to stay straight, so a fully
  // transparent result has to return before that division.
  float a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return Color::Clear();
  auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

Image DrawRoundButton() {
  // White pill with a darker lip at the bottom, so a tinted button still reads as raised.
  return Paint(128, 128, [](Vec2 p) {
    // The body spans y 6 to 126 and the lip 2 to 118, so only about four pixels of lip show below
    // it.
    float body = Cover(RoundRectDistance(p, {64, 66}, {62, 60}, 48));
    float lip = Cover(RoundRectDistance(p, {64, 60}, {62, 58}, 48));
    Color c = Over(WithAlpha(Color::White(), body), WithAlpha(Color{0.72f, 0.72f, 0.72f, 1}, lip));
    return c;
  });
}

Image DrawPanel() {
  return Paint(128, 128, [](Vec2 p) {
    float d = RoundRectDistance(p, {64, 64}, {62, 62}, 28);
    Color edge{0.82f, 0.82f, 0.82f, 1};
    // The edge colour holds for the outer 2 pixels and reaches white 4 pixels in; at d = -3 it is
    // halfway.
    Color fill = Color::Lerp(edge, Color::White(), math::Clamp01((-d - 2) / 2));
    return WithAlpha(fill, Cover(d));
  });
}

Image DrawCoin() {
  return Paint(128, 128, [](Vec2 p) {
    Vec2 c{64, 64};
    float r = Vec2::Distance(p, c);
    Color rim{0.80f, 0.52f, 0.05f, 1}, face{1.0f, 0.80f, 0.18f, 1}, shine{1.0f, 0.95f, 0.62f, 1};
    Color col = Color::Lerp(face, rim, math::Clamp01(r - 44));      // rim beyond radius 45
    // The ring covers radii 37.5 to 42.5.
    float inner = Cover(std::fabs(r - 40) - 2.5f);                  // embossed inner ring
    col = Color::Lerp(col, rim, inner * 0.7f);
    float glint = Cover(CapsuleDistance(p, {46, 70}, {58, 92}, 5));  // highlight stroke
    col = Color::Lerp(col, shine, glint * 0.9f);
    return WithAlpha(col, Cover(r - 60));
  });
}

Image DrawStickCircle() {
  return Paint(256, 256, [](Vec2 p) {
    float r = Vec2::Distance(p, {128, 128});
    float ring = Cover(std::fabs(r - 120) - 5);
    float fill = Cover(r - 120) * 0.25f;
    // Taking the larger value, not the sum, keeps the faint disc from brightening the ring where
    // they overlap.
    return WithAlpha(Color::White(), std::max(ring * 0.9f, fill));
  });
}

Image DrawStickKnob() {
  return Paint(128, 128, [](Vec2 p) {
    float r = Vec2::Distance(p, {64, 64});
    // Brightness falls from 1 at the point (52, 78), up and to the left, to 0.85 at 60 pixels away
    // and beyond.
    float shade = 1.0f - 0.15f * math::Clamp01(Vec2::Distance(p, {52, 78}) / 60);
    return WithAlpha(Color{shade, shade, shade, 1}, Cover(r - 60));
  });
}

Image DrawHand() {
  // A pointing hand, index finger up: palm, folded fingers, thumb and the finger, outlined.
  return Paint(128, 128, [](Vec2 p) {
    // The minimum of several distances is the union of their shapes, so the parts merge and get
    // one outline around the whole hand.
    float d = RoundRectDistance(p, {62, 42}, {28, 30}, 16);
    d = std::min(d, CapsuleDistance(p, {52, 62}, {52, 112}, 11));
    d = std::min(d, CapsuleDistance(p, {66, 66}, {84, 66}, 10));
    d = std::min(d, CapsuleDistance(p, {38, 44}, {22, 66}, 9));
    Color outline{0.15f, 0.15f, 0.15f, 1};
    // White starts 4.5 pixels inside the shape, while the coverage below reaches one pixel outside
    // it; the dark band between them is the outline.
    Color col = Color::Lerp(outline, Color::White(), math::Clamp01(-d - 3.5f));
    return WithAlpha(col, Cover(d - 1));
  });
}

// The dot is 24 pixels wide in a 64-pixel tile, which leaves a gap of 40 between dots when
// repeated.
Image DrawDottedLine() {
  // One round dot per tile; the texture repeats along a ribbon's length.
  return Paint(64, 32, [](Vec2 p) { return WithAlpha(Color::White(), Cover(Vec2::Distance(p, {32, 16}) - 12)); });
}

Image DrawParticle() {
  return Paint(64, 64, [](Vec2 p) {
    float t = math::Clamp01(Vec2::Distance(p, {32, 32}) / 31);
    // Squaring makes a soft glow: alpha is 0.25 halfway out and reaches 0 at radius 31, before the
    // image's border.
    float a = (1 - t) * (1 - t);
    return WithAlpha(Color::White(), a);
  });
}

struct Cache {
  std::mutex mutex;
  std::array<TexturePtr, kNames.size()> textures;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

const char* GeneratedArt::Name(ArtKind kind) { return kNames[static_cast<size_t>(kind)]; }

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<ArtKind> GeneratedArt::FromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<ArtKind>(i);
  return std::nullopt;
}

Image GeneratedArt::Draw(ArtKind kind) {
  switch (kind) {
    case ArtKind::White: return Image(4, 4, Rgba8{255, 255, 255, 255});
    case ArtKind::RoundButton: return DrawRoundButton();
    case ArtKind::Panel: return DrawPanel();
    case ArtKind::Coin: return DrawCoin();
    case ArtKind::StickCircle: return DrawStickCircle();
    case ArtKind::StickKnob: return DrawStickKnob();
    case ArtKind::Hand: return DrawHand();
    case ArtKind::DottedLine: return DrawDottedLine();
    case ArtKind::Particle: return DrawParticle();
  }
  return {};
}

TexturePtr GeneratedArt::GetTexture(ArtKind kind) {
  Cache& cache = TheCache();
  // Held while drawing too, so threads asking for the same kind at once share one texture instead
  // of each painting their own.
  std::lock_guard lock(cache.mutex);
  TexturePtr& slot = cache.textures[static_cast<size_t>(kind)];
  if (!slot) {
    bool repeats = kind == ArtKind::DottedLine;
    slot = std::make_shared<Texture>(Name(kind), Draw(kind), repeats ? TextureWrap::Repeat : TextureWrap::Clamp,
                                     TextureFilter::Linear, repeats);
  }
  return slot;
}

Sprite GeneratedArt::GetSprite(ArtKind kind) {
  // Borders must enclose the rounded corners, or slicing would stretch them. The panel's corners
  // end 30 pixels in (2 of margin plus a radius of 28), within its border of 40. Kinds not listed
  // keep the default border.
  SpriteBorder border;
  switch (kind) {
    case ArtKind::RoundButton: border = {56, 56, 56, 56}; break;
    case ArtKind::Panel: border = {40, 40, 40, 40}; break;
    case ArtKind::White: border = {1, 1, 1, 1}; break;
    default: break;
  }
  return Sprite::FromTexture(GetTexture(kind), border);
}

}  // namespace engine::render
