/*
 * Rasterises slingshot pictures from distance functions and registers them as UI sprites. For each
 * pixel, Draw measures the distance to segments and circles, Cover turns it into an opacity, and
 * Blend lays a palette colour over what is already there. Later shapes cover earlier ones, so the
 * order of the Blend calls is part of the picture.
 */
#include "game/skins/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Texture.h"
#include "engine/render/UiSprites.h"
#include "game/skins/Skins.h"

namespace game {

using engine::Vec2;
using engine::render::Image;
using engine::render::Rgba8;

namespace {
// The frame colour paints the handle and arms, band the strap and pouch, and accent the highlight
// and shop backdrop.
struct Palette {
  engine::Color frame, band, accent;
};
// Rows are indexed by skin number, so a larger kCount needs a new row here too.
const Palette kPalettes[Skins::kCount] = {
    {{0.55f, 0.35f, 0.18f, 1}, {0.85f, 0.2f, 0.2f, 1}, {0.95f, 0.8f, 0.55f, 1}},   // wood
    {{0.18f, 0.55f, 0.25f, 1}, {0.95f, 0.85f, 0.2f, 1}, {0.6f, 0.9f, 0.45f, 1}},   // forest
    {{0.85f, 0.32f, 0.1f, 1}, {0.25f, 0.2f, 0.2f, 1}, {1.0f, 0.75f, 0.2f, 1}},     // ember
    {{0.45f, 0.22f, 0.7f, 1}, {1.0f, 0.82f, 0.25f, 1}, {0.85f, 0.7f, 1.0f, 1}},    // royal
};

// Projects p onto the segment and clamps to its ends. For a = (0,0), b = (10,0), p = (13,4), t is
// 1.3 clamped to 1, leaving (3,4) and a distance of 5. The 1e-6 floor avoids dividing by zero when
// a equals b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / std::max(1e-6f, ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
  Vec2 d = ap - ab * t;
  return d.Length();
}

// Coverage of a shape edge at signed distance d (negative inside), one pixel wide.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Source-over blending with colour kept unmultiplied by alpha. An opaque colour at coverage 0.5 on
// an empty pixel gives alpha 0.5 and the full colour, so soft edges do not darken.
void Blend(Image& img, int x, int y, engine::Color c, float coverage) {
  if (coverage <= 0) return;
  Rgba8 dst = img.At(x, y);
  engine::Color under = dst.ToColor();
  float a = c.a * coverage;
  float outA = a + under.a * (1 - a);
  auto mix = [&](float s, float u) { return outA > 0 ? (s * a + u * under.a * (1 - a)) / outA : 0.0f; };
  img.Set(x, y, Rgba8::FromColor({mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), outA}));
}
}  // namespace

Image SkinArt::Draw(int skin, Kind kind, int size) {
  // An out-of-range skin borrows the nearest palette: -1 draws as skin 0.
  const Palette& pal = kPalettes[std::clamp(skin, 0, Skins::kCount - 1)];
  Image img(size, size);
  const float s = static_cast<float>(size);
  // The slingshot: a handle, two arms forking from the middle, the band between the tips.
  const Vec2 base{0.5f * s, 0.1f * s}, fork{0.5f * s, 0.45f * s};
  const Vec2 left{0.25f * s, 0.85f * s}, right{0.75f * s, 0.85f * s};
  // Everything scales with size: at 256 the frame's half-width is 16.64 pixels and the arm tips
  // lie at y 217.6, with row 0 at the handle's end.
  const float thick = 0.065f * s, band = 0.02f * s;
  const engine::Color black{0, 0, 0, 1};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      if (kind == Kind::Shop) {
        float r = (p - Vec2{0.5f * s, 0.5f * s}).Length() - 0.47f * s;
        Blend(img, x, y, {pal.accent.r, pal.accent.g, pal.accent.b, 0.45f}, Cover(r));
      }
      // The smallest distance joins the three segments into one shape; subtracting the half-width
      // makes it negative inside.
      float frame = std::min({SegmentDistance(p, base, fork), SegmentDistance(p, fork, left),
                              SegmentDistance(p, fork, right)}) -
                    thick;
      float strap = SegmentDistance(p, left, Vec2{0.5f * s, 0.62f * s}) - band;
      strap = std::min(strap, SegmentDistance(p, right, Vec2{0.5f * s, 0.62f * s}) - band);
      float pouch = (p - Vec2{0.5f * s, 0.62f * s}).Length() - 0.045f * s;
      if (kind == Kind::Silhouette) {
        // The parts are merged before blending, so overlapping edges are covered once.
        Blend(img, x, y, black, Cover(std::min({frame, strap, pouch})));
        continue;
      }
      // The band goes first so that the frame hides its ends at the arm tips.
      Blend(img, x, y, pal.band, Cover(std::min(strap, pouch)));
      Blend(img, x, y, pal.frame, Cover(frame));
      // A highlight along the frame's inner edge.
      float shine = std::min({SegmentDistance(p, base + Vec2{-thick * 0.4f, 0}, fork + Vec2{-thick * 0.4f, 0}),
                              SegmentDistance(p, fork + Vec2{-thick * 0.3f, thick * 0.3f}, left)}) -
                    thick * 0.25f;
      // Taking the larger distance keeps only the overlap, so the highlight cannot spill outside
      // the frame.
      Blend(img, x, y, {pal.accent.r, pal.accent.g, pal.accent.b, 0.6f}, Cover(std::max(shine, frame)));
    }
  }
  return img;
}

std::vector<std::pair<std::string, Image>> SkinArt::All() {
  std::vector<std::pair<std::string, Image>> out;
  for (int i = 0; i < Skins::kCount; ++i) {
    std::string n = std::to_string(i);
    out.emplace_back("SkinMain" + n, Draw(i, Kind::Main));
    out.emplace_back("SkinSilhouette" + n, Draw(i, Kind::Silhouette));
    out.emplace_back("ShopSkin" + n, Draw(i, Kind::Shop));
  }
  return out;
}

void SkinArt::RegisterSprites() {
  for (auto& [name, image] : All()) {
    auto texture = std::make_shared<engine::render::Texture>(name, image);
    engine::render::UiSprites::Register(name, engine::render::Sprite::FromTexture(std::move(texture)));
  }
}

}  // namespace game
