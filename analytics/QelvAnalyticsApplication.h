// The analytics application: a singleton the core creates at boot and the loader starts when the
// settings enable analytics. It starts the providers, sends the install event once per
// installation and the start event at every launch, keeps the time spent in the application
// across launches (scaled game time), sends the heartbeat, and raises pause and resume notices.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "analytics/IAnalyticsProvider.h"
#include "analytics/QelvAnalyticsHeartbeatManager.h"
#include "analytics/QelvAnalyticsTypes.h"
#include "analytics/QelvGameEvent.h"
#include "core/QelvSingleton.h"
#include "engine/Event.h"
#include "engine/Task.h"

namespace analytics {

class QelvAnalyticsApplication : public core::QelvSingleton<QelvAnalyticsApplication> {
 public:
  using EventType = QelvAnalyticsApplicationEventType;
  using Providers = std::vector<std::shared_ptr<IAnalyticsProvider>>;

  static constexpr const char* TimeInAppKey = "com.qelv.core.analytics.time_in_app";
  static constexpr const char* AppInstallEventKey = "com.qelv.core.analytics.app_installed_event_fired";

  // Installs the core's two calls into analytics: creating this singleton at boot and Initialize.
  static void RegisterWithCore();

  // Starts analytics: each provider in order (a throwing one is logged and the next starts), then
  // the application's own bus listener, then the install and start events.
  static void Initialize(bool consent, Providers analyticsProviders);
  static const Providers& AnalyticsProviders();

  // The time in app in whole seconds, a half going to the even neighbour.
  std::int32_t GetTotalTimeInApp() const;
  double TimeInAppSeconds() const { return _timeInApp; }
  void GameAppStartEvent();
  void SaveAppTime();
  void LoadAppTime();
  QelvAnalyticsHeartbeatManager* Heartbeat() { return _heartbeat.get(); }

  static engine::Event<>& OnAppPauseEvent();
  static engine::Event<>& OnAppResumeEvent();

  // Dispatches an application event from a fire-and-forget task: its failure goes to the
  // unobserved-task report, never to the caller.
  static engine::Task<> DispatchApplicationEvent(EventType type);

  void OnCreate() override;
  void OnEnable() override;
  void OnQuit() override;
  void OnDisable() override;
  void OnLateUpdate() override;
  void OnPause(bool paused) override;

 private:
  static engine::Task<> RaiseResume();

  std::unique_ptr<QelvAnalyticsHeartbeatManager> _heartbeat;
  // Double precision: a 32-bit float stops growing by a 60th of a second after about 145 hours.
  double _timeInApp = 0;
};

}  // namespace analytics
