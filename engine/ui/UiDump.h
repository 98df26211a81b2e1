// The UI tree as JSON, so screens can be checked without pixels: every element under the root
// canvases with its name, active flags, kinds, text, whether a control is interactable, and its
// children.
#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class UiDump {
 public:
  static nlohmann::json Tree();
  // Writes the tree atomically; false with error filled on failure.
  static bool Write(const std::filesystem::path& file, std::string& error);
};

}  // namespace engine
