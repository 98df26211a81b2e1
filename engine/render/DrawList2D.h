// The 2D pass: what the UI draws each frame over the 3D scene, in the order it is added
// (hierarchy order when the UI tree walks its elements). Coordinates are target pixels with
// (0, 0) at the bottom-left. Each element has a local rectangle and a 2D affine transform to
// the screen, so rotated and scaled elements (spinners, pulses) need nothing special.
// Consecutive elements sharing a texture and clip are drawn with one call.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/StreamGeometry.h"

namespace engine::render {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2D operator*(const Affine2D& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  static Affine2D Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2D Rotation(float degrees);  // counter-clockwise
  // Scale, then rotate (degrees), then translate.
  static Affine2D TRS(Vec2 translation, float degrees, Vec2 scale) {
    return Translation(translation) * Rotation(degrees) * Scale(scale);
  }
};

enum class ImageKind { Simple, Sliced };
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
using FillOrigin = int;

struct ImageStyle {
  Color color = Color::White();
  ImageKind kind = ImageKind::Simple;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;  // clamped to 0..1
  FillOrigin fillOrigin = 0;
  bool clockwise = true;  // radial fills
  float borderScale = 1;  // sliced borders' size on screen per texture pixel
  // Texture coordinates: uv' = uv * scale + offset (a scrolling image; wants a repeating texture).
  Vec2 uvScale{1, 1};
  Vec2 uvOffset{0, 0};
};

class DrawList2D {
 public:
  // Starts a frame for a target of the given size; drops what the last frame drew.
  void Begin(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Multiplies the alpha of everything added until the matching pop (canvas groups).
  void PushAlpha(float alpha);
  void PopAlpha();
  float CurrentAlpha() const { return alphaStack_.empty() ? 1.0f : alphaStack_.back(); }
  // Clips everything added until the matching pop to a screen rectangle (intersected with
  // any outer clip).
  void PushClip(const Rect& screenRect);
  void PopClip();

  // A sprite (null: a plain colour) in a local rectangle, simple or sliced, optionally filled.
  void DrawImage(const Sprite* sprite, const Rect& local, const Affine2D& toScreen, const ImageStyle& style);
  void DrawRect(const Rect& local, Color color, const Affine2D& toScreen = {});
  void DrawText(const Font& font, std::string_view utf8, const Rect& local, const TextStyle& style,
                const Affine2D& toScreen = {});

  const StreamGeometry& Geometry() const { return geometry_; }
  size_t ElementCount() const { return elements_; }

 private:
  struct LocalQuad {
    Vec2 min, max;      // local rectangle
    Vec2 uvMin, uvMax;  // its texture coordinates
  };
  void SetState(const TexturePtr& texture);
  void Emit(const LocalQuad& q, const Affine2D& m, Rgba8 color, const ImageStyle& style);
  void EmitRadial(const LocalQuad& q, const Affine2D& m, Rgba8 color, const ImageStyle& style);
  Color Faded(Color c) const { return {c.r, c.g, c.b, c.a * CurrentAlpha()}; }

  StreamGeometry geometry_;
  std::vector<float> alphaStack_;
  std::vector<PixelRect> clipStack_;
  std::vector<LocalQuad> scratch_;
  std::vector<GlyphQuad> glyphs_;
  int width_ = 0, height_ = 0;
  size_t elements_ = 0;
};

}  // namespace engine::render
