// The core's part of the deployment settings: the "core" object of config/network.json (or of
// the file named by $VORLAKIN_NETWORK_CONFIG). It holds the SDK keys and ids, the analytics API key and
// the link defaults, so no secret or host is built into the program or its assets.
#pragma once
#include <filesystem>

#include <nlohmann/json.hpp>

namespace core {

class QelvDeploymentSettings {
 public:
  // $VORLAKIN_NETWORK_CONFIG, else the source tree's config/network.json.
  static std::filesystem::path File();
  // The "core" object, read once per process; an empty object (after a logged error that names
  // the file but never its contents) when the file is missing or malformed.
  static const nlohmann::json& Core();
  // Tests: uses this object instead of the file until the process state is reset.
  static void SetCoreForTests(nlohmann::json core);
};

}  // namespace core
