/*
 * Turns images, rectangles and text into coloured, textured quads and triangles in one geometry
 * stream. Begin empties the stream and both stacks, so it comes before a frame's draws. A draw
 * sets the batch state from its texture and the current clip, then emits vertices already
 * transformed by the caller's matrix. Alpha and clip entries are merged with the one beneath when
 * pushed, so the top entry alone carries the effect of the whole stack.
 */
#include "engine/render/DrawList2D.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

Affine2D Affine2D::Rotation(float degrees) {
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

void DrawList2D::Begin(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  geometry_.Clear();
  alphaStack_.clear();
  clipStack_.clear();
  elements_ = 0;
}

// Stores the product, so 0.5 pushed inside 0.5 gives 0.25 and a pop simply uncovers the outer
// value.
void DrawList2D::PushAlpha(float alpha) { alphaStack_.push_back(CurrentAlpha() * math::Clamp01(alpha)); }

void DrawList2D::PopAlpha() {
  if (!alphaStack_.empty()) alphaStack_.pop_back();
}

void DrawList2D::PushClip(const Rect& r) {
  // Rounds outwards so that partly covered pixels are kept: 10.3 to 20.2 becomes 10 to 21.
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.Right())), y1 = static_cast<int>(std::ceil(r.Top()));
  if (!clipStack_.empty()) {
    const PixelRect& o = clipStack_.back();
    x0 = std::max(x0, o.x);
    y0 = std::max(y0, o.y);
    x1 = std::min(x1, o.x + o.width);
    y1 = std::min(y1, o.y + o.height);
  }
  // Clips that do not overlap give a size of zero, not a negative one, and are still pushed so
  // that the matching PopClip stays in step.
  clipStack_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void DrawList2D::PopClip() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

void DrawList2D::SetState(const TexturePtr& texture) {
  StreamBatch s;
  s.texture = texture;
  s.blend = BlendMode::Alpha;
  if (!clipStack_.empty()) s.clip = clipStack_.back();
  geometry_.SetState(s);
}

void DrawList2D::Emit(const LocalQuad& q, const Affine2D& m, Rgba8 color, const ImageStyle& style) {
  auto uv = [&](Vec2 t) { return Vec2{t.x * style.uvScale.x + style.uvOffset.x, t.y * style.uvScale.y + style.uvOffset.y}; };
  auto v = [&](Vec2 p, Vec2 t) {
    Vec2 s = m.Apply(p);
    return StreamVertex{{s.x, s.y, 0}, uv(t), color};
  };
  // Corners go bottom left, bottom right, top right, top left, with y up.
  geometry_.AddQuad(v(q.min, q.uvMin), v({q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}), v(q.max, q.uvMax),
                    v({q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}));
}

