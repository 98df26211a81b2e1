// Where the game's package finds the network's server: by default a stand-in server started
// inside the process on a loopback port, the last run's while it is free (its data under
// <data dir>/server), on the program's clock, or the server named by --server with the CA
// named by --server-ca. The embedded server's control API opens only with --server-control,
// which prints its address and this run's token.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/CommandLine.h"

namespace server {
class Server;
}

namespace app {

struct NetworkSetup {
  std::unique_ptr<server::Server> embedded;  // null when another server is used
  std::string baseAddress;
  std::filesystem::path caFile;
};

void AddNetworkOptions(engine::CommandLine& commandLine);
// Starts the embedded server (unless --server) and points the package at it. Nothing, with
// the reason in error, when it cannot.
std::unique_ptr<NetworkSetup> StartNetwork(const engine::CommandLine& commandLine, std::string& error);

}  // namespace app
