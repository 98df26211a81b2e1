/*
 * Runs the loading chain as a state machine. OnUpdate polls until the core and its settings are
 * ready, then starts the chain; SetState stores a state and launches RunStep, which picks the work
 * for it, and that work leads to the next SetState. The order is save check, analytics, debug
 * overlays, additional systems, external packages, loaded core and loaded game, after which the
 * object is destroyed. Other code joins in through the registration lists. The coroutines hold a
 * Ref and test it after a wait, since the loader may be gone by then.
 */
#include "core/QelvLoader.h"

#include <limits>
#include <stdexcept>

#include "core/QelvAnalyticsBridge.h"
#include "core/QelvGameCore.h"
#include "core/QelvGameSettings.h"
#include "core/QelvLog.h"
#include "core/QelvRootForSingletons.h"
#include "core/ThreadPoolHop.h"
#include "engine/Engine.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace core {

namespace {
// Kept in run state rather than in the component, so subsystems can register before a loader
// object exists.
struct LoaderStatics {
  QelvRegistrationList<QelvLoader::ProviderFactory> analytics{"AnalyticsInitializeFuncList"};
  QelvRegistrationList<QelvLoader::Action> afterAnalytics{"AfterAnalyticsInitializeFuncList"};
  QelvRegistrationList<QelvLoader::Action> firstPriority{"SystemsInitializeFuncListFirstPriority"};
  QelvRegistrationList<QelvLoader::Action> normal{"SystemsInitializeFuncList"};
  QelvRegistrationList<QelvLoader::TextReceiver> texts{"UpdateStateLoaderFuncList"};
  QelvRegistrationList<QelvLoader::Action> lastPriority{"SystemsInitializeFuncListLastPriority"};
  QelvRegistrationList<QelvLoader::Action> inGame{"SystemsInitializeFuncListInGameSystems"};
  QelvLoader::GameStartAction gameStart;
  engine::Ref<QelvLoader> current;
  bool reachedLoadedGame = false;
};
LoaderStatics& S() { return engine::RunState<LoaderStatics>(); }

// Info lines of the loader are written only in a debug build, and the facade writes nothing for them.
void Info(const std::string& message) {
  if (QelvGameCore::isDebugBuild()) QelvLog::Log(QelvLoader::kColor, QelvLoader::kSystem, message);
}

// A registered action that throws is logged and the next one runs.
void RunEach(const std::vector<QelvLoader::Action>& actions) {
  for (const auto& action : actions) {
    try {
      // Calling an empty std::function would throw bad_function_call, so empty entries are passed
      // over instead of being logged as errors.
      if (action) action();
    } catch (...) {
      QelvLog::LogCurrentException();
    }
  }
}
}  // namespace

const char* QelvLoaderStateName(QelvLoaderState state) {
  switch (state) {
    case QelvLoaderState::Unknown: return "Unknown";
    case QelvLoaderState::LoadingSaveLoad: return "LoadingSaveLoad";
    case QelvLoaderState::LoadingAnalytics: return "LoadingAnalytics";
    case QelvLoaderState::LoadingDebugUi: return "LoadingDebugUi";
    case QelvLoaderState::LoadingAdditionalSystems: return "LoadingAdditionalSystems";
    case QelvLoaderState::LoadingExternalPackages: return "LoadingExternalPackages";
    case QelvLoaderState::LoadedCore: return "LoadedCore";
    case QelvLoaderState::LoadedGame: return "LoadedGame";
  }
  return "?";
}

