// Shortcuts on the routine runner for code without a component of its own. Each returns the
// routine's handle; an empty handle while the runner is unavailable (the application is quitting).
#pragma once
#include <functional>

#include "engine/Routine.h"

namespace core {

class QelvRoutine {
 public:
  static engine::RoutineHandle Start(engine::Routine routine);
  static void Stop(const engine::RoutineHandle& routine);
  // At the end of the current frame, after drawing.
  static engine::RoutineHandle WaitForEndOfFrame(std::function<void()> action);
  // After the next physics step.
  static engine::RoutineHandle WaitForPhysicsStep(std::function<void()> action);
  // After that many seconds of scaled game time.
  static engine::RoutineHandle WaitForSeconds(float seconds, std::function<void()> action);
  // After a uniformly random duration from min to max, both included.
  static engine::RoutineHandle WaitForSecondsRandom(float min, float max, std::function<void()> action);
};

}  // namespace core
