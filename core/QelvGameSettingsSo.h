// The core's settings asset "QelvGameSettings": scene names, splash colour, overlay and SDK
// switches, templates and links. Keys, tokens and links are deployment settings: they are read
// from the deployment file, never from the asset.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace core {

struct QelvGameSettingsSo {
  enum class UrlType { Site = 0, UpdateAndroid = 1, UpdateIos = 2, Merch = 3, YouTube = 4, Discord = 5, TicTok = 6, Instagram = 7 };

  static inline const char* kAssetName = "QelvGameSettings";
  static inline std::string SplashScreenSceneName = "[Qelv]SplashScreen";

  // Templates are object templates by name; empty means none.
  std::vector<std::string> gameScenes;
  engine::Color splashScreenColor{0, 0, 0, 0};
  bool adEnabled = false;
  bool isPlaymodeNoCore = false;
  std::string tempForEditorDevelop;
  bool isStorePortalAndroid = false;
  bool debugConsoleInRelease = false;
  bool debugConsoleInDebug = true;
  std::string debugConsoleTemplate;
  bool fpsConsoleInRelease = false;
  bool fpsConsoleInDebug = true;
  std::string fpsConsoleTemplate;
  bool qelvAnalyticsEnabled = false;
  std::string qelvAnalyticsTemplate;
  bool facebookEnabled = false;
  bool facebookInEditorEnabled = false;
  bool secondAnalyticsEnabled = false;
  bool secondAnalyticsInEditorEnabled = false;
  std::string secondAnalyticsTemplate;
  bool partnerAnalyticsEnabled = false;
  bool partnerAnalyticsInEditorEnabled = false;
  bool secondAttributionEnabled = false;
  bool secondAttributionEnabledInEditor = false;
  std::string secondAttributionTemplate;
  std::string secondAttributionIOSToken;
  std::string secondAttributionAndroidToken;
  bool attributionEnabled = false;
  bool attributionEnabledInEditor = false;
  std::string attributionDevKey;
  std::string attributionAppID;
  std::string attributionUWPAppID;
  bool appAnalyticsEnabled = false;
  bool appAnalyticsInEditor = false;
  std::string appAnalyticsApiKey;
  bool usageAnalyticsEnabled = false;
  bool usageAnalyticsEnabledInEditor = false;
  std::string usageAnalyticsIosApiKey;
  std::string usageAnalyticsAndroidApiKey;
  std::string urlSite;
  std::string urlRemoteKeySite = "qelv.url.site";
  std::string urlUpdateAndroid;
  std::string urlRemoteKeyUpdateAndroid = "qelv.version.android.updateurl";
  std::string urlUpdateIos;
  std::string urlRemoteKeyUpdateIos = "qelv.version.ios.updateurl";
  std::string urlMerch;
  std::string urlRemoteKeyMerch = "qelv.url.merch";
  std::string urlYoutube;
  std::string urlRemoteKeyYoutube = "qelv.url.youtube";
  std::string urlDiscord;
  std::string urlRemoteKeyDiscord = "qelv.url.discord";
  std::string urlTikTok;
  std::string urlRemoteKeyTikTok = "qelv.url.tiktok";
  std::string urlInstagram;
  std::string urlRemoteKeyInstagram = "qelv.url.instagram";
  std::string gameprefix;

  // (remote-configuration key, link) of a kind; a value outside the enumeration gives Site's pair.
  std::pair<std::string, std::string> GetUrl(UrlType type) const;

  // Reads the asset's members (missing ones keep their defaults, unknown ones are ignored) and
  // then the deployment's keys and links. False with a message naming the member at fault when
  // a member has the wrong type; the result is then not to be used.
  static bool FromJson(const nlohmann::json& asset, const nlohmann::json& deployment, QelvGameSettingsSo& out,
                       std::string& error);
};

}  // namespace core
