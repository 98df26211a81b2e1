// Where the deployment's network settings live, for the client package and the server alike:
// the file the environment names, else the repository's config/network.json. Each side reads
// its own members from it.
#pragma once
#include <filesystem>

namespace wire {

inline constexpr const char* kDeploymentFileVariable = "VORLAKIN_NETWORK_CONFIG";

std::filesystem::path DeploymentFile();

}  // namespace wire
