// The icon cache's reader of downloaded bytes: the PNG header limits, then the decoder.
#include "engine/TextureData.h"
#include "fuzz/FuzzSupport.h"
#include "network/screens/ImageDownloader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto icon = network::ImageDownloader::DecodeIcon(fuzz::AsText(data, size), "fuzz", why);
  if (!icon) {
    // A refusal always says why (the log line names it).
    if (why.empty()) __builtin_trap();
    return 0;
  }
  const int side = network::ImageDownloader::kMaxIconSide;
  if (icon->Width() < 1 || icon->Height() < 1 || icon->Width() > side || icon->Height() > side) __builtin_trap();
  // What is accepted is cached: saved as PNG and read back at the next start, so the saved
  // bytes must be accepted again, with the same picture.
  auto texture = icon->GetImage().ToTextureData();
  std::string png = engine::EncodePng(texture);
  if (png.empty()) __builtin_trap();
  std::string again;
  auto reloaded = network::ImageDownloader::DecodeIcon(png, "fuzz", again);
  if (!reloaded || reloaded->GetImage().ToTextureData().rgba != texture.rgba) __builtin_trap();
  return 0;
}
