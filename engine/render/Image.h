// An RGBA8 picture in memory, rows bottom to top (as GL reads and samples them), with PNG
// encoding and decoding. Used for textures, generated art and screenshots.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/TextureData.h"

namespace engine::render {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
  static Rgba8 FromColor(Color c);
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba8 fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // (0, 0) is the bottom-left pixel. Out-of-range reads give transparent black.
  Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 c);
  const std::vector<Rgba8>& Pixels() const { return pixels_; }
  std::vector<Rgba8>& Pixels() { return pixels_; }

  // The engine's texture data keeps the top row first; these turn the rows over.
  TextureData ToTextureData() const;
  static Image FromTextureData(const TextureData& data);

  // PNG through the engine's encoder and its atomic file write (a failed write never leaves
  // a torn file). Returns false with `error` filled on failure.
  bool WritePng(const std::filesystem::path& path, std::string& error) const;
  static bool ReadPng(const std::filesystem::path& path, Image& out, std::string& error);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgba8> pixels_;
};

}  // namespace engine::render