QelvRegistrationList<QelvLoader::ProviderFactory>& QelvLoader::AnalyticsInitializeFuncList() { return S().analytics; }
QelvRegistrationList<QelvLoader::Action>& QelvLoader::AfterAnalyticsInitializeFuncList() { return S().afterAnalytics; }
QelvRegistrationList<QelvLoader::Action>& QelvLoader::SystemsInitializeFuncListFirstPriority() { return S().firstPriority; }
QelvRegistrationList<QelvLoader::Action>& QelvLoader::SystemsInitializeFuncList() { return S().normal; }
QelvRegistrationList<QelvLoader::TextReceiver>& QelvLoader::UpdateStateLoaderFuncList() { return S().texts; }
QelvRegistrationList<QelvLoader::Action>& QelvLoader::SystemsInitializeFuncListLastPriority() { return S().lastPriority; }
QelvRegistrationList<QelvLoader::Action>& QelvLoader::SystemsInitializeFuncListInGameSystems() { return S().inGame; }
const QelvLoader::GameStartAction& QelvLoader::GameStartActionAfterLoadCores() { return S().gameStart; }
void QelvLoader::SetGameStartActionAfterLoadCores(GameStartAction action) { S().gameStart = std::move(action); }

QelvLoader* QelvLoader::Current() { return S().current.Get(); }
bool QelvLoader::ReachedLoadedGame() { return S().reachedLoadedGame; }

// Sends the text to the receivers in list order; one that throws is logged and the rest still get
// it.
void QelvLoader::UpdateStateLoader(const std::string& message) {
  for (const TextReceiver& receiver : S().texts.Items()) {
    try {
      if (receiver) receiver(message);
    } catch (...) {
      QelvLog::LogCurrentException();
    }
  }
}

void QelvLoader::OnCreate() {
  engine::Time::SetTargetFrameRate(60);
  _timeStart = engine::Clock::UtcNow();
  S().current = this;
}

// Each early return means trying again next frame: first for the core state, then for the settings
// instance, then for its asset.
void QelvLoader::OnUpdate() {
  if (chainStarted_) return;
  if (QelvGameCore::State() != QelvGameCore::CoreState::LoadedWaitSystems) return;
  QelvGameSettings* settings = QelvGameSettings::HasInstance() ? QelvGameSettings::Instance() : nullptr;
  if (!settings) {
    Info("wait settings instance");
    return;
  }
  if (!settings->qelvGameSettingsSo) {
    Info("wait settings resource");
    return;
  }
  if (_state != QelvLoaderState::Unknown) return;
  // The loader keeps its own shared pointer, so later steps read the same settings whatever
  // happens to the singleton.
  settings_ = settings->qelvGameSettingsSo;
  if (engine::Camera* camera = coreCamera.Get()) camera->backgroundColor = settings->SplashScreenColor();
  // Marked here, on the main thread, so a later frame never starts the chain again while the
  // first change is still on its way.
  chainStarted_ = true;
  StartChain(engine::Ref<QelvLoader>(this)).Forget();
}

engine::Task<> QelvLoader::StartChain(engine::Ref<QelvLoader> self) {
  // The first change starts on the thread pool and comes back to the main thread before it
  // stores anything, so no loader state is ever written off the main thread.
  co_await ThreadPoolHop();
  if (QelvLoader* loader = self.Get()) loader->SetState(QelvLoaderState::LoadingSaveLoad);
}

// The step runs as a detached task that nobody awaits, and RunStep reads _state when it resumes,
// not when it was launched. A step should therefore change the state once, as its last action.
void QelvLoader::SetState(QelvLoaderState state) {
  _state = state;
  Info(QelvLoaderStateName(state));
  RunStep(engine::Ref<QelvLoader>(this)).Forget();
}

