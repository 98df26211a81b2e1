// Takes actions from any thread and runs them on the main thread in the next frame's drain.
// The queue's lock is held while queued actions run; it is re-entrant, so an action may enqueue
// and its action joins the same drain, while another thread that enqueues waits for the drain.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "core/QelvSingleton.h"
#include "engine/Routine.h"
#include "engine/Task.h"

namespace core {

class QelvMainThreadDispatcherPlayMode : public QelvSingleton<QelvMainThreadDispatcherPlayMode> {
 public:
  // Appends an action; any thread.
  void Enqueue(std::function<void()> action);
  // Appends an action that starts the routine on this dispatcher's component; the count is not updated.
  void Enqueue(engine::Routine routine);
  // Runs the action from the drain; the task completes with true, or faults with the action's exception.
  engine::Task<bool> EnqueueAsync(std::function<void()> action);

  // The queue length as of the last plain-action Enqueue or the last dequeue.
  static int ActionsCount();
  // Appends without reaching the component, so other threads never touch engine objects.
  static void EnqueueAction(std::function<void()> action);
  static size_t QueuedForTests();

  void OnUpdate() override;

 private:
  static std::recursive_mutex& Lock();
  static std::deque<std::function<void()>>& Actions();
  static void SetActionsCount(size_t count);
};

// Static front of the dispatcher.
class YqMainThreadDispatcher {
 public:
  static void Initialize() {}
  static void Enqueue(std::function<void()> action) { QelvMainThreadDispatcherPlayMode::EnqueueAction(std::move(action)); }
};

}  // namespace core
