/*
 * Runs the analytics side of the application's life. The core reaches it through two installed
 * callbacks, one creating the singleton and one starting the providers and sending the first
 * events. After that the engine's callbacks drive it: enabling loads the saved time, each late
 * update adds to it and checks the heartbeat, and pausing, disabling or quitting saves it. The
 * provider list and the pause and resume events live outside the instance, so they can be reached
 * without one.
 */
#include "analytics/QelvAnalyticsApplication.h"

#include <cmath>
#include <limits>

#include "analytics/QelvAnalytics.h"
#include "core/QelvAnalyticsBridge.h"
#include "core/QelvLog.h"
#include "engine/Engine.h"
#include "engine/RunState.h"
#include "engine/Stores.h"

namespace analytics {

namespace {
struct ApplicationStatics {
  QelvAnalyticsApplication::Providers providers;
  engine::Event<> pause;
  engine::Event<> resume;
};
ApplicationStatics& S() { return engine::RunState<ApplicationStatics>(); }
}  // namespace

void QelvAnalyticsApplication::RegisterWithCore() {
  core::QelvAnalyticsBridge bridge;
  bridge.createApplication = [] { InstantiateSingleton(true); };
  bridge.initialize = [](bool consent, core::QelvAnalyticsBridge::Providers providers) {
    Initialize(consent, std::move(providers));
  };
  core::QelvAnalyticsBridge::Install(std::move(bridge));
}

const QelvAnalyticsApplication::Providers& QelvAnalyticsApplication::AnalyticsProviders() { return S().providers; }
engine::Event<>& QelvAnalyticsApplication::OnAppPauseEvent() { return S().pause; }
engine::Event<>& QelvAnalyticsApplication::OnAppResumeEvent() { return S().resume; }

void QelvAnalyticsApplication::Initialize(bool consent, Providers analyticsProviders) {
  // Stored before the instance check, so AnalyticsProviders() returns the new list even when the
  // application has quit.
  S().providers = std::move(analyticsProviders);
  QelvAnalyticsApplication* app = Instance();
  if (!app) {
    core::QelvLog::LogError("QelvAnalytics", "Initialize: the analytics application has quit");
    return;
  }
  for (const auto& provider : S().providers) {
    try {
      if (provider) provider->Initialize(consent, *app);
    } catch (...) {
      core::QelvLog::LogCurrentException();
    }
  }
  // The listener's token is not kept, so it stays on the bus and may outlive this component; the
  // Ref lets it check for that on each event.
  engine::Ref<QelvAnalyticsApplication> self(app);
  QelvAnalytics::AddOnLogEvent([self](const QelvGameEvent&) {
    if (QelvAnalyticsApplication* a = self.Get())
      if (a->_heartbeat) a->_heartbeat->ResetHeartbeat();
  });
  // Last, so that a provider that subscribes while initializing also receives the install and
  // start events.
  app->GameAppStartEvent();
}

engine::Task<> QelvAnalyticsApplication::DispatchApplicationEvent(EventType type) {
  QelvGameEvent e;
  e.QelvAnalyticsEventType = QelvAnalyticsEventType::Application;
  e.QelvAnalyticsApplicationEventType = type;
  e.EventParams = std::make_shared<EventParams>();
  QelvAnalytics::LogEvent(e);
  co_await engine::Tasks::Yield();
}

void QelvAnalyticsApplication::GameAppStartEvent() {
  engine::PreferenceStore& prefs = engine::Stores::Prefs();
  // A missing key reads as 0 and counts as a first launch: Installed goes out before Started, and
  // later launches send Started alone.
  if (prefs.GetInt(AppInstallEventKey, 0) == 0) {
    DispatchApplicationEvent(EventType::Installed).Forget();
    prefs.SetInt(AppInstallEventKey, 1);
  }
  DispatchApplicationEvent(EventType::Started).Forget();
}

// Rounds and then limits the range: 2.5 gives 2, 3.5 gives 4.
std::int32_t QelvAnalyticsApplication::GetTotalTimeInApp() const {
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  double rounded = std::nearbyint(_timeInApp);
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
  if (!(rounded >= 0)) return 0;
  // Converting a double beyond the integer range is undefined behaviour, so the result stops at
  // 2147483647.
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

// Saves whole seconds only: 12.6 is stored as 13, and the next load continues from 13.
void QelvAnalyticsApplication::SaveAppTime() { engine::Stores::Prefs().SetInt(TimeInAppKey, GetTotalTimeInApp()); }

void QelvAnalyticsApplication::LoadAppTime() { _timeInApp = engine::Stores::Prefs().GetInt(TimeInAppKey, 0); }

void QelvAnalyticsApplication::OnCreate() {
  QelvSingleton::OnCreate();
  // The manager reads the clock when constructed, so the first 30 seconds count from here.
  _heartbeat = std::make_unique<QelvAnalyticsHeartbeatManager>();
}

void QelvAnalyticsApplication::OnEnable() {
  QelvSingleton::OnEnable();
  LoadAppTime();
}

void QelvAnalyticsApplication::OnQuit() {
  QelvSingleton::OnQuit();
  SaveAppTime();
}

// OnEnable loads the stored value over the running one; without this save, disabling and enabling
// again would drop the time since the last save.
void QelvAnalyticsApplication::OnDisable() { SaveAppTime(); }

void QelvAnalyticsApplication::OnLateUpdate() {
  // Scaled time: while the game's time scale is 0 nothing is counted.
  _timeInApp += engine::Engine::Current().time().deltaTime;
  // Runs after the addition, so a heartbeat's timeInApp includes this frame.
  if (_heartbeat) _heartbeat->CheckForHeartbeat();
}

void QelvAnalyticsApplication::OnPause(bool paused) {
  if (paused) {
    // Saved before the listeners run, so one that throws cannot cost the time.
    SaveAppTime();
    S().pause.Raise();
    return;
  }
  if (_heartbeat) _heartbeat->ResetHeartbeat();
  // Unlike the pause notice, this one is raised inside a task, so a listener's exception ends up
  // there and not in the engine's callback.
  RaiseResume().Forget();
}

engine::Task<> QelvAnalyticsApplication::RaiseResume() {
  S().resume.Raise();
  co_await engine::Tasks::Yield();
}

}  // namespace analytics
