// Whether a scene load request keyed by a path serves the scene at scenePath.
#pragma once
#include <string_view>

namespace core {

inline constexpr std::string_view kAssetsFolder = "Assets";
inline constexpr std::string_view kSceneExtension = ".scene";

// True when key equals the scene's path without its extension, or without the leading assets
// folder and the extension. The folder and the extension compare ignoring case, the key exactly;
// an empty key matches nothing.
bool ScenePathMatchesKey(std::string_view scenePath, std::string_view key);

}  // namespace core
