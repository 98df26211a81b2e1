// A process-wide notice whose listeners are called once each: every raise first takes the
// listeners it will call and leaves an empty list behind, so a listener added during a raise
// waits for the next one. Adding and removing are safe from any thread; raising is for the
// main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace network {

class DropAfterRaiseEvent {
 public:
  using Handler = std::function<void()>;
  using Token = std::uint64_t;

  Token Add(Handler handler) {
    std::lock_guard lock(mutex_);
    listeners_.push_back({++nextToken_, std::move(handler)});
    return nextToken_;
  }
  // False when the listener was not waiting (never added, or already called).
  bool Remove(Token token) {
    std::lock_guard lock(mutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->token == token) {
        listeners_.erase(it);
        return true;
      }
    return false;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }
  void Raise() {
    std::vector<Listener> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(listeners_);
    }
    for (auto& listener : taken) {
      try {
        if (listener.handler) listener.handler();
      } catch (...) {
        engine::Log::CurrentException("settings listener");
      }
    }
  }

 private:
  struct Listener {
    Token token;
    Handler handler;
  };
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  Token nextToken_ = 0;
};

}  // namespace network
