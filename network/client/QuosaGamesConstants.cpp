/*
 * Answers the deployment-dependent constants from one shared settings object, loaded on first use
 * or put in place by Configure. The getters fetch the current object through Settings() on each
 * call and read or expand a field of it, so they follow a later Configure. The object itself is
 * immutable: a replacement swaps the pointer under the mutex, and a reader still holding the old
 * object can finish with it.
 */
#include "network/client/QuosaGamesConstants.h"

#include <mutex>

#include "engine/Log.h"
#include "engine/Stores.h"

namespace network {

namespace {

struct State {
  std::mutex mutex;
  std::shared_ptr<const NetworkConfig> settings;
};

// Built on the first call, which the language makes thread-safe, so it does not depend on the
// order in which static objects of other files are initialised.
State& GetState() {
  static State state;
  return state;
}

}  // namespace

std::shared_ptr<const NetworkConfig> QuosaGamesConstants::Settings() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  // The lock is held during the load, so two first callers cannot both read the file. A failed
  // load also leaves a non-null pointer, which is why later calls neither retry nor log again.
  if (!s.settings) {
    std::string error;
    auto loaded = NetworkConfig::Load(&error);
    if (!loaded) engine::Log::Error(error);
    s.settings = std::make_shared<const NetworkConfig>(loaded.value_or(NetworkConfig{}));
  }
  return s.settings;
}

void QuosaGamesConstants::Configure(NetworkConfig config) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.settings = std::make_shared<const NetworkConfig>(std::move(config));
}

std::filesystem::path QuosaGamesConstants::CA_FILE() {
  const std::filesystem::path& opened = engine::Stores::DataDir();
  return Settings()->ResolvedCaFile(opened.empty() ? engine::DefaultDataDir() : opened);
}

std::string QuosaGamesConstants::CONNECTIVITY_PROBE_URL() {
  const auto settings = Settings();
  // An empty setting is passed back without Expand, so callers can test the result for emptiness.
  return settings->connectivityProbeUrl.empty() ? std::string() : settings->Expand(settings->connectivityProbeUrl);
}

bool QuosaGamesConstants::isDevelopment() { return Settings()->isDevelopment; }
std::string QuosaGamesConstants::GOOGLE_WEB_CLIENT_ID() { return Settings()->googleWebClientId; }
std::string QuosaGamesConstants::SURVEY_API_KEY() { return Settings()->surveyApiKey; }
std::string QuosaGamesConstants::FACEBOOK_APP_ID() { return Settings()->facebookAppId; }
std::string QuosaGamesConstants::SIGN_IN_TOKEN_KEY() { return Settings()->signInTokenKey; }
namespace {
// Every link may name the server in force through "{server}".
std::string Link(std::string NetworkConfig::*member) {
  // s keeps the settings object alive while the field is read, even if Configure swaps it
  // meanwhile.
  auto s = QuosaGamesConstants::Settings();
  return s->Expand((*s).*member);
}
}  // namespace

std::string QuosaGamesConstants::WEB_URL_APP_LINK() { return Link(&NetworkConfig::webUrlAppLink); }
// Joined without a separator, so the configured link has to bring its own trailing slash.
std::string QuosaGamesConstants::HELP_PAGE_URL() { return WEB_URL_APP_LINK() + "help-faq"; }
std::string QuosaGamesConstants::FB_PAGE_URL() { return Link(&NetworkConfig::fbPageUrl); }
std::string QuosaGamesConstants::FB_APP_URL() { return Link(&NetworkConfig::fbAppUrl); }
std::string QuosaGamesConstants::INSTA_PAGE_URL() { return Link(&NetworkConfig::instaPageUrl); }
std::string QuosaGamesConstants::INSTA_APP_URL() { return Link(&NetworkConfig::instaAppUrl); }
std::string QuosaGamesConstants::TELEGRAM_PAGE_URL() { return Link(&NetworkConfig::telegramPageUrl); }
std::string QuosaGamesConstants::TELEGRAM_APP_URL() { return Link(&NetworkConfig::telegramAppUrl); }
std::string QuosaGamesConstants::TWITTER_PAGE_URL() { return Link(&NetworkConfig::twitterPageUrl); }
std::string QuosaGamesConstants::TWITTER_APP_URL() { return Link(&NetworkConfig::twitterAppUrl); }
std::string QuosaGamesConstants::GAME_ICON_URL_TEMPLATE() { return Link(&NetworkConfig::gameIconUrlTemplate); }
std::string QuosaGamesConstants::QUOSA_NETWORK_URL() { return Link(&NetworkConfig::quosaNetworkUrl); }
std::string QuosaGamesConstants::AADS_URL() { return Link(&NetworkConfig::aadsUrl); }
std::string QuosaGamesConstants::SERVER_URL_BASE() { return Settings()->ServerUrlBase(); }
int QuosaGamesConstants::REQUEST_TIMEOUT() { return isDevelopment() ? 100 : 10; }
std::string QuosaGamesConstants::IDENTIFIER() { return Settings()->applicationIdentifier; }

}  // namespace network
