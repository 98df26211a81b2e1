// Network settings for a test's scope: a known pass phrase and, when given, a server to use.
#pragma once
#include <string>

#include "network/client/QuosaGamesConstants.h"

namespace testsupport {

inline constexpr const char* kTestPassPhrase = "TestPassPhrase0123456789";

// The production address and the CA file are the caller's to choose. The development address stays
// fixed, so a server passed in serverBase is reached through the production setting. The {server}
// markers are stored as written, with nothing filled in here.
inline network::NetworkConfig TestNetworkConfig(const std::string& serverBase = "https://127.0.0.1:5443/",
                                                const std::string& caFile = {}) {
  network::NetworkConfig c;
  c.passPhrase = kTestPassPhrase;
  c.productionServerUrl = serverBase;
  c.developmentServerUrl = "https://127.0.0.1:5001/";
  c.caFile = caFile;
  c.webUrlAppLink = "{server}site/";
  c.gameIconUrlTemplate = "{server}assets/images/gameicons/";
  c.aadsUrl = "{server}ads/";
  c.applicationIdentifier = "org.vorlakin.test";
  return c;
}

class ScopedNetworkSettings {
 public:
  // The current settings are copied before the body replaces them; the destructor puts that copy
  // back, so nested scopes must end in reverse order.
  explicit ScopedNetworkSettings(network::NetworkConfig config) : previous_(*network::QuosaGamesConstants::Settings()) {
    network::QuosaGamesConstants::Configure(std::move(config));
  }
  ~ScopedNetworkSettings() { network::QuosaGamesConstants::Configure(previous_); }
  ScopedNetworkSettings(const ScopedNetworkSettings&) = delete;
  ScopedNetworkSettings& operator=(const ScopedNetworkSettings&) = delete;

 private:
  network::NetworkConfig previous_;
};

}  // namespace testsupport
