// Opacity changes that keep a colour's red, green and blue.
#pragma once
#include "engine/Math.h"

namespace game::ExtensionSprite {

constexpr engine::Color SetOpacity(engine::Color color, float opacity) {
  return {color.r, color.g, color.b, opacity};
}

}  // namespace game::ExtensionSprite
