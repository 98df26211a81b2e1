/*
 * Lets code that is not a component start and stop routines by passing them to the shared
 * QelvRoutineRunner. The wait helpers differ only in the instruction they build; StartOnRunner
 * pairs it with the action to run afterwards.
 */
#include "core/QelvRoutine.h"

#include "core/QelvRoutineRunner.h"
#include "engine/Clock.h"

namespace core {

namespace {
engine::RoutineHandle StartOnRunner(QelvInstruction wait, std::function<void()> action) {
  QelvRoutineRunner* runner = QelvRoutineRunner::Instance();
  // With no runner the action is dropped without being called and the caller gets an empty handle,
  // so code that relies on the action must make sure the runner exists.
  return runner ? runner->StartInstruction(std::move(wait), std::move(action)) : engine::RoutineHandle();
}
}  // namespace

engine::RoutineHandle QelvRoutine::Start(engine::Routine routine) {
  QelvRoutineRunner* runner = QelvRoutineRunner::Instance();
  return runner ? runner->StartRoutine(std::move(routine)) : engine::RoutineHandle();
}

void QelvRoutine::Stop(const engine::RoutineHandle& routine) {
  if (QelvRoutineRunner* runner = QelvRoutineRunner::Instance()) runner->Stop(routine);
}

engine::RoutineHandle QelvRoutine::WaitForEndOfFrame(std::function<void()> action) {
  return StartOnRunner(engine::EndOfFrame(), std::move(action));
}

engine::RoutineHandle QelvRoutine::WaitForPhysicsStep(std::function<void()> action) {
  return StartOnRunner(engine::NextFixedStep(), std::move(action));
}

engine::RoutineHandle QelvRoutine::WaitForSeconds(float seconds, std::function<void()> action) {
  return StartOnRunner(engine::WaitSeconds(seconds), std::move(action));
}

engine::RoutineHandle QelvRoutine::WaitForSecondsRandom(float min, float max, std::function<void()> action) {
  // The delay is drawn once, at the call, and then behaves like a fixed wait.
  return WaitForSeconds(engine::Random::Range(min, max), std::move(action));
}

}  // namespace core
