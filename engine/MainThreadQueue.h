// Work handed to the main thread from any thread, run at the start of the next frame in the
// order it was posted. Work posted while a batch runs waits for the next frame.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  // Thread-safe.
  void Post(std::function<void()> fn);
  // Main thread: runs the batch posted so far; a throwing action is logged and the rest still run.
  void Drain();
  // Drops what is queued (the engine going away).
  void Clear();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
