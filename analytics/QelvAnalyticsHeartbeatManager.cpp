#include "analytics/QelvAnalyticsHeartbeatManager.h"

#include "analytics/QelvAnalytics.h"
#include "engine/Time.h"

namespace analytics {

namespace {
// Frame deltas summed in floating point land a hair short of a whole number of seconds.
constexpr double kEpsilon = 1e-9;
}  // namespace

QelvAnalyticsHeartbeatManager::QelvAnalyticsHeartbeatManager(std::function<double()> now)
    : now_(now ? std::move(now) : std::function<double()>([] { return engine::Time::timeAsDouble(); })),
      _lastHeartbeatTime(now_()) {}

void QelvAnalyticsHeartbeatManager::ResetHeartbeat() { _lastHeartbeatTime = now_(); }

void QelvAnalyticsHeartbeatManager::CheckForHeartbeat() {
  double now = now_();
  if (now < _lastHeartbeatTime) _lastHeartbeatTime = now;
  if (now - _lastHeartbeatTime + kEpsilon < MAXHeartbeatDelay) return;
  QelvGameEvent heartbeat;
  heartbeat.QelvAnalyticsEventType = QelvAnalyticsEventType::Heartbeat;
  QelvAnalytics::LogEvent(heartbeat);
  _lastHeartbeatTime = now_();
}

}  // namespace analytics
