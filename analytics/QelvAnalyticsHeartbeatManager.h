// Sends a heartbeat event after 30 seconds of scaled game time without any event.
#pragma once
#include <functional>

namespace analytics {

class QelvAnalyticsHeartbeatManager {
 public:
  static constexpr double MAXHeartbeatDelay = 30.0;

  // now gives the scaled game time in seconds; by default the engine's.
  explicit QelvAnalyticsHeartbeatManager(std::function<double()> now = {});

  // After each frame's updates: dispatches a heartbeat, directly, once the delay has passed.
  void CheckForHeartbeat();
  void ResetHeartbeat();
  double LastHeartbeatTime() const { return _lastHeartbeatTime; }

 private:
  std::function<double()> now_;
  double _lastHeartbeatTime = 0;
};

}  // namespace analytics
