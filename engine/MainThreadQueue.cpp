/*
 * Collects actions under a mutex and runs them in batches outside it, so an action may Post again
 * without deadlock.
 */
#include "engine/MainThreadQueue.h"

#include "engine/Log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (...) {
      Log::CurrentException("main-thread action");
    }
  }
}

void MainThreadQueue::Clear() {
  // Declared before the lock and so destroyed after it is released: destructors of captured
  // objects may call Post.
  std::vector<std::function<void()>> doomed;
  std::lock_guard lock(mutex_);
  doomed.swap(queue_);
}

}  // namespace engine