engine::Task<> QelvLoader::RunStep(engine::Ref<QelvLoader> self) {
  co_await engine::Tasks::SwitchToMainThread();
  QelvLoader* loader = self.Get();
  if (!loader) co_return;
  Info(std::string("QelvLoaderState run: ") + QelvLoaderStateName(loader->_state));
  switch (loader->_state) {
    case QelvLoaderState::Unknown: break;
    case QelvLoaderState::LoadingSaveLoad: loader->LoadingSaveLoad(); break;
    case QelvLoaderState::LoadingAnalytics: LoadingAnalytics(self).Forget(); break;
    case QelvLoaderState::LoadingDebugUi: loader->LoadingDebugUi(); break;
    case QelvLoaderState::LoadingAdditionalSystems: LoadingAdditionalSystems(self).Forget(); break;
    case QelvLoaderState::LoadingExternalPackages: loader->LoadingExternalPackages(); break;
    case QelvLoaderState::LoadedCore: loader->LoadedCore(); break;
    case QelvLoaderState::LoadedGame:
      // Recorded in the shared statics because the loader object, destroyed next, cannot answer
      // for long.
      S().reachedLoadedGame = true;
      engine::Destroy(loader->gameObject(), 0.1f);
      break;
    default: throw std::out_of_range("value");
  }
}

// Tests the save store with a round trip: a stored 4 is raised to 5, written, and expected back as
// 5. With nothing stored the count starts from 0 and 1 is written. A mismatch is logged and the
// chain goes on.
void QelvLoader::LoadingSaveLoad() {
  Info("LoadingSaveLoad start");
  engine::SaveFile& save = engine::Stores::Save();
  int previous = save.GetInt(kSaveLoadKey, 0);
  // A counter at the top of its range stays there rather than overflowing.
  int value = previous == std::numeric_limits<int>::max() ? previous : previous + 1;
  Info("LoadingSaveLoad i:" + std::to_string(value));
  save.SetInt(kSaveLoadKey, value);
  int readBack = save.GetInt(kSaveLoadKey, 0);
  if (readBack == value)
    Info("LoadingSaveLoad save load:" + std::to_string(readBack));
  else
    QelvLog::LogError(kErrorSystem,
                      "LoadingSaveLoad save load error:" + std::to_string(value) + "!=" + std::to_string(readBack));
  SetState(QelvLoaderState::LoadingAnalytics);
}

engine::Task<> QelvLoader::LoadingAnalytics(engine::Ref<QelvLoader> self) {
  co_await engine::Tasks::SwitchToMainThread();
  if (!self) co_return;
  QelvAnalyticsBridge::Providers providers;
  for (const ProviderFactory& factory : S().analytics.Items()) {
    try {
      if (!factory) continue;
      // A factory may return null to offer no provider; a throwing one is logged and the others
      // are still asked.
      if (auto provider = factory()) providers.push_back(std::move(provider));
    } catch (...) {
      QelvLog::LogCurrentException();
    }
  }
  // Closed once the factories have been run, since this is the only pass over them and a later
  // entry would never be asked.
  S().analytics.Close();
  // The factories have run even when analytics is switched off; their providers are then dropped
  // with the local list. The after-analytics actions below run either way.
  if (self->settings_->qelvAnalyticsEnabled)
    if (const auto& initialize = QelvAnalyticsBridge::Current().initialize) initialize(true, std::move(providers));
  RunEach(S().afterAnalytics.Items());
  co_await engine::Tasks::Yield();
  if (QelvLoader* loader = self.Get()) loader->SetState(QelvLoaderState::LoadingDebugUi);
}

void QelvLoader::LoadingDebugUi() {
  const QelvGameSettingsSo& s = *settings_;
  bool debug = QelvGameCore::isDebugBuild();
  // A debug build reads the InDebug switches, any other the InRelease ones. With the default
  // settings a debug build asks for both overlays, but the empty template names mean none is
  // created.
  bool console = debug ? s.debugConsoleInDebug : s.debugConsoleInRelease;
  bool fps = debug ? s.fpsConsoleInDebug : s.fpsConsoleInRelease;
  if (fps && !s.fpsConsoleTemplate.empty())
    engine::Templates::Instantiate(s.fpsConsoleTemplate, QelvRootForSingletons::Instance());
  if (console && !s.debugConsoleTemplate.empty())
    engine::Templates::Instantiate(s.debugConsoleTemplate, QelvRootForSingletons::Instance());
  SetState(QelvLoaderState::LoadingAdditionalSystems);
}

