// An owner token for asynchronous work: callers hand out Watch() and the work checks it before
// calling back, so nothing reaches an owner that has been destroyed (or has called Reset()).
#pragma once
#include <memory>

namespace engine {

class LifetimeGuard {
 public:
  LifetimeGuard() = default;
  LifetimeGuard(const LifetimeGuard&) = delete;
  LifetimeGuard& operator=(const LifetimeGuard&) = delete;

  std::weak_ptr<void> Watch() const { return token_; }
  // Drops every earlier watcher, as if the owner had gone, and keeps guarding new work.
  void Reset() { token_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<void> token_ = std::make_shared<char>(0);
};

}  // namespace engine
