// Starts the application in the engine's start-up phases: keeps the process-wide core state,
// starts the scene service, creates the persistent core object, the singleton root, the
// main-thread dispatcher and, once the boot scene has loaded, the core's singletons.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Task.h"

namespace core {

class QelvGameCore : public engine::Component {
 public:
  enum class CoreState { Unknown = 0, Starting = 1, LoadedWaitSystems = 2, LoadedAllSystems = 3 };

  static inline const char* kObjectName = "[Qelv] GameCore";
  static inline const char* kSystem = "[Qelv] core";
  static inline const char* kColor = "#3399ff";

  // Registers the core's work in each start-up phase, and its object templates. main() calls it
  // before the subsystems that register into the loader, so the core's earliest step runs first.
  static void RegisterStartup(engine::Engine& engine);

  static CoreState State();
  // Writes the line "State:" and the state's name.
  static void SetState(CoreState state);
  // The core component; an engine error "QelvGameCore Instance null" when it is not live.
  static QelvGameCore* Instance();
  // Creates the routine runner, the settings singleton and the analytics application under the
  // root, in that order, then enters LoadedWaitSystems.
  static void InitSystems();
  // LoadedWaitSystems -> LoadedAllSystems; any other state stays.
  static void SetLoadedAllSystems();
  // Completes once the core state is LoadedAllSystems, tested once per frame.
  static engine::Task<> WaitLoadAll();

  static bool isDebugBuild();
  static bool isEditorStart();
  static const std::string& ActiveSceneNameInEditor();
  static const std::vector<std::string>& AdditionalScenesInEditor();

  static const char* StateName(CoreState state);

  // The start-up phases' steps, as RegisterStartup registers them.
  static void EarliestPhase();
  static void BeforeFirstScenePhase();
};

}  // namespace core
