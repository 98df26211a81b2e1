/*
 * Wraps the engine's resource loads in a timer and returns their results unchanged. All four loads
 * pass through Timed, which runs the call on the spot, logs the elapsed time and hands the result
 * back.
 */
#include "core/QelvResourcesPerformanceLogger.h"

#include <cstdio>

#include "engine/Log.h"

namespace core {

namespace {
// The callable runs before Timed returns, so the callers' lambdas may capture path by reference.
// If it throws, the exception passes through and no line is written.
template <typename Fn>
auto Timed(const char* operation, std::string_view path, const char* type, Fn&& fn) {
  auto start = std::chrono::steady_clock::now();
  auto result = fn();
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  engine::Log::Info(std::string(operation) + "(" + std::string(path) + ", " + type +
                    ") Time: " + QelvResourcesPerformanceLogger::FormatElapsed(elapsed));
  return result;
}
}  // namespace

std::string QelvResourcesPerformanceLogger::FormatElapsed(std::chrono::nanoseconds elapsed) {
  // For 1,250,000,000 ns this gives 12,500,000 ticks: one whole second and a remainder of
  // 2,500,000, printed as "00:00:01.2500000".
  long long ticks = elapsed.count() / 100;  // tenths of a microsecond
  if (ticks < 0) ticks = 0;
  long long totalSeconds = ticks / 10'000'000;
  char buffer[48];
  // Hours are not wrapped into days, so 90,000 seconds print as "25:00:00.0000000".
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%07lld", totalSeconds / 3600, totalSeconds / 60 % 60,
                totalSeconds % 60, ticks % 10'000'000);
  return buffer;
}

engine::LoadResult<nlohmann::json> QelvResourcesPerformanceLogger::LoadJson(std::string_view path) {
  return Timed("Load", path, "json", [&] { return engine::Resources::LoadJson(path); });
}

engine::LoadResult<engine::TextureData> QelvResourcesPerformanceLogger::LoadTexture(std::string_view path) {
  return Timed("Load", path, "texture", [&] { return engine::Resources::LoadTexture(path); });
}

engine::Loading<engine::LoadResult<nlohmann::json>> QelvResourcesPerformanceLogger::LoadJsonAsync(std::string path) {
  return Timed("LoadAsync", path, "json", [&] { return engine::Resources::LoadJsonAsync(path); });
}

engine::Loading<engine::LoadResult<engine::TextureData>> QelvResourcesPerformanceLogger::LoadTextureAsync(
    std::string path) {
  return Timed("LoadAsync", path, "texture", [&] { return engine::Resources::LoadTextureAsync(path); });
}

}  // namespace core
