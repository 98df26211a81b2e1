/*
 * Converts pictures between the in-memory form, bottom row first, and texture data, top row first,
 * and moves them to and from PNG files. Writing goes through ToTextureData and then the encoder,
 * while reading decodes and then goes through FromTextureData. Each direction turns the rows over
 * once, so a picture keeps its orientation on a round trip.
 */
#include "engine/render/Image.h"

#include <cstring>

#include "engine/FileIo.h"

namespace engine::render {

// The row copies below move whole pixels as four bytes each, so a padded pixel would break them.
static_assert(sizeof(Rgba8) == 4);

Rgba8 Rgba8::FromColor(Color c) {
  // Rounded half up; the value is never negative, so truncation does it without a library call.
  auto to8 = [](float v) { return static_cast<std::uint8_t>(math::Clamp01(v) * 255.0f + 0.5f); };
  return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

// A negative size counts as 0: Image(-2, 5) is 0 wide, 5 high and has no pixels.
Image::Image(int width, int height, Rgba8 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

Rgba8 Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Image::Set(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

TextureData Image::ToTextureData() const {
  TextureData t;
  t.width = width_;
  t.height = height_;
  t.rgba.resize(pixels_.size() * 4);
  const size_t row = static_cast<size_t>(width_) * 4;
  // Row y lands at height - 1 - y: of three rows, 0 goes to 2 and 1 stays.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&t.rgba[static_cast<size_t>(height_ - 1 - y) * row], &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)],
                row);
  return t;
}

Image Image::FromTextureData(const TextureData& t) {
  // The copies below rely on this exact size: a 2 x 2 picture needs 16 bytes.
  if (t.width <= 0 || t.height <= 0 ||
      t.rgba.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4)
    return {};
  Image img(t.width, t.height);
  const size_t row = static_cast<size_t>(t.width) * 4;
  for (int y = 0; y < t.height; ++y)
    std::memcpy(&img.pixels_[static_cast<size_t>(y) * static_cast<size_t>(t.width)],
                &t.rgba[static_cast<size_t>(t.height - 1 - y) * row], row);
  return img;
}

bool Image::WritePng(const std::filesystem::path& path, std::string& error) const {
  if (Empty()) {
    error = "empty image";
    return false;
  }
  std::string png = EncodePng(ToTextureData());
  if (png.empty()) {
    error = "PNG encoding failed";
    return false;
  }
  if (!WriteFileAtomic(path, png, 0644)) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool Image::ReadPng(const std::filesystem::path& path, Image& out, std::string& error) {
  FileReadResult file = ReadWholeFile(path);
  if (!file.Ok()) {
    error = file.error.empty() ? "cannot read " + path.string() : file.error;
    return false;
  }
  std::optional<TextureData> data = DecodePng(file.data, error);
  if (!data) {
    error = path.string() + ": " + error;
    return false;
  }
  // Assigned only after decoding succeeded, so a failed read leaves the caller's image as it was.
  out = FromTextureData(*data);
  return true;
}

}  // namespace engine::render
