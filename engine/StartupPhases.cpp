/*
 * Keeps one list of actions per phase, indexed by the enum's value; Run leaves its list in place,
 * so a second call repeats it.
 */
#include "engine/StartupPhases.h"

#include "engine/Log.h"

namespace engine {

void StartupPhases::Add(StartupPhase phase, std::function<void()> action) {
  actions_[static_cast<int>(phase)].push_back(std::move(action));
}

void StartupPhases::Run(StartupPhase phase) {
  for (auto& fn : actions_[static_cast<int>(phase)]) {
    try {
      fn();
    } catch (...) {
      Log::CurrentException("start-up action");
    }
  }
}

}  // namespace engine
