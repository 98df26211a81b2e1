// A texture's pixels in memory: 8-bit RGBA rows from the top, as PNG files store them.
// The renderer uploads these; tests and tools read and write them as PNG.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextureData {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  std::uint32_t PixelAt(int x, int y) const;  // 0xRRGGBBAA
};

// The largest side a decoded texture may have; larger files are refused before decoding.
inline constexpr int kMaxTextureSide = 8192;

// Decodes PNG bytes to RGBA. Anything that is not a PNG of sane size is refused with a reason.
std::optional<TextureData> DecodePng(std::string_view bytes, std::string& error);

// Encodes to PNG bytes; empty on failure (an empty or inconsistent texture).
std::string EncodePng(const TextureData& texture);

// Writes a PNG file through an atomic replace; false (logged) on failure.
bool SavePng(const std::filesystem::path& path, const TextureData& texture);

}  // namespace engine
