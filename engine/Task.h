// Tasks: eager C++20 coroutines bound to the frame loop. A task runs synchronously up to
// its first suspension; it can be awaited by another task or left to run (fire and forget).
// An exception that nobody awaits is written to the exception log.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/Routine.h"

namespace engine {

namespace detail {
struct TaskStateBase {
  std::exception_ptr exception;
  bool done = false;
  bool observed = false;
  std::coroutine_handle<> continuation;
  std::vector<std::function<void()>> onDone;
  ~TaskStateBase();
  void Finish();
};
template <typename T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};
}  // namespace detail

template <typename T = void>
class Task {
 public:
  using State = detail::TaskState<T>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      // Everything needed is copied out before the frame goes away.
      std::shared_ptr<State> state = h.promise().state;
      std::coroutine_handle<> next = std::exchange(state->continuation, {});
      h.destroy();
      state->Finish();
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  struct PromiseBase {
    std::shared_ptr<State> state = std::make_shared<State>();
    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->exception = std::current_exception(); state->done = true; }
  };
  struct PromiseValue : PromiseBase {
    template <typename U>
    void return_value(U&& v) {
      this->state->value.emplace(std::forward<U>(v));
      this->state->done = true;
    }
  };
  struct PromiseVoid : PromiseBase {
    void return_void() { this->state->done = true; }
  };
  struct promise_type : std::conditional_t<std::is_void_v<T>, PromiseVoid, PromiseValue> {
    Task get_return_object() { return Task(this->state); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  bool IsDone() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->done && state_->exception; }
  // Fire and forget: the task goes on; a failure nobody observes is logged.
  void Forget() { state_.reset(); }
  // Runs fn (on the main thread) once the task has finished; marks its failure observed.
  void ContinueWith(std::function<void()> fn) {
    if (!state_) return;
    state_->observed = true;
    if (state_->done) fn();
    else state_->onDone.push_back(std::move(fn));
  }
  std::exception_ptr Exception() const { return state_ ? state_->exception : nullptr; }
  // The result of a finished task (rethrows its failure).
  decltype(auto) Result() const {
    state_->observed = true;
    if (state_->exception) std::rethrow_exception(state_->exception);
    if constexpr (!std::is_void_v<T>) return *state_->value;
  }

  bool await_ready() const noexcept { return !state_ || state_->done; }
  void await_suspend(std::coroutine_handle<> h) { state_->continuation = h; }
  decltype(auto) await_resume() {
    if constexpr (std::is_void_v<T>) {
      if (!state_) return;
      Result();
    } else {
      return Result();
    }
  }

 private:
  std::shared_ptr<State> state_;
};

namespace detail {
struct MainThreadAwaiter {
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct ThreadPoolAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
void PostToPool(std::function<void()> fn);
void PostResumeToMain(std::coroutine_handle<> h);
bool OnMainThread();
}  // namespace detail

namespace Tasks {
inline detail::WaitAwaiter Delay(double seconds, bool realTime = false) {
  return realTime ? WaitRealSeconds(seconds) : WaitSeconds(seconds);
}
inline detail::WaitAwaiter Yield() { return NextFrame(); }
// Continues on the main thread: at once when already on it, else in the next frame.
inline detail::MainThreadAwaiter SwitchToMainThread() { return {}; }
// Continues on a thread-pool thread.
inline detail::ThreadPoolAwaiter SwitchToThreadPool() { return {}; }

// Runs fn on the thread pool; the awaiting task continues on the main thread with its result.
// With GCC 12, keep temporaries that own resources (a lambda capturing a shared_ptr or a
// string by value) out of the co_await expression itself: the compiler destroys them twice.
// Make the task first (auto t = RunOnThreadPool(std::move(work));) and then co_await t.
template <typename Fn>
auto RunOnThreadPool(Fn fn) -> Task<std::invoke_result_t<Fn>> {
  using R = std::invoke_result_t<Fn>;
  struct Awaiter {
    Fn fn;
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    std::exception_ptr error;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      detail::PostToPool([this, h] {
        try {
          if constexpr (std::is_void_v<R>) {
            fn();
            result.emplace(true);
          } else {
            result.emplace(fn());
          }
        } catch (...) {
          error = std::current_exception();
        }
        detail::PostResumeToMain(h);
      });
    }
    R await_resume() {
      if (error) std::rethrow_exception(error);
      if constexpr (!std::is_void_v<R>) return std::move(*result);
    }
  };
  // A named awaiter: GCC 12 destroys a braced temporary in a co_await twice.
  Awaiter awaiter{std::move(fn), {}, {}};
  if constexpr (std::is_void_v<R>) {
    co_await awaiter;
  } else {
    co_return co_await awaiter;
  }
}
}  // namespace Tasks

}  // namespace engine
