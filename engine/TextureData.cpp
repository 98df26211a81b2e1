#include "engine/TextureData.h"

#include <climits>
#include <cstring>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace engine {

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool Consistent(const TextureData& t) {
  return t.width > 0 && t.height > 0 && t.width <= kMaxTextureSide && t.height <= kMaxTextureSide &&
         t.rgba.size() == static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
}
std::uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

// The chunk list, read before the decoder reads the file. The decoder sizes its buffer by what a
// chunk claims before it reads the chunk, so a small file whose chunk claims gigabytes would
// cost them: a chunk that runs past the end of the file (the decoder refuses it anyway, once it
// has allocated) is refused here. And the decoder copies an empty image-data chunk that comes
// before any data through a null pointer (undefined behaviour); an empty chunk carries nothing,
// so it is left out (cleaned then holds the file without it; empty when nothing is left out).
// The layout gathers what the unpacked size is checked against.
struct PngLayout {
  std::uint64_t width = 0, height = 0;
  int depth = 0, colour = -1;
  bool rawDeflate = false;  // the "CgBI" variant: its data has no zlib header
  std::string data;         // the image-data chunks, joined
};

bool ReadChunks(std::string_view bytes, std::string& cleaned, PngLayout& layout, std::string& error) {
  size_t copied = 0;
  for (size_t at = sizeof kPngSignature; at + 8 <= bytes.size();) {
    const std::uint32_t length = BigEndian32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (at + 12 > bytes.size() || length > bytes.size() - at - 12) {
      error = "unreadable PNG: the file ends inside its " + std::string(type) + " chunk";
      return false;
    }
    if (type == "IEND") break;
    if (type == "IHDR" && length >= 13) {
      layout.width = BigEndian32(bytes, at + 8);
      layout.height = BigEndian32(bytes, at + 12);
      layout.depth = static_cast<unsigned char>(bytes[at + 16]);
      layout.colour = static_cast<unsigned char>(bytes[at + 17]);
    }
    if (type == "CgBI") layout.rawDeflate = true;
    if (type == "IDAT") layout.data.append(bytes.substr(at + 8, length));
    if (length == 0 && type == "IDAT") {
      cleaned.append(bytes.substr(copied, at - copied));
      copied = at + 12;
    }
    at += 12 + length;
  }
  if (copied != 0) cleaned.append(bytes.substr(copied));
  return true;
}

// The decoder unpacks the image data into a buffer that grows as long as the data goes on, so a
// file of a few megabytes that unpacks to gigabytes (the data compresses a thousand to one)
// would cost gigabytes whatever its header says. The data is unpacked once first into a buffer
// of twice what a picture of the header's size needs (some encoders write a little more);
// data that does not fit is refused.
bool UnpacksWithinItsSize(const PngLayout& layout, std::string& error) {
  static constexpr int kChannels[] = {1, -1, 3, 1, 2, -1, 4};
  if (layout.data.empty() || layout.colour < 0 || layout.colour > 6 || kChannels[layout.colour] < 0 || layout.depth <= 0)
    return true;  // the decoder refuses what it cannot read
  const std::uint64_t rowBytes = (layout.width * static_cast<std::uint64_t>(kChannels[layout.colour] * layout.depth) + 7) / 8;
  // Filter bytes and row rounding: one each a row, and an interlaced picture has under 2 rows
  // of passes for each of its rows.
  const std::uint64_t needed = layout.height * rowBytes + 4 * (layout.height + 8);
  const std::uint64_t bound = 2 * needed + 4096;
  if (bound > static_cast<std::uint64_t>(INT_MAX) || layout.data.size() > static_cast<size_t>(INT_MAX)) return true;
  std::string out(static_cast<size_t>(bound), '\0');
  const int unpacked =
      layout.rawDeflate
          ? stbi_zlib_decode_noheader_buffer(out.data(), static_cast<int>(bound), layout.data.data(), static_cast<int>(layout.data.size()))
          : stbi_zlib_decode_buffer(out.data(), static_cast<int>(bound), layout.data.data(), static_cast<int>(layout.data.size()));
  if (unpacked < 0) {
    error = "unreadable PNG: its image data is corrupt or unpacks to more than a " + std::to_string(layout.width) + "x" +
            std::to_string(layout.height) + " picture holds";
    return false;
  }
  return true;
}
}  // namespace

std::uint32_t TextureData::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::optional<TextureData> DecodePng(std::string_view bytes, std::string& error) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  if (bytes.size() > INT_MAX) {
    error = "file too large";
    return std::nullopt;
  }
  std::string cleaned;
  PngLayout layout;
  if (!ReadChunks(bytes, cleaned, layout, error)) return std::nullopt;
  if (!cleaned.empty()) bytes = cleaned;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
    error = std::string("unreadable PNG: ") + stbi_failure_reason();
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
    error = "PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
            std::to_string(kMaxTextureSide) + " on a side";
    return std::nullopt;
  }
  if (!UnpacksWithinItsSize(layout, error)) return std::nullopt;
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
  if (!pixels) {
    error = std::string("unreadable PNG: ") + stbi_failure_reason();
    return std::nullopt;
  }
  TextureData texture;
  texture.width = w;
  texture.height = h;
  texture.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return texture;
}

std::string EncodePng(const TextureData& texture) {
  std::string out;
  if (!Consistent(texture)) return out;
  if (!stbi_write_png_to_func(AppendBytes, &out, texture.width, texture.height, 4, texture.rgba.data(),
                              texture.width * 4))
    out.clear();
  return out;
}

bool SavePng(const std::filesystem::path& path, const TextureData& texture) {
  std::string bytes = EncodePng(texture);
  if (bytes.empty()) {
    Log::Error("Could not encode a PNG for '" + path.string() + "': empty or inconsistent texture");
    return false;
  }
  return WriteFileAtomic(path, bytes, 0644);
}

}  // namespace engine
