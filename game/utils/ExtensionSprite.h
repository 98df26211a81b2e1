// Opacity changes that keep a colour's red, green and blue.
#pragma once
#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace game::ExtensionSprite {

constexpr engine::Color SetOpacity(engine::Color color, float opacity) {
  return {color.r, color.g, color.b, opacity};
}

inline void SetOpacity(engine::Image& image, float opacity) { image.color = SetOpacity(image.color, opacity); }

}  // namespace game::ExtensionSprite
