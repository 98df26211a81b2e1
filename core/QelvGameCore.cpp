/*
 * Start-up runs through registered phases. The earliest fixes the build kind, enters Starting and
 * starts the scene service; the one before the first scene builds the persistent objects and
 * subscribes to scene loads. The first load then creates the singletons and enters
 * LoadedWaitSystems, the state QelvLoader polls for before it begins its chain. The loader later
 * calls SetLoadedAllSystems, which lets WaitLoadAll complete.
 */
#include "core/QelvGameCore.h"

#include "core/QelvAnalyticsBridge.h"
#include "core/QelvFps.h"
#include "core/QelvGameSettings.h"
#include "core/QelvLog.h"
#include "core/QelvMainThreadDispatcherPlayMode.h"
#include "core/QelvRootForSingletons.h"
#include "core/QelvRoutineRunner.h"
#include "core/QelvSceneManager.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/RunState.h"
#include "engine/Templates.h"

namespace core {

namespace {
struct CoreStatics {
  engine::Ref<QelvGameCore> instance;
  QelvGameCore::CoreState state = QelvGameCore::CoreState::Unknown;
  bool isDebugBuild = true;
  bool isEditorStart = false;
  std::string activeSceneNameInEditor;
  std::vector<std::string> additionalScenesInEditor;
  engine::ScopedConnection coreLoaded;
};
CoreStatics& S() { return engine::RunState<CoreStatics>(); }

void Info(const std::string& message) { QelvLog::Log(QelvGameCore::kColor, QelvGameCore::kSystem, message); }

// Handles one load only. If it stayed connected, a later scene change would run InitSystems again
// and put the state back from LoadedAllSystems to LoadedWaitSystems.
void CoreLoaded(const engine::Scene&, engine::LoadSceneMode) {
  // Unsubscribing inside the raise is safe: the event walks a snapshot.
  S().coreLoaded.Disconnect();
  QelvGameCore::InitSystems();
}
}  // namespace

const char* QelvGameCore::StateName(CoreState state) {
  switch (state) {
    case CoreState::Unknown: return "Unknown";
    case CoreState::Starting: return "Starting";
    case CoreState::LoadedWaitSystems: return "LoadedWaitSystems";
    case CoreState::LoadedAllSystems: return "LoadedAllSystems";
  }
  // Reached only by a value cast in from outside the enumeration.
  return "?";
}

QelvGameCore::CoreState QelvGameCore::State() { return S().state; }

void QelvGameCore::SetState(CoreState state) {
  S().state = state;
  Info(std::string("State:") + StateName(state));
}

QelvGameCore* QelvGameCore::Instance() {
  QelvGameCore* core = S().instance.Get();
  if (!core) engine::Log::Error("QelvGameCore Instance null");
  return core;
}

bool QelvGameCore::isDebugBuild() { return S().isDebugBuild; }
bool QelvGameCore::isEditorStart() { return S().isEditorStart; }
const std::string& QelvGameCore::ActiveSceneNameInEditor() { return S().activeSceneNameInEditor; }
const std::vector<std::string>& QelvGameCore::AdditionalScenesInEditor() { return S().additionalScenesInEditor; }

void QelvGameCore::EarliestPhase() {
  S().isDebugBuild = engine::Platform::Build() == engine::BuildKind::Debug;
  // Written directly rather than through SetState, so this change leaves no "State:" line.
  S().state = CoreState::Starting;
  QelvSceneManager::Init();
}

void QelvGameCore::BeforeFirstScenePhase() {
  // Nothing in this engine saves scenes, so the core object needs no never-save mark.
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  S().instance = go->AddComponent<QelvGameCore>();
  // The root comes before the dispatcher because the dispatcher is parented under it.
  QelvRootForSingletons::Initialize();
  if (QelvMainThreadDispatcherPlayMode* dispatcher = QelvMainThreadDispatcherPlayMode::Instance())
    dispatcher->transform().SetParent(QelvRootForSingletons::Instance(), true);
  engine::KeepAcrossScenes(go);
  // Connected before the first scene loads, so that scene's own load is the one that reaches
  // CoreLoaded.
  S().coreLoaded = engine::Engine::Current().scenes().sceneLoaded.Connect(CoreLoaded);
}

void QelvGameCore::RegisterStartup(engine::Engine& engine) {
  engine::Templates::Register<QelvFps>(QelvFps::kTemplateName,
                                       [](engine::GameObject& root) { root.AddComponent<QelvFps>(); });
  engine.AddStartupAction(engine::StartupPhase::Earliest, EarliestPhase);
  engine.AddStartupAction(engine::StartupPhase::AfterCodeLoad, [] { Info("AfterAssembliesLoaded"); });
  engine.AddStartupAction(engine::StartupPhase::BeforeSplash, [] { Info("BeforeSplashScreen"); });
  engine.AddStartupAction(engine::StartupPhase::BeforeFirstScene, BeforeFirstScenePhase);
  engine.AddStartupAction(engine::StartupPhase::AfterFirstScene, [] { Info("AfterSceneLoad"); });
}

void QelvGameCore::InitSystems() {
  QelvRoutineRunner::InstantiateSingleton(true);
  QelvGameSettings::InstantiateSingleton(true);
  // The hook may be unset; start-up then goes on without an analytics application.
  if (const auto& create = QelvAnalyticsBridge::Current().createApplication) create();
  // The state changes last because the loader reacts to it and then looks for the settings
  // singleton created above.
  SetState(CoreState::LoadedWaitSystems);
}

void QelvGameCore::SetLoadedAllSystems() {
  // The test keeps an early call, made while still Starting, from releasing waiters before the
  // singletons exist; a repeated call does nothing.
  if (State() == CoreState::LoadedWaitSystems) SetState(CoreState::LoadedAllSystems);
}

// Polls without a time limit, so a caller waits for as long as the loader's chain has not reached
// its LoadedCore step.
engine::Task<> QelvGameCore::WaitLoadAll() {
  while (State() != CoreState::LoadedAllSystems) co_await engine::NextFrame();
}

}  // namespace core
