/*
 * Keeps a process-wide list of reset callbacks and runs them in the order they were added.
 */
#include "game/services/Singleton.h"

#include <vector>

namespace game {

namespace {
struct Resets {
  std::mutex mutex;
  std::vector<std::function<void()>> list;
};
Resets& TheResets() {
  static Resets r;
  return r;
}
}  // namespace

void SingletonRegistry::Add(std::function<void()> reset) {
  Resets& r = TheResets();
  std::lock_guard lock(r.mutex);
  r.list.push_back(std::move(reset));
}

void SingletonRegistry::ResetAll() {
  std::vector<std::function<void()>> copy;
  {
    Resets& r = TheResets();
    std::lock_guard lock(r.mutex);
    copy = r.list;
  }
  // The callbacks run from a copy with the lock released, so one may itself call Add without
  // deadlocking.
  for (auto& f : copy) f();
}

}  // namespace game
