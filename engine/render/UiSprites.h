// The sprites UI images draw by name: those the game registers (loaded pictures, atlas parts),
// then the built-in generated art ("Panel", "RoundButton", ...). Thread-safe.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"

namespace engine::render {

class UiSprites {
 public:
  // Replaces a sprite of the same name (a registered one hides generated art of that name).
  static void Register(std::string name, Sprite sprite);
  static void Unregister(std::string_view name);
  static bool Exists(std::string_view name);
  static std::optional<Sprite> Find(std::string_view name);
};

}  // namespace engine::render
