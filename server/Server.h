// The local stand-in for the network's web server, embeddable in a process: the web API over
// HTTPS on 127.0.0.1 and, on a second loopback port, the plain test-control API, which takes
// only JSON requests that carry the run's token and name a loopback Host (ControlGuard.h). State lives
// in SQLite under the data directory, beside the generated CA and certificate, so a restart
// keeps accounts, points and sessions.
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "server/DeploymentSettings.h"
#include "server/PasswordHasher.h"

namespace server {

struct ServerOptions {
  std::filesystem::path dataDir;
  int port = 0;         // 0: a free port
  // With port 0: the port of the last start, kept in the data directory, while it is free
  // (else a free one, kept for the next start).
  bool keepPort = false;
  int controlPort = 0;  // 0: a free port
  bool controlApi = true;  // false: the control API is not opened at all
  std::string controlToken;  // what X-Control-Token must hold; empty: a fresh random one per start
  // Nothing: read from DeploymentSettings::DefaultFile().
  std::optional<DeploymentSettings> deployment;
  // This game's package identifier, the store id of its entry in a new games list.
  std::string storeId = "org.vorlakin.game";
  std::shared_ptr<engine::IClock> clock;  // null: the system clock
  int passwordIterations = PasswordHasher::kDefaultIterations;
  int workerThreads = 64;  // connections served at once (each keep-alive connection holds one)
  // How long a connection may sit in the TLS handshake or between the bytes of a request
  // before it is closed: a socket that never speaks holds a worker no longer than this, and
  // the connections queued behind the workers wait for them in turn. Loopback clients speak at
  // once, so this stays short.
  std::chrono::milliseconds idleTimeout{200};
  // Connections the kernel holds for the listener before it accepts them; the library's own
  // queue of five drops the rest of a burst, and their clients wait a second to try again.
  int listenBacklog = 1024;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the database, makes the certificates when missing, binds both ports and starts
  // serving; returns once both accept connections. False (and why in error) on failure.
  bool Start(std::string* error = nullptr);
  // Stops both services and waits for them; requests in progress finish first.
  void Stop();
  bool Running() const;

  int Port() const;
  int ControlPort() const;              // 0 when the control API is not open
  std::string BaseAddress() const;     // "https://127.0.0.1:PORT/"
  std::string ControlAddress() const;  // "http://127.0.0.1:PORT/", empty when not open
  // The token every control request carries in X-Control-Token; empty when not open.
  const std::string& ControlToken() const;
  std::filesystem::path CaFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
