/*
 * Strips the extension from a scene path, then compares the key with the remaining stem, first
 * whole and then without the assets folder.
 */
#include "core/ScenePathMatch.h"

#include <cctype>

namespace core {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool ScenePathMatchesKey(std::string_view scenePath, std::string_view key) {
  // The length test keeps the subtraction below from wrapping around.
  if (key.empty() || scenePath.size() < kSceneExtension.size()) return false;
  std::string_view ext = scenePath.substr(scenePath.size() - kSceneExtension.size());
  if (!EqualsIgnoreCase(ext, kSceneExtension)) return false;
  std::string_view stem = scenePath.substr(0, scenePath.size() - kSceneExtension.size());
  if (stem == key) return true;
  // The size test guards the index, and the required slash keeps "AssetsOld/Intro" from counting
  // as inside the folder.
  if (stem.size() <= kAssetsFolder.size() || stem[kAssetsFolder.size()] != '/') return false;
  if (!EqualsIgnoreCase(stem.substr(0, kAssetsFolder.size()), kAssetsFolder)) return false;
  return stem.substr(kAssetsFolder.size() + 1) == key;
}

}  // namespace core
