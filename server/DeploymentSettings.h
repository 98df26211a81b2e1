// What the server shares with the client package and the SDK stand-ins: the cipher's pass
// phrase, the key that signs the simulated sign-in tokens, and the audiences those tokens
// name. They are read from the deployment's network settings file (config/network.json, or
// the file the environment names), never built in.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "wire/JsonRecord.h"

namespace server {

struct DeploymentSettings {
  std::string passPhrase;
  std::string signInTokenKey;     // empty: every provider token is refused
  std::string googleWebClientId;  // the "aud" of Google tokens
  std::string facebookAppId;      // the "aud" of Facebook tokens

  // The network settings file in force for this process.
  static std::filesystem::path DefaultFile();
  // Nothing (and why, naming no value) when the file cannot be read or has no pass phrase.
  static std::optional<DeploymentSettings> LoadFile(const std::filesystem::path& file, std::string* error = nullptr);

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("passPhrase", self.passPhrase);
    visit("signInTokenKey", self.signInTokenKey);
    visit("googleWebClientId", self.googleWebClientId);
    visit("facebookAppId", self.facebookAppId);
  }
};

}  // namespace server
