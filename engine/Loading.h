// A load running on the background loader thread; the main thread polls it each frame (or a
// test waits for it). Copies share one load. The loader thread is the process's, shared by runs.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/Log.h"

namespace engine {

// Runs job on the single background loader thread, in the order jobs were queued.
void RunOnLoaderThread(std::function<void()> job);

template <typename T>
class Loading {
 public:
  Loading() = default;  // no load: never done

  // Queues fn on the loader thread. fn should not throw; if it does, the exception is logged
  // and `onThrow` becomes the result, so the load still completes.
  static Loading Start(std::function<T()> fn, T onThrow) {
    Loading loading;
    loading.state_ = std::make_shared<State>();
    RunOnLoaderThread([state = loading.state_, fn = std::move(fn), onThrow = std::move(onThrow)]() mutable {
      std::optional<T> value;
      try {
        value.emplace(fn());
      } catch (...) {
        Log::CurrentException("Background load");
        value.emplace(std::move(onThrow));
      }
      state->Finish(std::move(*value));
    });
    return loading;
  }

  bool Valid() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->done.load(std::memory_order_acquire); }
  // The result once done, else null. The result never changes after it is set.
  const T* TryGet() const { return IsDone() ? &*state_->value : nullptr; }
  // Blocks until done (tests and tools; the frame loop polls instead). Needs Valid().
  const T& Wait() const {
    std::unique_lock lock(state_->mutex);
    state_->cv.wait(lock, [&] { return state_->done.load(std::memory_order_acquire); });
    return *state_->value;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
    std::atomic<bool> done{false};
    void Finish(T v) {
      {
        std::lock_guard lock(mutex);
        value.emplace(std::move(v));
        done.store(true, std::memory_order_release);
      }
      cv.notify_all();
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
