#include "engine/Loading.h"

#include <deque>
#include <thread>

namespace engine {

namespace {

// One thread, started on first use, so background loads never compete with each other for
// the disk and finish in the order they were asked for. Joined at exit; unstarted jobs are
// dropped then.
class LoaderThread {
 public:
  LoaderThread() : thread_([this] { Run(); }) {}
  ~LoaderThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Guard("Background load", job);
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts after the rest is built
};

}  // namespace

void RunOnLoaderThread(std::function<void()> job) {
  static LoaderThread loader;
  loader.Post(std::move(job));
}

}  // namespace engine
