// Runs frame-stepped routines for code that has no component of its own.
#pragma once
#include <functional>

#include "core/QelvSingleton.h"
#include "engine/Routine.h"

namespace core {

// One wait of a routine: engine::NextFrame(), EndOfFrame(), NextFixedStep(), WaitSeconds(s), ...
using QelvInstruction = decltype(engine::NextFrame());

class QelvRoutineRunner : public QelvSingleton<QelvRoutineRunner> {
 public:
  engine::RoutineHandle StartRoutine(engine::Routine routine) { return Component::StartRoutine(std::move(routine)); }
  void Stop(const engine::RoutineHandle& routine) { Component::StopRoutine(routine); }
  // Yields the wait once, then calls the action.
  engine::RoutineHandle StartInstruction(QelvInstruction wait, std::function<void()> action) {
    return StartRoutine(RunActionAfterInstruction(std::move(wait), std::move(action)));
  }
  // The routine StartInstruction runs, not yet started.
  static engine::Routine RunActionAfterInstruction(QelvInstruction wait, std::function<void()> action) {
    co_await wait;
    if (action) action();
  }
};

}  // namespace core
