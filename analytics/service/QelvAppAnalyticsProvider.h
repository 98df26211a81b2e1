// The live provider adapter: activates the app-analytics service when the settings enable it and
// forwards the bus's events to it, each translated into one of the service's named events with a
// flat map of parameters in a fixed order. A translation that cannot be made (a parameter of the
// wrong type, a level text that is no number, an unknown category or kind, no client) drops that
// one event with a warning; nothing reaches the bus or the reporter.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "analytics/IAnalyticsProvider.h"
#include "analytics/QelvGameEvent.h"
#include "sdk/analytics/IAppAnalyticsService.h"

namespace analytics {

// Activation found no service client to activate; the adapter stays unsubscribed.
class AppAnalyticsUnavailableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QelvAppAnalyticsProvider : public IAnalyticsProvider {
 public:
  static constexpr const char* kSystem = "QelvAppAnalyticsProvider";
  // Crash reports are left to the service's own default; this switch is not passed on.
  static constexpr bool ExceptionsReporting = true;
  static constexpr bool LocationTracking = false;
  static constexpr bool Logs = true;
  static constexpr std::uint32_t SessionTimeoutSec = 300;
  static constexpr bool StatisticsSending = true;

  // The earliest start-up phase's hook: the loader gets a factory of new adapters.
  static void RegisterAtEarliestPhase();

  // Gates, in order: consent, the editor switch (this build never runs in the editor), the
  // settings' appAnalyticsEnabled. Then activates the service and subscribes to the bus. Throws
  // AppAnalyticsUnavailableError when no client can be made, and a std::logic_error when the
  // settings asset is not loaded; the adapter then stays unsubscribed.
  void Initialize(bool consent, engine::Component& root) override;
  // The configuration the service is activated with.
  sdk::AppAnalyticsConfig ActivationConfig(const std::string& apiKey) const;

  static void RegisterEvents();
  static void UnregisterEvents();
  static bool Subscribed();

  static void OnLogEvent(const QelvGameEvent& gameEvent);
  static void FireProgressionEvent(const QelvGameEvent& gameEvent);
  static void FireAdEvent(const QelvGameEvent& gameEvent);
  static void FireInAppEvent(const QelvGameEvent& gameEvent);
  static void FireCustomEvent(const QelvGameEvent& gameEvent);
  static void FireSkinUnlockEvent(const QelvGameEvent& gameEvent);
  static void FireTutorialEvent(const QelvGameEvent& gameEvent);

  // The process's service client; null until the first activation.
  static std::shared_ptr<sdk::IAppAnalyticsService> AnalyticsService();
  // Events dropped by a failed routing or translation in this process, and the last warning.
  static std::uint64_t DroppedEvents();
  static std::string LastWarning();

 private:
  bool _actualPauseStatus = false;  // not used
  bool _handleFirstActivationAsUpdate = false;
};

}  // namespace analytics
