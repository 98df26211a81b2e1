/*
 * Reports task failures nobody observed, fires completion callbacks and moves suspended coroutines
 * between threads. A switch wraps the handle in a shared PendingResume and queues a job that
 * resumes it, on the engine's pool or its main-thread queue. A job dropped unrun still destroys
 * its coroutine frame when the last copy of it goes.
 */
#include "engine/Task.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine::detail {

TaskStateBase::~TaskStateBase() {
  if (exception && !observed) {
    try {
      std::rethrow_exception(exception);
    } catch (...) {
      Log::CurrentException("unobserved task failure");
    }
  }
  // A continuation never resumed (its task was torn down at shutdown) goes with it.
  if (continuation) continuation.destroy();
}

void TaskStateBase::Finish() {
  // Set before the callbacks run, so a ContinueWith made from one of them runs at once instead of
  // joining the list just emptied.
  done = true;
  auto callbacks = std::move(onDone);
  onDone.clear();
  for (auto& fn : callbacks) {
    try {
      fn();
    } catch (...) {
      Log::CurrentException("task continuation");
    }
  }
}

namespace {
// Owns a suspended coroutine until it is resumed; destroys it if it never is.
struct PendingResume {
  std::coroutine_handle<> handle;
  explicit PendingResume(std::coroutine_handle<> h) : handle(h) {}
  PendingResume(const PendingResume&) = delete;
  PendingResume& operator=(const PendingResume&) = delete;
  ~PendingResume() {
    if (handle) handle.destroy();
  }
  // The handle is emptied before resuming, so the destructor cannot destroy a frame that has
  // already run on.
  void Resume() { std::exchange(handle, {}).resume(); }
};
}  // namespace

bool OnMainThread() {
  Engine* e = Engine::CurrentOrNull();
  return e && e->IsMainThread();
}

bool MainThreadAwaiter::await_ready() const noexcept { return OnMainThread(); }

void MainThreadAwaiter::await_suspend(std::coroutine_handle<> h) { PostResumeToMain(h); }

void ThreadPoolAwaiter::await_suspend(std::coroutine_handle<> h) {
  auto pending = std::make_shared<PendingResume>(h);
  PostToPool([pending] { pending->Resume(); });
}

void PostToPool(std::function<void()> fn) { Engine::Current().PostToPool(std::move(fn)); }

void PostResumeToMain(std::coroutine_handle<> h) {
  auto pending = std::make_shared<PendingResume>(h);
  Engine::Current().Post([pending] { pending->Resume(); });
}

}  // namespace engine::detail
