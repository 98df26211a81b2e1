// The games' icons: each address is downloaded once and kept, as PNG bytes under "textures" in
// the package's store, so later runs show it without a request. Every new icon rewrites the
// whole store entry and reloads the cache from it; the cache has no size limit. An icon larger
// than kMaxIconSide on a side or kMaxIconBytes in its file, or one that does not decode, is
// never cached and its request answers nothing. One per run (instance()). Main thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/net/LifetimeGuard.h"
#include "engine/render/Texture.h"

namespace network {

class ImageDownloader : public engine::Component {
 public:
  using TextureHandler = std::function<void(engine::render::TexturePtr)>;
  // Gets an address's bytes: nothing on any failure. Calls back exactly once, later.
  using Download = std::function<void(const std::string& url, std::function<void(std::optional<std::string>)>)>;

  static constexpr int kMaxIconSide = 1024;
  static constexpr std::size_t kMaxIconBytes = 4 * 1024 * 1024;

  // The run's downloader, null before one is created or after it is destroyed.
  static ImageDownloader* instance();

  // Address to image.
  std::map<std::string, engine::render::TexturePtr> textureMap;
  // The web (HTTPS with the package's trust) unless a test gives another.
  Download download;

  ImageDownloader();
  void OnCreate() override;
  void OnDestroy() override;

  // The cached image at once, else the downloaded one in a later frame; null when the
  // download fails or its bytes are not an acceptable image.
  void GetTexture(const std::string& textureUrl, TextureHandler resultHandler);
  // Saves every cached image and reloads the cache from what was saved.
  void UpdateTextures();

  // The icon of a game: the icon folder followed by the percent-encoded id and ".png".
  static std::string IconAddress(const std::string& gameId);
  // PNG bytes to an image within the limits; nothing (and why) otherwise.
  static engine::render::TexturePtr DecodeIcon(std::string_view bytes, const std::string& name, std::string& why);
  // The name a UI image draws a cached icon under (registered with the UI sprites).
  static std::string SpriteName(const std::string& textureUrl);

 private:
  void LoadCache();
  void Fetch(const std::string& url, std::function<void(std::optional<std::string>)> done);

  engine::LifetimeGuard lifetime_;
};

}  // namespace network
