/*
 * Keeps one queue of actions per engine run and empties it in OnUpdate. The queue lives in the run
 * state rather than in the component, so the static EnqueueAction works without an instance.
 * Routines and EnqueueAsync go through the same queue, wrapped in an action that starts them on
 * this component, so order is kept across all three.
 */
#include "core/QelvMainThreadDispatcherPlayMode.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include "engine/RunState.h"

namespace core {

namespace {
// Shared by the queued routine and the waiting task, so it lives until both have let go.
struct AsyncResult {
  std::function<void()> action;
  std::exception_ptr error;
  bool done = false;
};

engine::Routine RunThenYield(std::shared_ptr<AsyncResult> result) {
  try {
    result->action();
  } catch (...) {
    // Kept for EnqueueAsync to rethrow, so a failing action reaches its awaiter and does not break
    // off the drain.
    result->error = std::current_exception();
  }
  // Set last, because the waiter reads error as soon as it sees done.
  result->done = true;
  co_await engine::NextFrame();
}
}  // namespace

namespace {
// The run's queue; any thread may add to it.
struct DispatcherRun {
  std::recursive_mutex mutex;
  std::deque<std::function<void()>> actions;
  std::atomic<int> count{0};
};
}  // namespace

std::recursive_mutex& QelvMainThreadDispatcherPlayMode::Lock() { return engine::RunState<DispatcherRun>().mutex; }

std::deque<std::function<void()>>& QelvMainThreadDispatcherPlayMode::Actions() {
  return engine::RunState<DispatcherRun>().actions;
}

int QelvMainThreadDispatcherPlayMode::ActionsCount() {
  auto* run = engine::FindRunState<DispatcherRun>();
  return run ? run->count.load() : 0;
}

void QelvMainThreadDispatcherPlayMode::SetActionsCount(size_t count) {
  engine::RunState<DispatcherRun>().count = static_cast<int>(count);
}

void QelvMainThreadDispatcherPlayMode::EnqueueAction(std::function<void()> action) {
  std::lock_guard lock(Lock());
  Actions().push_back(std::move(action));
  SetActionsCount(Actions().size());
}

void QelvMainThreadDispatcherPlayMode::Enqueue(std::function<void()> action) { EnqueueAction(std::move(action)); }

void QelvMainThreadDispatcherPlayMode::Enqueue(engine::Routine routine) {
  // std::function needs a copyable callable and the routine is moved, so the lambda holds it
  // through a shared_ptr.
  auto shared = std::make_shared<engine::Routine>(std::move(routine));
  engine::Ref<QelvMainThreadDispatcherPlayMode> self(this);
  std::lock_guard lock(Lock());
  Actions().push_back([self, shared] {
    // If the component is gone by the time of the drain, the routine is dropped unstarted.
    if (auto* d = self.Get()) d->StartRoutine(std::move(*shared));
  });
}

engine::Task<bool> QelvMainThreadDispatcherPlayMode::EnqueueAsync(std::function<void()> action) {
  auto result = std::make_shared<AsyncResult>();
  result->action = std::move(action);
  engine::Ref<QelvMainThreadDispatcherPlayMode> self(this);
  Enqueue(RunThenYield(result));
  // The drain runs before the frame's task waits, so the task completes in the drain's frame.
  while (!result->done) {
    co_await engine::NextFrame();
    // Without this check the loop would wait forever for a dropped routine; testing done first
    // lets an action that did run still complete normally.
    if (!result->done && !self) throw std::runtime_error("the dispatcher went before the action ran");
  }
  if (result->error) std::rethrow_exception(result->error);
  co_return true;
}

size_t QelvMainThreadDispatcherPlayMode::QueuedForTests() {
  std::lock_guard lock(Lock());
  return Actions().size();
}

void QelvMainThreadDispatcherPlayMode::OnUpdate() {
  // A throwing action leaves through here with the lock released; the engine logs it and the
  // actions behind it wait for the next frame.
  std::lock_guard lock(Lock());
  auto& actions = Actions();
  while (!actions.empty()) {
    std::function<void()> action = std::move(actions.front());
    // Removed before it runs, so an action that throws is not repeated next frame. With three
    // plain actions queued, the count reads 2 while the first runs.
    actions.pop_front();
    SetActionsCount(actions.size());
    if (action) action();
  }
}

}  // namespace core
