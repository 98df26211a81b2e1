// The package's constants: this game's identity on the network, the energy and survey rules,
// app versions, notification texts, and (from the deployment's settings) the links, hosts,
// client ids, the request time-out and the development switch.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "network/client/NetworkConfig.h"

namespace network {

class QuosaGamesConstants {
 public:
  static constexpr std::string_view GAME_ID = "vorlakin";
  static constexpr std::string_view GAME_NAME = "Vorlakin";
  static constexpr int MAX_ENERGY = 20;
  static constexpr int ENERGY_RECHARGE_HOURS = 6;
  static constexpr int CURRENT_IOS_VERSION = 1;
  static constexpr int CURRENT_ANDROID_VERSION = 1;
  static constexpr int MAX_SURVEY_POINTS_PER_UPDATE_MULTIPLIER = 20;
  static constexpr int MAX_SURVEY_OFFLINE_POINTS_MULTIPLIER = 20;
  static constexpr int MAX_SURVEY_PENDING_POINTS_MULTIPLIER = 10;
  static constexpr std::string_view APPLE_APP_ID = "id0000000000";
  static constexpr int ALL_GAMES_REFRESH_HOURS = 24;
  static constexpr std::string_view ComeBackNotificationTitle = "We miss you!";
  static constexpr std::string_view ComeBackNotificationBody = "Come and start earning cash!";
  static constexpr std::string_view EnergyNotificationTitle = "Energy refilled!";
  static constexpr std::string_view EnergyNotificationBody = "You can start playing again!";

  // From the deployment's settings.
  static bool isDevelopment();
  static std::string GOOGLE_WEB_CLIENT_ID();
  static std::string FACEBOOK_APP_ID();
  static std::string SIGN_IN_TOKEN_KEY();
  static std::string WEB_URL_APP_LINK();
  static std::string HELP_PAGE_URL();  // the site followed by "help-faq"
  static std::string FB_PAGE_URL();
  static std::string FB_APP_URL();
  static std::string INSTA_PAGE_URL();
  static std::string INSTA_APP_URL();
  static std::string TELEGRAM_PAGE_URL();
  static std::string TELEGRAM_APP_URL();
  static std::string TWITTER_PAGE_URL();
  static std::string TWITTER_APP_URL();
  static std::string GAME_ICON_URL_TEMPLATE();
  static std::string QUOSA_NETWORK_URL();
  static std::string SURVEY_API_KEY();
  static std::string AADS_URL();  // the web-ad panel's page
  static std::string CONNECTIVITY_PROBE_URL();  // empty when none is set

  static std::string SERVER_URL_BASE();  // the development server's when isDevelopment()
  static int REQUEST_TIMEOUT();          // seconds: 100 in development, else 10
  static std::string IDENTIFIER();       // the application's package identifier

  // The settings in force: loaded from NetworkConfig::DefaultFile() on first use. A file that
  // cannot be used is reported once in the error log and leaves empty settings, under which
  // nothing is enciphered and every request fails as a network error.
  static std::shared_ptr<const NetworkConfig> Settings();
  // Replaces the settings (the program, when it points the client at its embedded server).
  static void Configure(NetworkConfig config);
  // The CA file the requests trust; a relative setting is taken inside the data directory the
  // stores were opened in (else the default one).
  static std::filesystem::path CA_FILE();
};

}  // namespace network
