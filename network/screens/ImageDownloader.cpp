/*
 * Serves game icons from a map in memory, which is filled from the preferences store at creation
 * and extended by downloads. Bytes from either source go through DecodeIcon, so the same limits
 * hold for stored and fetched icons. A new icon is put in the map, the whole map is written out as
 * JSON, and the map is then rebuilt from that text. Textures and iterators taken from the map
 * before a save therefore no longer stand for its contents. A lifetime guard drops download
 * answers that arrive after the component is destroyed.
 */
#include "network/screens/ImageDownloader.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "engine/TextureData.h"
#include "engine/crypto/Base64.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiSprites.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

namespace {

struct ImageDownloaderRun {
  ImageDownloader* instance = nullptr;
};
ImageDownloaderRun& Run() { return engine::RunState<ImageDownloaderRun>(); }

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores integers with the most significant byte first: 00 00 04 00 reads as 1024. The
// unsigned casts keep bytes above 0x7F from being sign-extended. The caller must make sure that
// four bytes exist from the given position.
std::uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

// The image's size as its header states it, read before any pixel is decoded, so that a small
// file that claims a huge picture costs nothing.
bool HeaderWithinLimits(std::string_view bytes, std::string& why) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (bytes.size() < 24 || std::string_view(bytes.data(), 8) != std::string_view(reinterpret_cast<const char*>(kPngSignature), 8) ||
      bytes.substr(12, 4) != "IHDR") {
    why = "not a PNG file";
    return false;
  }
  // Width fills bytes 16 to 19 and height 20 to 23, which is why at least 24 bytes were required
  // above. A side of 1024 passes; 0 or 1025 is refused.
  const std::uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(ImageDownloader::kMaxIconSide) ||
      h > static_cast<std::uint32_t>(ImageDownloader::kMaxIconSide)) {
    why = "a " + std::to_string(w) + " x " + std::to_string(h) + " picture is outside 1 to " +
          std::to_string(ImageDownloader::kMaxIconSide) + " pixels a side";
    return false;
  }
  return true;
}

// What the store holds: address to Base64 PNG bytes. Anything else reads as nothing.
std::map<std::string, std::string> StoredIcons() {
  std::map<std::string, std::string> icons;
  const std::string text = engine::Stores::Prefs().GetString(EncryptedSaveKeys::Textures, "");
  if (text.empty()) return icons;
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so takes the same path as JSON of the wrong kind.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    engine::Log::Warning("The stored icons are not a JSON object; the icons are downloaded again");
    return icons;
  }
  for (const auto& [url, value] : json.items())
    if (value.is_string()) icons.emplace(url, value.get<std::string>());
  return icons;
}

}  // namespace

ImageDownloader* ImageDownloader::instance() {
  auto* run = engine::FindRunState<ImageDownloaderRun>();
  return run ? run->instance : nullptr;
}

// The default download goes to Fetch on this object; the member can be replaced before the first
// GetTexture call.
ImageDownloader::ImageDownloader() {
  download = [this](const std::string& url, std::function<void(std::optional<std::string>)> done) {
    Fetch(url, std::move(done));
  };
}

// The cache is loaded before the instance is published, so whoever finds the downloader through
// instance() also finds the stored icons.
void ImageDownloader::OnCreate() {
  LoadCache();
  Run().instance = this;
}

// Resetting the guard expires the watches held by pending downloads, so their callbacks stop
// before touching this object. The instance is cleared only if it is still this one, which leaves
// a newer downloader in place.
void ImageDownloader::OnDestroy() {
  lifetime_.Reset();
  if (Run().instance == this) Run().instance = nullptr;
}

std::string ImageDownloader::IconAddress(const std::string& gameId) {
  return QuosaGamesConstants::GAME_ICON_URL_TEMPLATE() + BaseHTTPService::EscapeQueryValue(gameId) + ".png";
}

// The prefix keeps icon sprites apart from other names in the shared sprite registry.
std::string ImageDownloader::SpriteName(const std::string& textureUrl) { return "GameIcon:" + textureUrl; }