// Runs four lists in a fixed order with a yield between them, so a system may rely on those of an
// earlier list having been called. If the loader is destroyed meanwhile, the lists still to come
// are not run.
engine::Task<> QelvLoader::LoadingAdditionalSystems(engine::Ref<QelvLoader> self) {
  RunEach(S().firstPriority.Items());
  co_await engine::Tasks::Yield();
  if (!self) co_return;
  RunEach(S().normal.Items());
  co_await engine::Tasks::Yield();
  if (!self) co_return;
  RunEach(S().lastPriority.Items());
  co_await engine::Tasks::Yield();
  if (!self) co_return;
  RunEach(S().inGame.Items());
  self->SetState(QelvLoaderState::LoadingExternalPackages);
}

void QelvLoader::LoadingExternalPackages() {
  if (!packetLoader) {
    UpdateStateLoader(kLoadingText);
    FinishPackets(engine::Ref<QelvLoader>(this)).Forget();
    return;
  }
  engine::Ref<QelvLoader> self(this);
  // Both handlers are added before LoadPacket, so a load that completes inside that call is still
  // noticed. The lambda captures a Ref rather than this, because the event may outlive the loader.
  packetsLoadedToken_ = packetLoader->allPacketLoaded.Add([self] { FinishPackets(self).Forget(); });
  progressToken_ = packetLoader->handleGlobalProgressState.Add([](const std::string& text) { UpdateStateLoader(text); });
  packetLoader->LoadPacket();
}

engine::Task<> QelvLoader::FinishPackets(engine::Ref<QelvLoader> self) {
  // The handlers are removed before the wait; otherwise a second completion event during the delay
  // could start another FinishPackets and enter LoadedCore twice. On the path without a packet
  // loader there is nothing to remove.
  if (QelvLoader* loader = self.Get(); loader && loader->packetLoader) {
    loader->packetLoader->allPacketLoaded.Remove(loader->packetsLoadedToken_);
    loader->packetLoader->handleGlobalProgressState.Remove(loader->progressToken_);
  }
  co_await engine::Tasks::Delay(0.001);
  if (QelvLoader* loader = self.Get()) loader->SetState(QelvLoaderState::LoadedCore);
}

void QelvLoader::LoadedCore() {
  // Done before the game's start action is called, so that action can wait on WaitLoadAll without
  // blocking the hand-over it has to finish.
  QelvGameCore::SetLoadedAllSystems();
  engine::Ref<QelvLoader> self(this);
  // The game may keep this callback and call it late; through the Ref, a call after the loader is
  // gone does nothing.
  std::function<void()> finish = [self] {
    QelvLoader* loader = self.Get();
    // The hand-over finishes once, however often the game calls back.
    if (!loader || loader->finishCalled_) return;
    loader->finishCalled_ = true;
    Finish(self).Forget();
  };
  // With no start action set, the hand-over finishes at once; otherwise the chain rests here until
  // the game calls back.
  if (S().gameStart) S().gameStart(std::move(finish));
  else finish();
}

engine::Task<> QelvLoader::Finish(engine::Ref<QelvLoader> self) {
  // A missing camera is skipped and does not hold up the last state change.
  if (QelvLoader* loader = self.Get())
    if (engine::Camera* camera = loader->coreCamera.Get()) engine::Destroy(camera->gameObject());
  co_await engine::Tasks::Yield();
  if (QelvLoader* loader = self.Get()) loader->SetState(QelvLoaderState::LoadedGame);
}

// Also covers a loader destroyed before its chain ends. After a full run the analytics list was
// closed once already, so Close has to accept a second call.
void QelvLoader::OnDestroy() {
  S().analytics.Close();
  S().firstPriority.Close();
  S().normal.Close();
  S().texts.Close();
  S().lastPriority.Close();
  S().afterAnalytics.Close();
}

}  // namespace core
