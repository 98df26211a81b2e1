// vorlakin-server: the local stand-in for the network's web server as a program of its own.
//   vorlakin-server --data-dir DIR [--port P] [--control-port Q] [--config FILE] [--verbose]
// Prints one line with its base address, the CA file, the control address and the control
// token once it serves, and stops cleanly on SIGTERM or SIGINT.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "server/Server.h"

namespace {

void Usage() {
  std::cerr << "usage: vorlakin-server --data-dir DIR [--port P] [--control-port Q] [--config FILE] [--verbose]\n";
}

bool ParsePort(std::string_view text, int& port) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && ptr == text.data() + text.size() && port >= 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  server::ServerOptions options;
  std::string configFile;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--data-dir") {
      const char* v = value();
      if (!v) return Usage(), 2;
      options.dataDir = v;
    } else if (arg == "--port" || arg == "--control-port") {
      const char* v = value();
      int port = 0;
      if (!v || !ParsePort(v, port)) return Usage(), 2;
      (arg == "--port" ? options.port : options.controlPort) = port;
    } else if (arg == "--config") {
      const char* v = value();
      if (!v) return Usage(), 2;
      configFile = v;
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      return Usage(), 2;
    }
  }
  if (options.dataDir.empty()) return Usage(), 2;
  engine::Log::SetSink(std::make_shared<engine::TerminalLogSink>(verbose));

  if (!configFile.empty()) {
    std::string why;
    auto settings = server::DeploymentSettings::LoadFile(configFile, &why);
    if (!settings) {
      std::cerr << "vorlakin-server: " << why << "\n";
      return 1;
    }
    options.deployment = *settings;
  }

  // The signals are taken by sigwait below, not by a handler that could run on any thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  server::Server srv(options);
  std::string error;
  if (!srv.Start(&error)) {
    std::cerr << "vorlakin-server: " << error << "\n";
    return 1;
  }
  std::cout << "vorlakin-server ready " << srv.BaseAddress() << " ca=" << srv.CaFile().string()
            << " control=" << srv.ControlAddress() << " control-token=" << srv.ControlToken() << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  srv.Stop();
  return 0;
}
