/*
 * Looks for the named file under the source tree's assets, or under VORLAKIN_ASSETS when that is
 * set and not empty, and parses it whole.
 */
#include "core/QelvAssets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace core {

bool LoadSettingsJson(std::string_view name, nlohmann::json& out, std::string& error) {
  std::filesystem::path root = VK_SOURCE_DIR "/assets";
  if (const char* env = std::getenv("VORLAKIN_ASSETS"); env && *env) root = env;
  std::filesystem::path file = root / "settings" / (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "asset not found: " + file.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns off parse exceptions; bad text leaves a discarded value in out, so
  // use out only after a true result.
  out = nlohmann::json::parse(text.str(), nullptr, false);
  if (out.is_discarded()) {
    error = "asset is not valid JSON: " + file.string();
    return false;
  }
  return true;
}

}  // namespace core
