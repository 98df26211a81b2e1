// The boot scene's loader: once the core has made its singletons and the settings asset is in,
// it runs a fixed chain of states once (save-store self-test, analytics start, debug overlays,
// the registered systems, the optional packets with their loading texts) and hands over to the
// game's start action, after which it removes the boot camera and itself. Other subsystems take
// part only through its static registration lists, which they fill in the earliest start-up phase.
#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "analytics/IAnalyticsProvider.h"
#include "core/QelvGameSettingsSo.h"
#include "core/QelvPacketLoader.h"
#include "core/QelvRegistrationList.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Task.h"
#include "engine/camera/Camera.h"

namespace core {

enum class QelvLoaderState {
  Unknown = 0,
  LoadingSaveLoad = 1,
  LoadingAnalytics = 2,
  LoadingDebugUi = 3,
  LoadingAdditionalSystems = 4,
  LoadingExternalPackages = 5,
  LoadedCore = 6,
  LoadedGame = 7,
};

const char* QelvLoaderStateName(QelvLoaderState state);

class QelvLoader : public engine::Component {
 public:
  using ProviderFactory = std::function<std::shared_ptr<analytics::IAnalyticsProvider>()>;
  using Action = std::function<void()>;
  using TextReceiver = std::function<void(const std::string&)>;
  // Takes the loader's finish callback; the game calls it when its first level is ready.
  using GameStartAction = std::function<void(std::function<void()> finish)>;

  static inline const char* kSaveLoadKey = "Qelv_load_i";
  static inline const char* kLoadingText = "Загрузка...";
  static inline const char* kSystem = "[Qelv] loading: ";
  static inline const char* kErrorSystem = "[Qelv] loading error: ";
  static inline const char* kColor = "#1a73a3";

  static QelvRegistrationList<ProviderFactory>& AnalyticsInitializeFuncList();
  static QelvRegistrationList<Action>& AfterAnalyticsInitializeFuncList();
  static QelvRegistrationList<Action>& SystemsInitializeFuncListFirstPriority();
  static QelvRegistrationList<Action>& SystemsInitializeFuncList();
  static QelvRegistrationList<TextReceiver>& UpdateStateLoaderFuncList();
  static QelvRegistrationList<Action>& SystemsInitializeFuncListLastPriority();
  static QelvRegistrationList<Action>& SystemsInitializeFuncListInGameSystems();
  static const GameStartAction& GameStartActionAfterLoadCores();
  static void SetGameStartActionAfterLoadCores(GameStartAction action);

  // Publishes a loading text to every receiver in order; a throwing receiver is logged and skipped.
  static void UpdateStateLoader(const std::string& message);

  // The loader of the running boot, while its object lives.
  static QelvLoader* Current();
  // Whether a loader of this process has entered LoadedGame.
  static bool ReachedLoadedGame();

  // Scene data of the boot scene.
  std::shared_ptr<QelvPacketLoader> packetLoader;
  engine::Ref<engine::Camera> coreCamera;
  engine::Ref<engine::GameObject> _windowGdpr;  // not used by the loader
  std::string _firstShowGdprkey;                // not used by the loader

  QelvLoaderState State() const { return _state; }
  // Stores the state and runs its step as a fire-and-forget task on the main thread.
  void SetState(QelvLoaderState state);
  engine::UtcTime TimeStart() const { return _timeStart; }
  bool ChainStarted() const { return chainStarted_; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  static engine::Task<> StartChain(engine::Ref<QelvLoader> self);
  static engine::Task<> RunStep(engine::Ref<QelvLoader> self);
  static engine::Task<> LoadingAnalytics(engine::Ref<QelvLoader> self);
  static engine::Task<> LoadingAdditionalSystems(engine::Ref<QelvLoader> self);
  static engine::Task<> FinishPackets(engine::Ref<QelvLoader> self);
  static engine::Task<> Finish(engine::Ref<QelvLoader> self);
  void LoadingSaveLoad();
  void LoadingDebugUi();
  void LoadingExternalPackages();
  void LoadedCore();

  QelvLoaderState _state = QelvLoaderState::Unknown;
  engine::UtcTime _timeStart{};
  std::shared_ptr<const QelvGameSettingsSo> settings_;
  bool chainStarted_ = false;
  bool finishCalled_ = false;
  engine::ListenerToken packetsLoadedToken_ = 0;
  engine::ListenerToken progressToken_ = 0;
};

}  // namespace core
