// Reporters for the life of an ad: banners, interstitials and rewarded videos loaded, failed,
// tried, shown, ended, clicked and rewarded. Fire-and-forget: the event is on the bus when the
// call returns, and no failure reaches the caller.
#pragma once
#include <any>
#include <string>

#include "analytics/QelvAnalyticsTypes.h"

namespace analytics {

// A stateless set of static reporters grouped by ad format. Each call sends one event and
// remembers nothing, so the order of calls is up to the caller. An omitted provider or network is
// reported as "unknown" and an omitted reason as Undefined.
class QelvAnalyticsAd {
 public:
  using EventType = QelvAnalyticsAdKind;
  using QelvAnalyticsAdEventType = analytics::QelvAnalyticsAdEventType;
  using ErrorType = QelvAnalyticsAdErrorType;

  // level is stored unchanged under "missionID" (an empty value when none).
  static void BannerLoad(const std::string& placement, const std::string& network = "unknown");
  // Takes no placement; the event carries the text "no_placement" instead.
  static void BannerLoadFail(const std::string& network = "unknown", ErrorType reason = ErrorType::Undefined);
  static void BannerShow(const std::string& placement, const std::string& network = "unknown");
  static void BannerShowFail(const std::string& placement, const std::string& network = "unknown",
                             ErrorType reason = ErrorType::Undefined);
  // clicked picks the event type, Clicked or Hide, and is not sent as a parameter.
  static void BannerHide(const std::string& placement, bool clicked = false);

  // level may hold a value of any copyable type, and that type is kept: an int stays an int, while
  // a string literal is held as a const char*. Pass a std::string when the text should be copied.
  static void InterstitialLoad(const std::string& placement, const std::string& network = "unknown",
                               std::any level = {});
  static void InterstitialLoadFail(const std::string& network = "unknown", ErrorType reason = ErrorType::Undefined,
                                   std::any level = {});
  // Leaving out available reports "not_available" even on a Show event, so a caller that knows the
  // ad was ready has to pass true.
  static void InterstitialShow(const std::string& placement, const std::string& adProvider = "unknown",
                               bool available = false, std::any level = {}, const std::string& missionName = "");
  // reason stands between level and missionName, so a mission name can be given only together with
  // a reason.
  static void InterstitialShowFail(const std::string& placement, const std::string& adProvider = "unknown",
                                   bool available = false, std::any level = {},
                                   ErrorType reason = ErrorType::Undefined, const std::string& missionName = "");
  static void InterstitialStart(const std::string& placement, const std::string& adProvider = "unknown",
                                bool available = false, std::any level = {}, const std::string& missionName = "");
  // With clicked true, Clicked is sent instead of Hide, not in addition to it.
  static void InterstitialEnd(const std::string& placement, const std::string& adProvider = "unknown",
                              bool available = false, std::any level = {}, const std::string& missionName = "",
                              bool clicked = false);
  static void InterstitialTryShow(const std::string& placement, const std::string& adProvider = "unknown",
                                  bool available = false, std::any level = {}, const std::string& missionName = "");

  static void RewardVideoTryShow(const std::string& placement, const std::string& adProvider = "unknown",
                                 bool available = false, std::any level = {}, const std::string& missionName = "");
  static void RewardVideoLoad(const std::string& placement, const std::string& network = "unknown",
                              std::any level = {});
  // level precedes reason, the reverse of InterstitialLoadFail. std::any accepts almost any value,
  // so a reason passed second still compiles, lands under "missionID" and leaves the reported
  // reason Undefined.
  static void RewardVideoLoadFail(const std::string& network = "unknown", std::any level = {},
                                  ErrorType reason = ErrorType::Undefined);
  static void RewardVideoShow(const std::string& placement, const std::string& adProvider = "unknown",
                              bool available = false, std::any level = {}, const std::string& missionName = "");
  static void RewardVideoShowFail(const std::string& placement, const std::string& adProvider = "unknown",
                                  bool available = false, std::any level = {},
                                  ErrorType reason = ErrorType::Undefined, const std::string& missionName = "");
  // Has the same event type as RewardVideoShow, so the type does not tell the two apart.
  static void RewardVideoStart(const std::string& placement, const std::string& adProvider = "unknown",
                               bool available = false, std::any level = {}, const std::string& missionName = "");
  static void RewardVideoEnd(const std::string& placement, const std::string& adProvider = "unknown",
                             bool available = false, std::any level = {}, const std::string& missionName = "",
                             bool clicked = false);
  // Ending a video does not report a reward: RewardVideoEnd sends only Clicked or Hide, so a
  // granted reward needs this separate call.
  static void RewardVideoCollect(const std::string& placement, const std::string& adProvider = "unknown",
                                 bool available = false, std::any level = {});
};

}  // namespace analytics
