// The level loader: counts levels, attempts and plays in the save file, chooses the scene of
// the current level and moves from one level scene to the next through the between-levels
// scene. A persistent singleton under the core's root, made by a first-priority action of the
// core loader during boot; at the end of the boot the core hands it its finish callback, and the
// first level is up before that callback runs.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/QelvSingleton.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "game/loader/SceneRoad.h"

namespace game {

class GameLoader : public core::QelvSingleton<GameLoader> {
 public:
  static inline const std::string _currentUserGameLevelSaveKey = "CurrentUserGameLevel";
  static inline const std::string _currentUserGameLevelAttemptSaveKey = "CurrentUserGameLevelAttempt";
  static inline const std::string _currentUserLevelCountKey = "CurrentUserLevelCount";

  // The earliest start-up phase's hook: appends the loader's creation to the core loader's
  // first-priority list (one action object, made once).
  static void RegisterAtEarliestPhase();
  // The core loader's game-start action: Load on the instance with the finish callback.
  static void GameStartActionAfterLoadCores(std::function<void()> callback);

  void Load(std::function<void()> callback);
  // Replaces the open level scene (if any) by the current level's scene through the
  // between-levels scene, then calls back. A call while a change runs is ignored.
  void LoadingLevel(std::function<void()> callback);
  void RestartCurrentLevel();
  void CompleteCurrentUserGameLevel();
  // The current level's scene name; empty (with an error) when no scene can be chosen.
  std::string GetNameScene();
  // The first half of the road: the between-levels scene up and active, the level scene gone.
  void LoadBetweenScene(std::function<void()> callback);

  int CurrentUserGameLevel() const { return currentUserGameLevel_; }
  void SetCurrentUserGameLevel(int v) { currentUserGameLevel_ = v; }
  int CurrentUserGameLevelAttempt() const { return currentUserGameLevelAttempt_; }
  void SetCurrentUserGameLevelAttempt(int v) { currentUserGameLevelAttempt_ = v; }
  int CurrentUserLevelCount() const { return currentUserLevelCount_; }
  void SetCurrentUserLevelCount(int v) { currentUserLevelCount_ = v; }
  const std::string& CurrentLevelSceneName() const { return currentLevelSceneName; }
  const std::vector<std::string>& Scenes() const { return _scenes; }
  bool IsLoading() const { return loading_; }

  void OnCreate() override;

 private:
  void StartUp();
  void LoadLevelScene(std::function<void()> callback);
  // Watches a load request: when the scene service drops it without serving it, the road fails.
  void WatchLoad(const std::string& sceneName, std::shared_ptr<bool> served);
  engine::Routine WatchLoadRoutine(std::string sceneName, std::shared_ptr<bool> served);
  void Fail(const std::string& sceneName, const std::string& why);

  std::string _betweenLevelsScene;
  std::vector<std::string> _scenes;
  std::string currentLevelSceneName;
  int currentUserGameLevel_ = 1;
  int currentUserGameLevelAttempt_ = 0;
  int currentUserLevelCount_ = 0;
  bool loading_ = false;
  bool startedUp_ = false;
};

}  // namespace game
