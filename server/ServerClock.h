// The server's idea of now: a base clock (the system's, or one a test installs) shifted by an
// offset that the control API may move forward, so that refills and locks that take hours
// can be tried at once. Thread-safe.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/Clock.h"

namespace server {

class ServerClock {
 public:
  explicit ServerClock(std::shared_ptr<engine::IClock> base = nullptr)
      : base_(base ? std::move(base) : std::make_shared<engine::SystemClock>()) {}

  engine::UtcTime Now() const { return base_->UtcNow() + std::chrono::milliseconds(offsetMs_.load()); }
  std::int64_t NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
  }
  void Advance(std::chrono::milliseconds by) { offsetMs_ += by.count(); }
  std::int64_t OffsetMs() const { return offsetMs_.load(); }

 private:
  std::shared_ptr<engine::IClock> base_;
  std::atomic<std::int64_t> offsetMs_{0};
};

}  // namespace server
