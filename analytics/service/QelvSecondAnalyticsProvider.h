// The adapter for a second analytics SDK, kept as an inert shell: every operation does nothing,
// its registration hook registers nothing, and nothing creates it.
#pragma once
#include "analytics/IAnalyticsProvider.h"
#include "analytics/QelvGameEvent.h"

namespace analytics {

class QelvSecondAnalyticsProvider : public IAnalyticsProvider {
 public:
  static constexpr const char* TAG = "QelvSecondAnalyticsProvider";

  static void RegisterAtEarliestPhase() {}

  void Initialize(bool, engine::Component&) override {}
  static void RegisterEvents() {}
  static void UnregisterEvents() {}
  static void OnLogEvent(const QelvGameEvent&) {}
  // The second SDK's event forwarders.
  static void SendProgressionEvent(const QelvGameEvent&) {}
  static void SendAdEvent(const QelvGameEvent&) {}
  static void SendInAppEvent(const QelvGameEvent&) {}
  static void SendCustomEvent(const QelvGameEvent&) {}
  static void SendApplicationEvent(const QelvGameEvent&) {}
};

}  // namespace analytics
