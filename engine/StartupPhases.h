// The start-up actions main() registers, run once by Boot in phase order; within a phase in
// the order they were added. A throwing action is logged and the next one still runs.
#pragma once
#include <functional>
#include <vector>

namespace engine {

enum class StartupPhase { Earliest, AfterCodeLoad, BeforeSplash, BeforeFirstScene, AfterFirstScene };
inline constexpr int kStartupPhaseCount = 5;

class StartupPhases {
 public:
  void Add(StartupPhase phase, std::function<void()> action);
  void Run(StartupPhase phase);

 private:
  std::vector<std::function<void()>> actions_[kStartupPhaseCount];
};

}  // namespace engine
