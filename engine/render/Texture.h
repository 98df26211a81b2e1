// A texture: an image plus how it is sampled. The picture lives on the CPU; a GL back end
// uploads it on first use and again whenever its version moves on, so textures can be made
// and changed without a context (headless tests, generated art).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Image.h"

namespace engine::render {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Linear, Nearest };
// Alpha textures keep one channel (the glyph atlas): sampled as white with that alpha.
enum class TextureFormat { Rgba, Alpha };

class Texture {
 public:
  Texture(std::string name, Image image, TextureWrap wrap = TextureWrap::Clamp,
          TextureFilter filter = TextureFilter::Linear, bool mipmaps = false);

  // A texture from the engine's texture data (as loaded by Resources::LoadTexture).
  static std::shared_ptr<Texture> FromTextureData(std::string name, const TextureData& data,
                                                  TextureWrap wrap = TextureWrap::Clamp, bool mipmaps = false) {
    return std::make_shared<Texture>(std::move(name), Image::FromTextureData(data), wrap, TextureFilter::Linear, mipmaps);
  }

  const std::string& Name() const { return name_; }
  std::uint64_t Id() const { return id_; }
  std::uint64_t Version() const { return version_; }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  const Image& GetImage() const { return image_; }
  TextureWrap Wrap() const { return wrap_; }
  TextureFilter Filter() const { return filter_; }
  TextureFormat Format() const { return format_; }
  bool Mipmaps() const { return mipmaps_; }

  void SetImage(Image image);
  void SetWrap(TextureWrap wrap) { wrap_ = wrap; ++version_; }
  void SetFilter(TextureFilter filter) { filter_ = filter; ++version_; }
  // Only the alpha channel is uploaded (a quarter of the memory), colour reads as white.
  void SetFormat(TextureFormat format) { format_ = format; ++version_; }

 private:
  std::string name_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
  Image image_;
  TextureWrap wrap_;
  TextureFilter filter_;
  TextureFormat format_ = TextureFormat::Rgba;
  bool mipmaps_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine::render
