#include "app/AppNetwork.h"

#include <cstdio>
#include <cstdlib>

#include "app/AccountRound.h"

#include "engine/Clock.h"
#include "engine/Url.h"
#include "network/client/NetworkConfig.h"
#include "network/client/PointsJournal.h"
#include "network/client/QuosaGamesConstants.h"
#include "server/Server.h"

namespace app {

void AddNetworkOptions(engine::CommandLine& commandLine) {
  commandLine.AddString("server", "URL", "use the network server at URL (https, ending in /) instead of the embedded one", "");
  commandLine.AddString("server-ca", "FILE", "the CA certificate that signed --server's certificate", "");
  commandLine.AddFlag("server-control",
                      "open the embedded server's control API and print its address and token");
  commandLine.AddString("points-journal", "FILE",
                        "tests: append what became of every points registration and request to FILE, one JSON line each", "");
}

std::unique_ptr<NetworkSetup> StartNetwork(const engine::CommandLine& commandLine, std::string& error) {
  std::string loadError;
  auto config = network::NetworkConfig::Load(&loadError);
  if (!config) {
    error = "network settings: " + loadError;
    return nullptr;
  }
  if (commandLine.Given("points-journal") && !network::PointsJournal::Open(commandLine.String("points-journal"))) {
    error = "cannot open the points journal " + commandLine.String("points-journal");
    return nullptr;
  }
  auto setup = std::make_unique<NetworkSetup>();
  const std::string other = commandLine.String("server");
  const bool control = commandLine.Flag("server-control");
  if (!other.empty() && control) {
    error = "--server-control opens the embedded server's control API; another server (--server) has its own";
    return nullptr;
  }
  if (!other.empty()) {
    if (!engine::IsAbsoluteWebUrl(other) || other.rfind("https://", 0) != 0 || other.back() != '/') {
      error = "--server must be an https address ending in /";
      return nullptr;
    }
    setup->baseAddress = other;
    setup->caFile = commandLine.String("server-ca");
    // The account round reads its verification mail from the other server's control API.
    if (WantsAccountRound(commandLine) && commandLine.Int("autoplay-control") > 0) {
      const char* token = std::getenv("VORLAKIN_CONTROL_TOKEN");
      SetEmbeddedControl(static_cast<int>(commandLine.Int("autoplay-control")), token ? token : "");
    }
  } else {
    server::ServerOptions options;
    options.dataDir = commandLine.DataDir() / "server";
    // The same address from run to run, so the icons cached under their addresses stay found.
    options.keepPort = true;
    // The program's clock, so --clock-offset moves the server's sessions, tokens and refills
    // together with the package's times.
    options.clock = engine::Clock::Current();
    // Closed unless asked: any local web page could otherwise reach it.
    options.controlApi = control || WantsAccountRound(commandLine);
    setup->embedded = std::make_unique<server::Server>(std::move(options));
    if (!setup->embedded->Start(&error)) {
      error = "embedded server: " + error;
      return nullptr;
    }
    if (control)
      std::printf("vorlakin: server control %s control-token=%s\n", setup->embedded->ControlAddress().c_str(),
                  setup->embedded->ControlToken().c_str());
    if (setup->embedded->ControlPort() != 0)
      SetEmbeddedControl(setup->embedded->ControlPort(), setup->embedded->ControlToken());
    setup->baseAddress = setup->embedded->BaseAddress();
    setup->caFile = setup->embedded->CaFile();
  }
  // The development switch stays as the deployment set it; either way the one server in use
  // answers, with the time-out and the debug buttons that the switch selects.
  config->productionServerUrl = setup->baseAddress;
  config->developmentServerUrl = setup->baseAddress;
  config->caFile = setup->caFile.string();
  network::QuosaGamesConstants::Configure(*config);
  return setup;
}

}  // namespace app
