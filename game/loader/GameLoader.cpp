/*
 * Counts levels, attempts and plays in the save file and swaps level scenes through a chain of
 * callbacks. LoadingLevel raises loading_, LoadBetweenScene opens the between-levels scene and
 * unloads the old level, and LoadLevelScene empties the pools, then picks and loads the new scene
 * and drops the between-levels one. A watcher runs beside both loads and ends the change through
 * Fail when a request vanishes unserved. While loading_ is set, LoadingLevel turns down further
 * requests. StartUp has to run first, since it fills the scene list the chain searches.
 */
#include "game/loader/GameLoader.h"

#include <algorithm>
#include <limits>

#include "core/QelvGameSettings.h"
#include "core/QelvGameSettingsSo.h"
#include "core/QelvLoader.h"
#include "core/QelvLog.h"
#include "core/QelvSceneManager.h"
#include "engine/Engine.h"
#include "engine/Stores.h"
#include "game/loader/LevelSceneChoice.h"
#include "game/services/PoolManager.h"

namespace game {

namespace {
constexpr const char* kSystem = "GameLoader";

engine::SaveFile& Save() { return engine::Stores::Save(); }

void SetActive(const engine::Scene& scene) { engine::Engine::Current().scenes().SetActiveScene(scene); }

void Raise(SceneRoadStep step, const std::string& scene) { OnSceneRoadStep().Raise(step, scene); }

// The next value of a saved counter. A save that has reached the largest int (a long life or
// an edited file) stays there instead of wrapping to a negative level.
int Next(int counter) { return counter < std::numeric_limits<int>::max() ? counter + 1 : counter; }
}  // namespace

void GameLoader::RegisterAtEarliestPhase() {
  // One action object for the process, as every launch registers the same work.
  static const core::QelvLoader::Action create = [] {
    core::QelvSingleton<GameLoader>::InstantiateSingleton(true);
    core::QelvLoader::SetGameStartActionAfterLoadCores(
        [](std::function<void()> finish) { GameLoader::GameStartActionAfterLoadCores(std::move(finish)); });
  };
  core::QelvLoader::SystemsInitializeFuncListFirstPriority().Add(create);
}

void GameLoader::GameStartActionAfterLoadCores(std::function<void()> callback) {
  GameLoader* loader = Instance();
  if (!loader) {
    core::QelvLog::LogError(kSystem, "no level loader to start the game");
    return;
  }
  loader->Load(std::move(callback));
}

void GameLoader::OnCreate() {
  core::QelvSingleton<GameLoader>::OnCreate();
  StartUp();
}

void GameLoader::StartUp() {
  // A second run would count one more attempt and play for the same launch, as both counters are
  // raised and saved below.
  if (startedUp_) return;
  startedUp_ = true;
  _betweenLevelsScene = core::QelvGameSettingsSo::SplashScreenSceneName;
  _scenes.clear();
  core::QelvGameSettings* settings = core::QelvGameSettings::HasInstance() ? core::QelvGameSettings::Instance() : nullptr;
  if (settings && settings->qelvGameSettingsSo) _scenes = settings->qelvGameSettingsSo->gameScenes;
  else core::QelvLog::LogError(kSystem, "the settings asset is not loaded; no level scenes are known");

  engine::SaveFile& save = Save();
  // A level below 1 (a damaged save) is level 1.
  currentUserGameLevel_ = std::max(1, save.GetInt(_currentUserGameLevelSaveKey, 1));
  // A launch counts as a new attempt: a saved 2 becomes 3, and a missing key gives 0 and so 1.
  currentUserGameLevelAttempt_ = Next(save.GetInt(_currentUserGameLevelAttemptSaveKey, 0));
  save.SetInt(_currentUserGameLevelAttemptSaveKey, currentUserGameLevelAttempt_);
  currentUserLevelCount_ = Next(save.GetInt(_currentUserLevelCountKey, 0));
  save.SetInt(_currentUserLevelCountKey, currentUserLevelCount_);
}

void GameLoader::Load(std::function<void()> callback) { LoadingLevel(std::move(callback)); }

void GameLoader::RestartCurrentLevel() {
  engine::SaveFile& save = Save();
  currentUserGameLevelAttempt_ = Next(currentUserGameLevelAttempt_);
  save.SetInt(_currentUserGameLevelAttemptSaveKey, currentUserGameLevelAttempt_);
  currentUserLevelCount_ = Next(currentUserLevelCount_);
  save.SetInt(_currentUserLevelCountKey, currentUserLevelCount_);
  LoadingLevel({});
}

// Moves the counters on without loading anything; the scene changes at the next load. From level 4
// on its third attempt the save then holds level 5, attempt 1, so the coming play is already
// counted.
void GameLoader::CompleteCurrentUserGameLevel() {
  engine::SaveFile& save = Save();
  currentUserGameLevel_ = Next(currentUserGameLevel_);
  save.SetInt(_currentUserGameLevelSaveKey, currentUserGameLevel_);
  currentUserGameLevelAttempt_ = 1;
  save.SetInt(_currentUserGameLevelAttemptSaveKey, currentUserGameLevelAttempt_);
  currentUserLevelCount_ = Next(currentUserLevelCount_);
  save.SetInt(_currentUserLevelCountKey, currentUserLevelCount_);
}

std::string GameLoader::GetNameScene() {
  auto index = ChooseLevelScene(currentUserGameLevel_, _scenes, currentLevelSceneName, Save());
  if (!index) return {};
  const std::string& name = _scenes[static_cast<size_t>(*index)];
  if (currentUserGameLevel_ > kLastOrderedLevel) currentLevelSceneName = name;
  return name;
}

void GameLoader::LoadingLevel(std::function<void()> callback) {
  if (loading_) {
    core::QelvLog::LogWarning(kSystem, "a level change is under way; this request is ignored");
    return;
  }
  loading_ = true;
  // The callbacks can fire frames later, so they ask this Ref for the loader each time; if it is
  // gone, the chain ends there.
  engine::Ref<GameLoader> self(this);
  LoadBetweenScene([self, callback = std::move(callback)]() mutable {
    if (GameLoader* loader = self.Get()) loader->LoadLevelScene(std::move(callback));
  });
}

void GameLoader::LoadBetweenScene(std::function<void()> callback) {
  engine::Ref<GameLoader> self(this);
  // Shared by the load's callback, which sets it, and the watcher, which reads it to tell a served
  // request from a dropped one.
  auto served = std::make_shared<bool>(false);
  core::QelvSceneManager::LoadAdditively(
      _betweenLevelsScene,
      [self, served, callback = std::move(callback)](const engine::Scene& between) {
        *served = true;
        GameLoader* loader = self.Get();
        if (!loader) return;
        SetActive(between);
        Raise(SceneRoadStep::BetweenLoaded, between.name);
        // At most one level scene goes: the first open scene that the settings list.
        engine::SceneManager& sm = engine::Engine::Current().scenes();
        // With no listed scene open, as on the first load, the loop finds nothing and the callback
        // below runs directly. Otherwise it waits for the unload, and the return keeps it from
        // running twice.
        for (int i = 0; i < sm.sceneCount(); ++i) {
          const engine::Scene open = sm.GetSceneAt(i);
          if (std::find(loader->_scenes.begin(), loader->_scenes.end(), open.name) == loader->_scenes.end()) continue;
          core::QelvSceneManager::Unload(open, [callback, name = open.name] {
            Raise(SceneRoadStep::LevelUnloaded, name);
            if (callback) callback();
          });
          return;
        }
        if (callback) callback();
      },
      false);
  WatchLoad(_betweenLevelsScene, served);
}

void GameLoader::LoadLevelScene(std::function<void()> callback) {
  // Runs between the two level scenes, so whatever the new one pools while loading is not swept
  // away.
  PoolManager::ClearPool();
  Raise(SceneRoadStep::PoolsCleared, {});
  const std::string name = GetNameScene();
  if (name.empty()) {
    Fail({}, "no level scene can be chosen");
    return;
  }
  // GetNameScene stores the name only past level 12, so this line covers the ordered levels;
  // without it the draw for level 13 could repeat the scene level 12 just played.
  currentLevelSceneName = name;
  if (!engine::SceneRegistry::Has(name)) {
    Fail(name, "the scene does not exist");
    return;
  }
  engine::Ref<GameLoader> self(this);
  auto served = std::make_shared<bool>(false);
  core::QelvSceneManager::LoadAdditively(
      name,
      [self, served, callback = std::move(callback)](const engine::Scene& level) {
        *served = true;
        GameLoader* loader = self.Get();
        if (!loader) return;
        SetActive(level);
        Raise(SceneRoadStep::LevelLoaded, level.name);
        core::QelvSceneManager::Unload(loader->_betweenLevelsScene, [self, callback, between = loader->_betweenLevelsScene] {
          Raise(SceneRoadStep::BetweenUnloaded, between);
          // Cleared before the callback, so the callback may itself ask for another level change
          // without being turned down.
          if (GameLoader* l = self.Get()) l->loading_ = false;
          if (callback) callback();
          Raise(SceneRoadStep::CalledBack, {});
        });
      },
      false);
  WatchLoad(name, served);
}

void GameLoader::WatchLoad(const std::string& sceneName, std::shared_ptr<bool> served) {
  // The load may already have been served inside LoadAdditively, and then there is nothing to
  // watch.
  if (*served) return;
  StartRoutine(WatchLoadRoutine(sceneName, std::move(served)));
}

// Takes its arguments by value because the coroutine outlives the call: a reference could dangle
// after the first co_await.
engine::Routine GameLoader::WatchLoadRoutine(std::string sceneName, std::shared_ptr<bool> served) {
  // A plain loop: a capturing lambda inside the await expression is destroyed twice by this compiler.
  while (!*served && core::QelvSceneManager::HasLoadRequest(sceneName)) co_await engine::NextFrame();
  if (!*served) Fail(sceneName, "the scene failed to load");
}

// Lowers loading_ so that a later request can try again. The caller's callback is not run;
// listeners learn of the stop from the Failed step.
void GameLoader::Fail(const std::string& sceneName, const std::string& why) {
  loading_ = false;
  core::QelvLog::LogError(kSystem, "level change stopped at scene '" + sceneName + "': " + why);
  Raise(SceneRoadStep::Failed, sceneName);
}

}  // namespace game