// The checks run from cheapest to dearest: file size, then the size stated in the header, then the
// full decode. Each failure leaves its reason in why and returns null.
engine::render::TexturePtr ImageDownloader::DecodeIcon(std::string_view bytes, const std::string& name, std::string& why) {
  if (bytes.size() > kMaxIconBytes) {
    why = "the file of " + std::to_string(bytes.size()) + " bytes is larger than " + std::to_string(kMaxIconBytes);
    return nullptr;
  }
  if (!HeaderWithinLimits(bytes, why)) return nullptr;
  auto data = engine::DecodePng(bytes, why);
  if (!data) return nullptr;
  // The header check saw only what the file claims; this one measures what the decoder produced.
  if (data->width > kMaxIconSide || data->height > kMaxIconSide) {
    why = "the decoded picture is larger than its header said";
    return nullptr;
  }
  return engine::render::Texture::FromTextureData(name, *data);
}

// Starts from an empty map, so an icon missing from the store disappears from memory too. One bad
// entry is logged and skipped without losing the rest.
void ImageDownloader::LoadCache() {
  textureMap.clear();
  for (const auto& [url, base64] : StoredIcons()) {
    auto bytes = engine::Base64Decode(base64);
    // This reason stands if the Base64 step fails; past that step, DecodeIcon reports its own.
    std::string why = "not Base64 text";
    engine::render::TexturePtr texture;
    if (bytes) texture = DecodeIcon(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), url, why);
    if (!texture) {
      engine::Log::Warning("A stored icon is left out: " + why);
      continue;
    }
    textureMap.emplace(url, std::move(texture));
    // Read back from the map because the local pointer was moved from just above. Registering here
    // makes stored icons drawable by name before anyone asks for them.
    engine::render::UiSprites::Register(SpriteName(url), engine::render::Sprite::FromTexture(textureMap[url]));
  }
}

void ImageDownloader::UpdateTextures() {
  nlohmann::json stored = nlohmann::json::object();
  for (const auto& [url, texture] : textureMap) {
    if (!texture) continue;
    std::string png = engine::EncodePng(texture->GetImage().ToTextureData());
    // An icon that cannot be encoded is left out of the store, and so also out of the map after
    // the reload below.
    if (png.empty()) continue;
    // PNG data is binary and JSON strings must be valid text, hence the Base64.
    stored[url] = engine::Base64Encode(engine::ByteView(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  }
  engine::Stores::Prefs().SetString(EncryptedSaveKeys::Textures, stored.dump());
  LoadCache();
}

// A cached icon reaches the handler before this call returns, so callers must be ready for both
// orders. Requests in progress are not merged: two calls for the same uncached address start two
// downloads.
void ImageDownloader::GetTexture(const std::string& textureUrl, TextureHandler resultHandler) {
  if (auto it = textureMap.find(textureUrl); it != textureMap.end()) {
    if (resultHandler) resultHandler(it->second);
    return;
  }
  if (!download) {
    if (resultHandler) resultHandler(nullptr);
    return;
  }
  // The callback uses this, so it tests the watch first. Once the downloader is gone it returns
  // without calling the handler.
  std::weak_ptr<void> alive = lifetime_.Watch();
  download(textureUrl, [this, alive, textureUrl, handler = std::move(resultHandler)](std::optional<std::string> bytes) {
    if (alive.expired()) return;
    engine::render::TexturePtr texture;
    std::string why = "the download failed";
    if (bytes) texture = DecodeIcon(*bytes, textureUrl, why);
    if (!texture) {
      engine::Log::Warning("A game icon is not shown: " + why);
      if (handler) handler(nullptr);
      return;
    }
    // If another request for this address finished first, emplace keeps the image already there.
    textureMap.emplace(textureUrl, std::move(texture));
    UpdateTextures();
    // Looked up afresh because UpdateTextures cleared and refilled the map. An icon that did not
    // survive the save and reload gives null.
    auto it = textureMap.find(textureUrl);
    if (handler) handler(it != textureMap.end() ? it->second : nullptr);
  });
}

void ImageDownloader::Fetch(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  engine::HttpRequest request;
  request.method = engine::HttpMethod::Get;
  request.url = url;
  request.timeout = std::chrono::seconds(QuosaGamesConstants::REQUEST_TIMEOUT());
  request.caFile = QuosaGamesConstants::CA_FILE();
  engine::HttpClient::Instance().Send(std::move(request), lifetime_.Watch(),
                                      [done = std::move(done)](const engine::HttpResponse& response) {
                                        // Only status 200 counts as an image; a 404 page, for
                                        // example, is reported as no bytes and never reaches the
                                        // decoder.
                                        if (!response.Answered() || response.status != 200) done(std::nullopt);
                                        else done(response.body);
                                      });
}

}  // namespace network
