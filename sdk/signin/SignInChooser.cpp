/*
 * Holds one process-wide chooser behind a mutex and passes each request to it, or answers cancel
 * itself when none is installed.
 */
#include "sdk/signin/SignInChooser.h"

#include <mutex>

#include "engine/Engine.h"

namespace sdk {

namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
ChooserFunction& Installed() {
  static ChooserFunction chooser;
  return chooser;
}
}  // namespace

ChooserFunction SignInChooser::SetCurrent(ChooserFunction chooser) {
  std::lock_guard lock(Mutex());
  std::swap(Installed(), chooser);
  return chooser;
}

void SignInChooser::Ask(const ChooserRequest& request, std::function<void(ChooserAnswer)> answer) {
  ChooserFunction chooser;
  {
    // Only the copy is made under the lock, so a chooser may call SetCurrent while it runs without
    // deadlocking.
    std::lock_guard lock(Mutex());
    chooser = Installed();
  }
  if (chooser) {
    chooser(request, std::move(answer));
    return;
  }
  if (auto* engine = engine::Engine::CurrentOrNull())
    engine->Post([answer = std::move(answer)] { answer(ChooserAnswer{}); });
  else
    answer(ChooserAnswer{});
}

}  // namespace sdk
