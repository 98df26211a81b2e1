/*
 * Reads the "core" object of the deployment file on first use and keeps it in per-run state, so
 * later calls do not touch the disk. Problems with the file are logged and give an empty object,
 * so callers of Core() always receive a value. Tests can put their own settings in place of the
 * file.
 */
#include "core/QelvDeploymentSettings.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/QelvLog.h"
#include "engine/RunState.h"

namespace core {

namespace {
constexpr const char* kSystem = "[Qelv] deployment";

struct DeploymentState {
  // Empty means not read yet, which differs from a read that gave an empty object.
  std::optional<nlohmann::json> core;
};
DeploymentState& S() { return engine::RunState<DeploymentState>(); }

nlohmann::json Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    QelvLog::LogError(kSystem, "deployment settings not found: " + file.string());
    return nlohmann::json::object();
  }
  std::stringstream text;
  text << in.rdbuf();
  // The parser's own message quotes the text it stopped at, which may be a secret: only the
  // position is reported.
  nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    QelvLog::LogError(kSystem, "deployment settings are not a JSON object: " + file.string());
    return nlohmann::json::object();
  }
  auto it = root.find("core");
  // A missing section is accepted silently; only one of the wrong type is logged.
  if (it == root.end()) return nlohmann::json::object();
  if (!it->is_object()) {
    QelvLog::LogError(kSystem, "\"core\" must be an object in " + file.string());
    return nlohmann::json::object();
  }
  return *it;
}
}  // namespace

std::filesystem::path QelvDeploymentSettings::File() {
  if (const char* env = std::getenv("VORLAKIN_NETWORK_CONFIG"); env && *env) return env;
  return std::filesystem::path(VK_SOURCE_DIR) / "config" / "network.json";
}

const nlohmann::json& QelvDeploymentSettings::Core() {
  DeploymentState& s = S();
  // A failed read is kept too, so its error is logged once and the file is not tried again during
  // the run.
  if (!s.core) s.core = Read(File());
  return *s.core;
}

// Called before the first Core(), this prevents the file from being read at all.
void QelvDeploymentSettings::SetCoreForTests(nlohmann::json core) { S().core = std::move(core); }

}  // namespace core
