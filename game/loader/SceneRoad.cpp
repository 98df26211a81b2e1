/*
 * Gives each level-change step a printable name and holds the one event through which the steps
 * are reported.
 */
#include "game/loader/SceneRoad.h"

namespace game {

const char* ToString(SceneRoadStep step) {
  switch (step) {
    case SceneRoadStep::BetweenLoaded: return "BetweenLoaded";
    case SceneRoadStep::LevelUnloaded: return "LevelUnloaded";
    case SceneRoadStep::PoolsCleared: return "PoolsCleared";
    case SceneRoadStep::LevelLoaded: return "LevelLoaded";
    case SceneRoadStep::BetweenUnloaded: return "BetweenUnloaded";
    case SceneRoadStep::CalledBack: return "CalledBack";
    case SceneRoadStep::Failed: return "Failed";
  }
  // Reached only by a value outside the enum, as every step has its case above.
  return "Unknown";
}

engine::Event<SceneRoadStep, const std::string&>& OnSceneRoadStep() {
  static engine::Event<SceneRoadStep, const std::string&> e;
  return e;
}

}  // namespace game
