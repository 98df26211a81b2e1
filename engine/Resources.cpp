/*
 * Turns a resource name into a path under the assets root, reads the whole file there and parses
 * it as JSON or decodes it as PNG. Each load has two steps: Resolve checks the name and builds the
 * path, then JsonFrom or TextureFrom reads and converts the file, on the calling thread or inside
 * a Loading job. A failed step is handed on as a LoadResult, so a refused name passes through
 * ReadResource with its status and text unchanged. The root override is the one piece of shared
 * state, guarded by a mutex.
 */
#include "engine/Resources.h"

#include <cstdlib>
#include <mutex>

#include "engine/FileIo.h"

#ifndef VK_SOURCE_DIR
#define VK_SOURCE_DIR "."
#endif

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::mutex gRootMutex;
// Empty means no override; read and swapped under gRootMutex.
fs::path gRootOverride;

template <typename T>
LoadResult<T> Failure(ResourceStatus status, std::string error) {
  LoadResult<T> r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

// Checks each segment between slashes as a whole: "a//b", "a/" and "../a" are refused, while
// "a/b..c" passes because its dots are only part of a segment. For "a/" the last search starts at
// the end of the name and yields an empty segment.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  for (size_t start = 0;;) {
    size_t slash = name.find('/', start);
    std::string_view seg = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Reads the resolved file; fills status and error on failure.
template <typename T>
bool ReadResource(const LoadResult<fs::path>& where, std::string_view name, std::string& data, LoadResult<T>& out) {
  if (!where.Ok()) {
    out = Failure<T>(where.status, where.error);
    return false;
  }
  FileReadResult read = ReadWholeFile(where.value);
  if (read.status == FileReadResult::Status::NotFound) {
    out = Failure<T>(ResourceStatus::NotFound,
                     "Resource not found: '" + std::string(name) + "' (no file " + where.value.string() + ")");
    return false;
  }
  if (!read.Ok()) {
    out = Failure<T>(ResourceStatus::Unreadable, "Resource '" + std::string(name) + "' unreadable: " + read.error);
    return false;
  }
  data = std::move(read.data);
  return true;
}

LoadResult<json> JsonFrom(const LoadResult<fs::path>& where, const std::string& name) {
  LoadResult<json> out;
  std::string text;
  if (!ReadResource(where, name, text, out)) return out;
  try {
    out.value = json::parse(text);
    // A LoadResult starts as NotFound, so success has to be set explicitly; a parse that throws
    // skips this line.
    out.status = ResourceStatus::Ok;
  } catch (const json::exception& e) {
    out = Failure<json>(ResourceStatus::Malformed,
                        "Resource '" + name + "' (" + where.value.string() + ") is not valid JSON: " + e.what());
  }
  return out;
}

LoadResult<TextureData> TextureFrom(const LoadResult<fs::path>& where, const std::string& name) {
  LoadResult<TextureData> out;
  std::string bytes;
  if (!ReadResource(where, name, bytes, out)) return out;
  std::string error;
  auto texture = DecodePng(bytes, error);
  if (!texture)
    return Failure<TextureData>(ResourceStatus::Malformed,
                                "Texture '" + name + "' (" + where.value.string() + "): " + error);
  out.value = std::move(*texture);
  out.status = ResourceStatus::Ok;
  return out;
}

}  // namespace

fs::path Resources::Root() {
  {
    // The path is copied out before the lock is released, so a later swap cannot change what the
    // caller got.
    std::lock_guard lock(gRootMutex);
    if (!gRootOverride.empty()) return gRootOverride;
  }
  if (const char* env = std::getenv("VORLAKIN_ASSETS"); env && *env) return fs::path(env);
  return fs::path(VK_SOURCE_DIR) / "assets";
}

fs::path Resources::SetRootOverride(fs::path root) {
  std::lock_guard lock(gRootMutex);
  // After the swap the parameter holds the previous override, which is what goes back to the
  // caller.
  std::swap(gRootOverride, root);
  return root;
}

LoadResult<fs::path> Resources::Resolve(std::string_view name, std::string_view extension) {
  if (!IsSafeName(name))
    return Failure<fs::path>(ResourceStatus::InvalidName, "Invalid resource name '" + std::string(name) + "'");
  // The extension is added only when it is missing: with ".png", both "ui/icon" and "ui/icon.png"
  // give "ui/icon.png", but "ui/icon.jpg" gives "ui/icon.jpg.png". The size test comes first
  // because the subtraction would wrap for a name shorter than the extension.
  std::string file(name);
  if (file.size() < extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
    file += extension;
  LoadResult<fs::path> r;
  r.status = ResourceStatus::Ok;
  r.value = Root() / file;
  return r;
}

LoadResult<json> Resources::LoadJson(std::string_view name) {
  return JsonFrom(Resolve(name, ".json"), std::string(name));
}

LoadResult<TextureData> Resources::LoadTexture(std::string_view name) {
  return TextureFrom(Resolve(name, ".png"), std::string(name));
}

// The name is resolved on the calling thread, so a root changed later does not move the load.
Loading<LoadResult<json>> Resources::LoadJsonAsync(std::string name) {
  auto where = Resolve(name, ".json");
  // The job captures copies of the path and name, so it needs nothing from this call's stack after
  // the return.
  return Loading<LoadResult<json>>::Start(
      [where, name] { return JsonFrom(where, name); },
      Failure<json>(ResourceStatus::Unreadable, "Resource '" + name + "' failed to load"));
}

Loading<LoadResult<TextureData>> Resources::LoadTextureAsync(std::string name) {
  auto where = Resolve(name, ".png");
  return Loading<LoadResult<TextureData>>::Start(
      [where, name] { return TextureFrom(where, name); },
      Failure<TextureData>(ResourceStatus::Unreadable, "Texture '" + name + "' failed to load"));
}

}  // namespace engine
