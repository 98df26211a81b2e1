// The adapter for an attribution SDK, kept as an inert shell: every operation does nothing, its
// registration hook registers nothing, and nothing creates it.
#pragma once
#include <string>

#include "analytics/IAnalyticsProvider.h"
#include "analytics/QelvGameEvent.h"

namespace analytics {

class QelvAttributionProvider : public IAnalyticsProvider {
 public:
  static void RegisterAtEarliestPhase() {}

  void Initialize(bool, engine::Component&) override {}
  // The attribution SDK's conversion-data callbacks.
  void OnConversionDataSuccess(const std::string&) {}
  void OnConversionDataFail(const std::string&) {}
  void OnAppOpenAttribution(const std::string&) {}
  void OnAppOpenAttributionFailure(const std::string&) {}

  static void RegisterEvents() {}
  static void UnregisterEvents() {}
  static void OnLogEvent(const QelvGameEvent&) {}
  static void SendInAppEvent(const QelvGameEvent&) {}
  static void OnRequestResponse(const void*, const void*) {}
  static void OnInAppResponse(const void*, const void*) {}
  static void ApplicationInstalled() {}
  static void ApplicationSession() {}

  const std::string& Token() const { return _token; }

  bool IsDebug = false;

 private:
  std::string _token;
};

}  // namespace analytics