namespace {

// Where the ray from the rectangle's centre at `angle` (radians, 0 = right, counter-clockwise)
// leaves the rectangle.
Vec2 BoundaryPoint(Vec2 min, Vec2 max, float angle) {
  // Takes the nearer of the distances to the vertical and horizontal sides. In a 4 by 2 rectangle
  // at angle 0, tx is 2 and ty is huge, so the point lies 2 to the right of the centre.
  Vec2 c{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}, half{(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f};
  float dx = std::cos(angle), dy = std::sin(angle);
  float tx = std::fabs(dx) > 1e-6f ? half.x / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? half.y / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

Vec2 MapUv(Vec2 p, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax) {
  // A rectangle with no width maps to uvMin instead of dividing by zero.
  float fx = max.x > min.x ? (p.x - min.x) / (max.x - min.x) : 0;
  float fy = max.y > min.y ? (p.y - min.y) / (max.y - min.y) : 0;
  return {uvMin.x + (uvMax.x - uvMin.x) * fx, uvMin.y + (uvMax.y - uvMin.y) * fy};
}

}  // namespace

// Draws the filled part as a fan of triangles around the centre. Corners inside the sweep must be
// fan points too, or a triangle's straight edge would cut them off.
void DrawList2D::EmitRadial(const LocalQuad& q, const Affine2D& m, Rgba8 color, const ImageStyle& style) {
  const float amount = math::Clamp01(style.fillAmount);
  static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  const float start = kOriginAngle[std::clamp(style.fillOrigin, 0, 3)] * kDeg2Rad;
  const float sweep = 2 * kPi * amount * (style.clockwise ? -1.0f : 1.0f);
  // The sweep's end points and every corner inside it, in sweep order.
  std::vector<float> angles{0.0f};
  Vec2 half{(q.max.x - q.min.x) * 0.5f, (q.max.y - q.min.y) * 0.5f};
  float cornerBase = std::atan2(half.y, half.x);
  for (float corner : {cornerBase, kPi - cornerBase, kPi + cornerBase, 2 * kPi - cornerBase}) {
    float rel = corner - start;
    if (style.clockwise) rel = -rel;
    // Measures the corner from the start in the direction of the sweep, wrapped to 0..2 pi; adding
    // 4 pi keeps fmod's input positive. For a square filled a quarter clockwise from the top, the
    // corner at 45 degrees is 45 from the start and inside the 90 degree sweep, so two triangles
    // result.
    rel = std::fmod(rel + 4 * kPi, 2 * kPi);
    if (rel > 0 && rel < std::fabs(sweep)) angles.push_back(rel);
  }
  angles.push_back(std::fabs(sweep));
  std::sort(angles.begin(), angles.end());

  Vec2 centre{(q.min.x + q.max.x) * 0.5f, (q.min.y + q.max.y) * 0.5f};
  auto vert = [&](Vec2 p) {
    Vec2 t = MapUv(p, q.min, q.max, q.uvMin, q.uvMax);
    Vec2 s = m.Apply(p);
    return StreamVertex{{s.x, s.y, 0}, {t.x * style.uvScale.x + style.uvOffset.x, t.y * style.uvScale.y + style.uvOffset.y},
                        color};
  };
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    float a0 = start + (style.clockwise ? -angles[i] : angles[i]);
    float a1 = start + (style.clockwise ? -angles[i + 1] : angles[i + 1]);
    geometry_.AddTriangle(vert(centre), vert(BoundaryPoint(q.min, q.max, a0)), vert(BoundaryPoint(q.min, q.max, a1)));
  }
}

void DrawList2D::DrawImage(const Sprite* sprite, const Rect& local, const Affine2D& m, const ImageStyle& style) {
  if (local.width <= 0 || local.height <= 0) return;
  const float amount = math::Clamp01(style.fillAmount);
  if (style.fill != FillMethod::None && amount <= 0) return;
  Color color = Faded(style.color);
  if (color.a <= 0) return;
  ++elements_;
  const Rgba8 c8 = Rgba8::FromColor(color);
  SetState(sprite ? sprite->texture : nullptr);

  Vec2 uvMin = sprite ? sprite->uvMin : Vec2{0, 0}, uvMax = sprite ? sprite->uvMax : Vec2{1, 1};
  LocalQuad whole{{local.x, local.y}, {local.Right(), local.Top()}, uvMin, uvMax};

  if (style.fill == FillMethod::Radial360) {
    // A radial fill stretches the whole sprite, even for the sliced kind; when full, one quad is
    // enough.
    if (amount >= 1)
      Emit(whole, m, c8, style);
    else
      EmitRadial(whole, m, c8, style);
    return;
  }

  scratch_.clear();
  const bool sliced = style.kind == ImageKind::Sliced && sprite && sprite->texture && !sprite->border.Empty();
  if (!sliced) {
    scratch_.push_back(whole);
  } else {
    Vec2 px = sprite->PixelSize();
    const SpriteBorder& b = sprite->border;
    float l = b.left * style.borderScale, r = b.right * style.borderScale;
    float bo = b.bottom * style.borderScale, t = b.top * style.borderScale;
    // Borders larger than the rectangle shrink together, as they would meet in the middle.
    if (l + r > local.width) {
      // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, keeping their ratio.
      float k = local.width / (l + r);
      l *= k;
      r *= k;
    }
    if (bo + t > local.height) {
      float k = local.height / (bo + t);
      bo *= k;
      t *= k;
    }
    const float xs[4] = {local.x, local.x + l, local.Right() - r, local.Right()};
    const float ys[4] = {local.y, local.y + bo, local.Top() - t, local.Top()};
    // UV cuts use the unscaled border, so borderScale and shrinking change the drawn size but not
    // the part of the sprite shown. A border of 8 in 32 pixels takes a quarter of the UV range.
    const float us[4] = {uvMin.x, uvMin.x + (px.x > 0 ? b.left / px.x : 0) * (uvMax.x - uvMin.x),
                         uvMax.x - (px.x > 0 ? b.right / px.x : 0) * (uvMax.x - uvMin.x), uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + (px.y > 0 ? b.bottom / px.y : 0) * (uvMax.y - uvMin.y),
                         uvMax.y - (px.y > 0 ? b.top / px.y : 0) * (uvMax.y - uvMin.y), uvMax.y};
    // Cells without width or height, such as those of a missing border, are left out.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        if (xs[col + 1] > xs[col] && ys[row + 1] > ys[row])
          scratch_.push_back({{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]}});
  }

