// The steps of a level change (the scene road), in the order they run, and the notice that
// reports each one: the between-levels scene shows a failure, tests follow the order.
#pragma once
#include <string>

#include "engine/Event.h"

namespace game {

enum class SceneRoadStep {
  BetweenLoaded,    // the between-levels scene is loaded and active
  LevelUnloaded,    // the open level scene is gone (skipped when none was open)
  PoolsCleared,     // every object pool is empty
  LevelLoaded,      // the new level scene is loaded and active
  BetweenUnloaded,  // the between-levels scene is gone
  CalledBack,       // the caller's callback has run (also raised when there is none)
  Failed,           // a scene could not be loaded; the road stopped on the between-levels scene
};

const char* ToString(SceneRoadStep step);

// Raised with the step and the scene it concerns (empty when none).
engine::Event<SceneRoadStep, const std::string&>& OnSceneRoadStep();

}  // namespace game
