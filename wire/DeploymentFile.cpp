/*
 * Picks the settings path afresh on each call; an empty environment variable counts as unset.
 */
#include "wire/DeploymentFile.h"

#include <cstdlib>

namespace wire {

std::filesystem::path DeploymentFile() {
  if (const char* env = std::getenv(kDeploymentFileVariable); env && *env) return env;
  return std::filesystem::path(VK_SOURCE_DIR) / "config" / "network.json";
}

}  // namespace wire
