/*
 * Hashes the game id and paints every pixel from that hash alone, so equal ids and sizes give
 * equal pixels. The low 16 bits pick the hue, from which the two gradient colours and the ring
 * colour are offset, and the next eight bits set the ring's radius. The finished RGBA buffer is
 * then encoded as PNG.
 */
#include "server/IconPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/TextureData.h"

namespace server {

namespace {

struct Rgb {
  float r, g, b;
};

// FNV-1a: a stable hash, so an icon looks the same on every start.
std::uint32_t Hash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

Rgb FromHue(float hue, float saturation, float value) {
  // The fraction wraps hues above 1, which the offsets in PaintGameIcon can produce, and is then
  // split into six sectors. Hue 0.5 gives h = 3 and x = c, so green and blue are equal.
  float h = std::fmod(hue, 1.0f) * 6.0f;
  float c = value * saturation;
  float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
  float m = value - c;
  Rgb rgb{0, 0, 0};
  switch (static_cast<int>(h)) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
  }
  return {rgb.r + m, rgb.g + m, rgb.b + m};
}

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<std::uint8_t> PaintGameIcon(std::string_view gameId, int size) {
  std::uint32_t h = Hash(gameId);
  float hue = static_cast<float>(h & 0xffff) / 65536.0f;
  Rgb top = FromHue(hue, 0.65f, 0.95f);
  Rgb bottom = FromHue(hue + 0.12f, 0.8f, 0.55f);
  Rgb ring = FromHue(hue + 0.5f, 0.25f, 1.0f);
  // Ranges from 0.28 to 0.38 of the icon's width, so the ring stays inside the edges.
  float ringRadius = 0.28f + static_cast<float>((h >> 16) & 0xff) / 255.0f * 0.1f;

  engine::TextureData texture{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size) * size * 4)};
  auto& pixels = texture.rgba;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float t = (u + v) * 0.5f;
      Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
      float d = std::hypot(u - 0.5f, v - 0.5f);
      // Full strength on the radius, fading to nothing four pixels away at any size; two pixels
      // off gives 0.5.
      float ringness = std::clamp(1.0f - std::fabs(d - ringRadius) * size / 4.0f, 0.0f, 1.0f);
      c = {c.r + (ring.r - c.r) * ringness, c.g + (ring.g - c.g) * ringness, c.b + (ring.b - c.b) * ringness};
      std::uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = Channel(c.r);
      p[1] = Channel(c.g);
      p[2] = Channel(c.b);
      p[3] = 255;
    }
  }
  std::string png = engine::EncodePng(texture);
  return std::vector<std::uint8_t>(png.begin(), png.end());
}

}  // namespace server
