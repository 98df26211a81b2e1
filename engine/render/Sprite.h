// A sprite: a rectangle of a texture, with the borders a sliced (9-slice) image keeps unscaled.
#pragma once
#include <memory>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine::render {

// Texture pixels kept at their size when the image is sliced: left, bottom, right, top.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool Empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

struct Sprite {
  TexturePtr texture;       // null draws as plain colour
  Vec2 uvMin{0, 0};         // the sprite's rectangle in the texture, 0..1
  Vec2 uvMax{1, 1};
  SpriteBorder border;      // in texture pixels
  // Size in texture pixels (for the sprite's native size and slicing).
  Vec2 PixelSize() const {
    if (!texture) return {0, 0};
    return {(uvMax.x - uvMin.x) * static_cast<float>(texture->Width()),
            (uvMax.y - uvMin.y) * static_cast<float>(texture->Height())};
  }
  static Sprite FromTexture(TexturePtr t, SpriteBorder b = {}) {
    Sprite s;
    s.texture = std::move(t);
    s.border = b;
    return s;
  }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine::render
