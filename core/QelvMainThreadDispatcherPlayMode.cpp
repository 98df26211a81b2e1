#include "core/QelvMainThreadDispatcherPlayMode.h"

#include <memory>

namespace core {

namespace {
// Owns a suspended task until the drain resumes it, and destroys it if that never happens.
struct PendingResume {
  std::coroutine_handle<> handle;
  explicit PendingResume(std::coroutine_handle<> h) : handle(h) {}
  PendingResume(const PendingResume&) = delete;
  PendingResume& operator=(const PendingResume&) = delete;
  ~PendingResume() {
    if (handle) handle.destroy();
  }
  void Resume() { std::exchange(handle, {}).resume(); }
};

struct AsyncResult {
  std::function<void()> action;
  std::exception_ptr error;
};

engine::Routine RunThenYield(std::shared_ptr<AsyncResult> result, std::shared_ptr<PendingResume> waiter) {
  try {
    result->action();
  } catch (...) {
    result->error = std::current_exception();
  }
  waiter->Resume();
  co_await engine::NextFrame();
}

struct EnqueueAwaiter {
  QelvMainThreadDispatcherPlayMode* dispatcher;
  std::shared_ptr<AsyncResult> result;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    dispatcher->Enqueue(RunThenYield(result, std::make_shared<PendingResume>(h)));
  }
  void await_resume() const {
    if (result->error) std::rethrow_exception(result->error);
  }
};
}  // namespace

std::recursive_mutex& QelvMainThreadDispatcherPlayMode::Lock() {
  static std::recursive_mutex m;
  return m;
}

std::deque<std::function<void()>>& QelvMainThreadDispatcherPlayMode::Actions() {
  static std::deque<std::function<void()>> q;
  static const bool registered = [] {
    QelvProcessState::RegisterReset([] {
      std::lock_guard lock(Lock());
      q.clear();
      sActionsCount = 0;
    });
    return true;
  }();
  (void)registered;
  return q;
}

void QelvMainThreadDispatcherPlayMode::EnqueueAction(std::function<void()> action) {
  std::lock_guard lock(Lock());
  Actions().push_back(std::move(action));
  sActionsCount = static_cast<int>(Actions().size());
}

void QelvMainThreadDispatcherPlayMode::Enqueue(std::function<void()> action) { EnqueueAction(std::move(action)); }

void QelvMainThreadDispatcherPlayMode::Enqueue(engine::Routine routine) {
  auto shared = std::make_shared<engine::Routine>(std::move(routine));
  engine::Ref<QelvMainThreadDispatcherPlayMode> self(this);
  std::lock_guard lock(Lock());
  Actions().push_back([self, shared] {
    if (auto* d = self.Get()) d->StartRoutine(std::move(*shared));
  });
}

engine::Task<bool> QelvMainThreadDispatcherPlayMode::EnqueueAsync(std::function<void()> action) {
  auto result = std::make_shared<AsyncResult>();
  result->action = std::move(action);
  // Named, not awaited as a braced temporary: GCC 12 destroys such a temporary twice.
  EnqueueAwaiter awaiter{this, result};
  co_await awaiter;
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
    actions.pop_front();
    sActionsCount = static_cast<int>(actions.size());
    if (action) action();
  }
}

}  // namespace core
