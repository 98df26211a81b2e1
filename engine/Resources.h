// Resources by name from the assets folder: JSON assets and PNG textures, loaded at once or in
// the background. A missing, unreadable or malformed resource is a result, never a throw.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Loading.h"
#include "engine/TextureData.h"

namespace engine {

enum class ResourceStatus { Ok, NotFound, InvalidName, Unreadable, Malformed };

template <typename T>
struct LoadResult {
  ResourceStatus status = ResourceStatus::NotFound;
  T value{};
  std::string error;  // says what and where; empty when Ok
  bool Ok() const { return status == ResourceStatus::Ok; }
  explicit operator bool() const { return Ok(); }
};

class Resources {
 public:
  // The assets folder: the override set by a test, else $VORLAKIN_ASSETS, else the source tree's.
  static std::filesystem::path Root();
  // Tests: sets the override (empty: none) and returns the previous one.
  static std::filesystem::path SetRootOverride(std::filesystem::path root);

  // The file for a name ("settings/QelvGameSettings" -> <root>/settings/QelvGameSettings.json).
  // Names are relative, '/'-separated, with no empty, "." or ".." segment.
  static LoadResult<std::filesystem::path> Resolve(std::string_view name, std::string_view extension);

  static LoadResult<nlohmann::json> LoadJson(std::string_view name);         // <name>.json
  static LoadResult<TextureData> LoadTexture(std::string_view name);         // <name>.png
  static Loading<LoadResult<nlohmann::json>> LoadJsonAsync(std::string name);
  static Loading<LoadResult<TextureData>> LoadTextureAsync(std::string name);
};

// Sets the assets root for a scope and restores the previous override.
class ScopedAssetsRoot {
 public:
  explicit ScopedAssetsRoot(std::filesystem::path root) : previous_(Resources::SetRootOverride(std::move(root))) {}
  ~ScopedAssetsRoot() { Resources::SetRootOverride(previous_); }
  ScopedAssetsRoot(const ScopedAssetsRoot&) = delete;
  ScopedAssetsRoot& operator=(const ScopedAssetsRoot&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace engine
