// Times the engine's resource loads and writes one info line per operation, for finding slow
// loads. Nothing routes loads through it unless a caller does: its installation does nothing.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace core {

class QelvResourcesPerformanceLogger {
 public:
  // The start-up installation hook; it leaves the engine's own loading in place.
  static void Install() {}

  // "Load({0}, {1}) Time: {2}"
  static engine::LoadResult<nlohmann::json> LoadJson(std::string_view path);
  static engine::LoadResult<engine::TextureData> LoadTexture(std::string_view path);
  // "LoadAsync({0}, {1}) Time: {2}", the time it took to start the load.
  static engine::Loading<engine::LoadResult<nlohmann::json>> LoadJsonAsync(std::string path);
  static engine::Loading<engine::LoadResult<engine::TextureData>> LoadTextureAsync(std::string path);

  // hours:minutes:seconds with seven decimals, "00:00:01.2500000".
  static std::string FormatElapsed(std::chrono::nanoseconds elapsed);
};

}  // namespace core
