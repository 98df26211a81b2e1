// Routines: C++20 coroutines run by a component and resumed by the frame loop.
//   Routine Blink(...) { co_await NextFrame(); co_await WaitSeconds(1); ... }
//   StartRoutine(Blink(...));
// A routine ends silently when its component's object is destroyed or deactivated.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, FixedStep, Seconds, RealSeconds, Until, Child };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;            // Seconds / RealSeconds: the time to resume at
  std::uint64_t frame = 0;     // NextFrame: the frame it was requested in
  std::uint64_t fixedStep = 0; // FixedStep: the step count it was requested at
  std::uint64_t child = 0;     // Child: the routine id being awaited
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::uint64_t id = 0;
    std::exception_ptr exception;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine inside another runs it as a child; the parent resumes when it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t Id() const { return id_; }
  bool Valid() const { return id_ != 0; }
  bool IsRunning() const;

 private:
  std::uint64_t id_ = 0;
};

namespace detail {
// Task waits are registered with the engine's scheduler; routine waits are written into the routine.
// failed is set when a task's wait ends in a failure, which RethrowWaitFailure then throws.
void ScheduleTaskWait(std::coroutine_handle<> h, RoutineWait wait, bool* failed);
[[noreturn]] void RethrowWaitFailure(void* frame);
std::uint64_t CurrentFrame();
std::uint64_t CurrentFixedStep();
double CurrentTime();
double CurrentRealTime();

template <typename Promise>
void Suspend(std::coroutine_handle<Promise> h, RoutineWait wait, bool* failed) {
  if constexpr (std::is_same_v<Promise, Routine::promise_type>) {
    h.promise().wait = std::move(wait);
  } else {
    ScheduleTaskWait(h, std::move(wait), failed);
  }
}

// Holds no owning state of its own beyond the wait (GCC 12 may destroy a co_await operand
// twice): a task's failure stays with the scheduler until await_resume takes it.
struct WaitAwaiter {
  RoutineWait wait;
  void* frame = nullptr;
  bool failed = false;
  bool await_ready() const noexcept { return false; }
  template <typename Promise>
  void await_suspend(std::coroutine_handle<Promise> h) {
    frame = h.address();
    Suspend(h, std::move(wait), &failed);
  }
  void await_resume() const {
    if (failed) RethrowWaitFailure(frame);
  }
};
}  // namespace detail

// Resumes in the next frame's routine pass.
inline detail::WaitAwaiter NextFrame() {
  RoutineWait w;
  w.kind = WaitKind::NextFrame;
  w.frame = detail::CurrentFrame();
  return {std::move(w)};
}
// Resumes at the end of this frame, after drawing.
inline detail::WaitAwaiter EndOfFrame() {
  RoutineWait w;
  w.kind = WaitKind::EndOfFrame;
  return {std::move(w)};
}
// Resumes after the next physics step.
inline detail::WaitAwaiter NextFixedStep() {
  RoutineWait w;
  w.kind = WaitKind::FixedStep;
  w.fixedStep = detail::CurrentFixedStep();
  return {std::move(w)};
}
// Scaled game seconds.
inline detail::WaitAwaiter WaitSeconds(double seconds) {
  RoutineWait w;
  w.kind = WaitKind::Seconds;
  w.until = detail::CurrentTime() + seconds;
  return {std::move(w)};
}
// Unscaled real seconds.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
  RoutineWait w;
  w.kind = WaitKind::RealSeconds;
  w.until = detail::CurrentRealTime() + seconds;
  return {std::move(w)};
}
// Resumes in the first routine pass where the predicate holds (tested once per frame). A
// predicate that throws ends a routine (logged) and resumes a task with the exception.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  RoutineWait w;
  w.kind = WaitKind::Until;
  w.predicate = std::move(predicate);
  return {std::move(w)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
  return WaitUntil([p = std::move(predicate)] { return !p(); });
}

}  // namespace engine
