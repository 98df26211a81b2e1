// The deployment's settings for the earning network: the shared pass phrase, the server
// addresses, the development switch, client ids and links. They come from a JSON file
// (config/network.json, or the file named by VORLAKIN_NETWORK_CONFIG), never from the code.
// In link values the text "{server}" stands for the server base address in force.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "wire/DeploymentFile.h"
#include "wire/JsonRecord.h"

namespace network {

struct NetworkConfig {
  std::string passPhrase;
  bool isDevelopment = false;
  std::string productionServerUrl;   // https, ends in "/"
  std::string developmentServerUrl;  // https, ends in "/"
  std::string caFile;  // the CA the client trusts; relative to the data directory; empty: the system's
  std::string googleWebClientId;
  std::string facebookAppId;    // the Facebook app this game is registered as
  std::string signInTokenKey;   // shared with the server; the sign-in SDK stand-ins sign their tokens with it
  std::string applicationIdentifier;  // this application's package name (the store page of the rating prompt)
  std::string webUrlAppLink;
  std::string fbPageUrl;
  std::string fbAppUrl;
  std::string instaPageUrl;
  std::string instaAppUrl;
  std::string telegramPageUrl;
  std::string telegramAppUrl;
  std::string twitterPageUrl;
  std::string twitterAppUrl;
  std::string gameIconUrlTemplate;
  std::string quosaNetworkUrl;
  std::string surveyApiKey;  // the survey SDK's key; empty: surveys stay off
  std::string aadsUrl;  // the web-ad panel's page
  // The connectivity probe's address: any https address whose GET answers without an error
  // status; empty: no probe.
  std::string connectivityProbeUrl;

  static constexpr const char* kEnvironmentVariable = wire::kDeploymentFileVariable;

  // The file named by the environment, else the repository's config/network.json.
  static std::filesystem::path DefaultFile();
  // Nothing (and the reason in error, without any value) when the file cannot be read, is
  // not the expected JSON, or fails Validate().
  static std::optional<NetworkConfig> LoadFile(const std::filesystem::path& file, std::string* error = nullptr);
  static std::optional<NetworkConfig> Load(std::string* error = nullptr) { return LoadFile(DefaultFile(), error); }

  // Empty when usable, else what is wrong (never a value): the pass phrase, both server
  // addresses and the application identifier are checked, and the survey key when given.
  std::string Validate() const;
  std::string ServerUrlBase() const { return isDevelopment ? developmentServerUrl : productionServerUrl; }
  // caFile resolved against dataDir when relative; empty when none is configured.
  std::filesystem::path ResolvedCaFile(const std::filesystem::path& dataDir) const;
  // A link value with "{server}" replaced by the server base address.
  std::string Expand(const std::string& value) const;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("passPhrase", self.passPhrase);
    visit("isDevelopment", self.isDevelopment);
    visit("productionServerUrl", self.productionServerUrl);
    visit("developmentServerUrl", self.developmentServerUrl);
    visit("caFile", self.caFile);
    visit("googleWebClientId", self.googleWebClientId);
    visit("facebookAppId", self.facebookAppId);
    visit("signInTokenKey", self.signInTokenKey);
    visit("applicationIdentifier", self.applicationIdentifier);
    visit("webUrlAppLink", self.webUrlAppLink);
    visit("fbPageUrl", self.fbPageUrl);
    visit("fbAppUrl", self.fbAppUrl);
    visit("instaPageUrl", self.instaPageUrl);
    visit("instaAppUrl", self.instaAppUrl);
    visit("telegramPageUrl", self.telegramPageUrl);
    visit("telegramAppUrl", self.telegramAppUrl);
    visit("twitterPageUrl", self.twitterPageUrl);
    visit("twitterAppUrl", self.twitterAppUrl);
    visit("gameIconUrlTemplate", self.gameIconUrlTemplate);
    visit("quosaNetworkUrl", self.quosaNetworkUrl);
    visit("surveyApiKey", self.surveyApiKey);
    visit("aadsUrl", self.aadsUrl);
    visit("connectivityProbeUrl", self.connectivityProbeUrl);
  }
};

}  // namespace network
