/*
 * Each worker takes the front job under the lock and runs it outside the lock, so jobs start in
 * order but may finish in any order.
 */
#include "engine/ThreadPool.h"

#include "engine/Log.h"

namespace engine {

ThreadPool::ThreadPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
          // Reached with an empty queue only when stopping, so queued jobs are drained before a
          // worker leaves.
          if (queue_.empty()) return;
          job = std::move(queue_.front());
          queue_.pop_front();
        }
        try {
          job();
        } catch (...) {
          Log::CurrentException("thread pool job");
        }
      }
    });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::Submit(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_one();
}

}  // namespace engine