  // Linear fills clip the quads to the filled part of the rectangle.
  float clipMinX = local.x, clipMaxX = local.Right(), clipMinY = local.y, clipMaxY = local.Top();
  if (style.fill == FillMethod::Horizontal) {
    // Origin 1 fills from the right, any other value from the left: at 0.3 of a width of 100,
    // origin 1 keeps the last 30.
    if (style.fillOrigin == 1)
      clipMinX = local.Right() - local.width * amount;
    else
      clipMaxX = local.x + local.width * amount;
  } else if (style.fill == FillMethod::Vertical) {
    if (style.fillOrigin == 1)
      clipMinY = local.Top() - local.height * amount;
    else
      clipMaxY = local.y + local.height * amount;
  }
  for (LocalQuad q : scratch_) {
    LocalQuad o = q;
    o.min.x = std::max(q.min.x, clipMinX);
    o.max.x = std::min(q.max.x, clipMaxX);
    o.min.y = std::max(q.min.y, clipMinY);
    o.max.y = std::min(q.max.y, clipMaxY);
    if (o.max.x <= o.min.x || o.max.y <= o.min.y) continue;
    // UVs are cut in the same proportion as the quad, so a partial fill crops the picture instead
    // of squeezing it.
    o.uvMin = MapUv(o.min, q.min, q.max, q.uvMin, q.uvMax);
    o.uvMax = MapUv(o.max, q.min, q.max, q.uvMin, q.uvMax);
    Emit(o, m, c8, style);
  }
}

void DrawList2D::DrawRect(const Rect& local, Color color, const Affine2D& m) {
  ImageStyle style;
  style.color = color;
  DrawImage(nullptr, local, m, style);
}

void DrawList2D::DrawText(const Font& font, std::string_view utf8, const Rect& local, const TextStyle& style,
                          const Affine2D& m) {
  Color color = Faded(style.color);
  if (utf8.empty() || color.a <= 0) return;
  font.Layout(utf8, local, style, glyphs_);
  // Text that lays out to no glyphs leaves the element count and batch state untouched.
  if (glyphs_.empty()) return;
  ++elements_;
  SetState(font.Atlas());
  const Rgba8 c8 = Rgba8::FromColor(color);
  const ImageStyle plain;
  for (const GlyphQuad& g : glyphs_) Emit({g.min, g.max, g.uvMin, g.uvMax}, m, c8, plain);
}

}  // namespace engine::render
