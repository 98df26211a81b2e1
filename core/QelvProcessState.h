// The core's process-wide state (core state, loader lists, singleton slots, scene requests, the
// analytics bus) lives for the process, as a device build runs one engine once. A process that
// runs the engine again (a second in-process launch, a test) first returns every piece of it to
// its initial value through this one registry, so no piece can be forgotten.
#pragma once
#include <functional>

namespace core {

class QelvProcessState {
 public:
  // Registers how one piece of process-wide state returns to its initial value.
  static void RegisterReset(std::function<void()> reset);
  // Runs every registered reset, in registration order.
  static void ResetAll();
};

}  // namespace core
