// Awaitable that starts a task's next leg on the thread pool and hands the task back to the main
// thread in the next frame. The pool leg touches nothing of the main thread's; the task resumes
// on the main thread through the frame loop, and if the pool has not finished its leg by then the
// main thread waits for it, so the hand-back frame never depends on thread timing.
#pragma once
#include <coroutine>
#include <functional>
#include <future>
#include <memory>

#include "engine/Engine.h"
#include "engine/Routine.h"

namespace core {

class ThreadPoolHop {
 public:
  explicit ThreadPoolHop(std::function<void()> poolWork = {}) : poolWork_(std::move(poolWork)) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    auto done = std::make_shared<std::promise<void>>();
    finished_ = done->get_future();
    engine::Engine& engine = engine::Engine::Current();
    engine.PostToPool([work = std::move(poolWork_), done] {
      try {
        if (work) work();
        done->set_value();
      } catch (...) {
        done->set_exception(std::current_exception());
      }
    });
    engine::RoutineWait wait;
    wait.kind = engine::WaitKind::NextFrame;
    wait.frame = engine.time().frameCount;
    engine.ScheduleTaskWait(h, std::move(wait));
  }
  // On the main thread: rethrows the pool leg's failure.
  void await_resume() {
    if (finished_.valid()) finished_.get();
  }

 private:
  std::function<void()> poolWork_;
  std::future<void> finished_;
};

}  // namespace core
