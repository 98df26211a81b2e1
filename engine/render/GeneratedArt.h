// The built-in sprites and textures, drawn by code (anti-aliased distance shapes), so the
// repository carries no downloaded pictures. White ones are tinted by their image's colour.
// The drawn textures are cached for the process: the same pixels for every run, drawn once.
#pragma once
#include <optional>
#include <string_view>

#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine::render {

enum class ArtKind { White, RoundButton, Panel, Coin, StickCircle, StickKnob, Hand, DottedLine, Particle };

class GeneratedArt {
 public:
  // "White", "RoundButton", "Panel", "Coin", "StickCircle", "StickKnob", "Hand", "DottedLine", "Particle".
  static const char* Name(ArtKind kind);
  static std::optional<ArtKind> FromName(std::string_view name);

  // A fresh picture of the kind.
  static Image Draw(ArtKind kind);
  // One shared texture per kind, drawn on first request (thread-safe).
  static TexturePtr GetTexture(ArtKind kind);
  // The whole texture as a sprite, with the slicing borders the kind is designed for.
  static Sprite GetSprite(ArtKind kind);
};

}  // namespace engine::render
