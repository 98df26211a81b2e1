/*
 * Gives each texture constructed here its own id from an atomic counter, so several threads may
 * make textures, and moves the version on when the image is replaced.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace engine::render {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
}

Texture::Texture(std::string name, Image image, TextureWrap wrap, TextureFilter filter, bool mipmaps)
    : name_(std::move(name)), id_(nextTextureId++), image_(std::move(image)), wrap_(wrap), filter_(filter),
      mipmaps_(mipmaps) {}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  ++version_;
}

}  // namespace engine::render
