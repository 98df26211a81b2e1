/*
 * Collects reset callbacks under a mutex and runs them on request.
 */
#include "core/QelvProcessState.h"

#include <mutex>
#include <vector>

namespace core {

namespace {
struct Registry {
  std::mutex mutex;
  std::vector<std::function<void()>> resets;
};
Registry& GetRegistry() {
  static Registry r;
  return r;
}
}  // namespace

void QelvProcessState::RegisterReset(std::function<void()> reset) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  r.resets.push_back(std::move(reset));
}

void QelvProcessState::ResetAll() {
  Registry& r = GetRegistry();
  std::vector<std::function<void()>> resets;
  {
    std::lock_guard lock(r.mutex);
    // Copied so the callbacks run unlocked: one that registers another reset does not deadlock,
    // and the new one waits for the next ResetAll.
    resets = r.resets;
  }
  for (auto& fn : resets) fn();
}

}  // namespace core
