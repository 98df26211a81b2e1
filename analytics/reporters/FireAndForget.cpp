/*
 * Runs an event builder as a detached task that logs the built event before its first yield.
 */
#include "analytics/reporters/FireAndForget.h"

#include "analytics/QelvAnalytics.h"
#include "engine/Task.h"

namespace analytics {

namespace {
// build is taken by value so that the coroutine frame owns it across the suspension.
engine::Task<> Run(std::function<QelvGameEvent()> build) {
  QelvAnalytics::LogEvent(build());
  co_await engine::Tasks::Yield();
}
}  // namespace

void DispatchFireAndForget(std::function<QelvGameEvent()> build) { Run(std::move(build)).Forget(); }

QelvGameEvent NewEvent(QelvAnalyticsEventType category) {
  QelvGameEvent e;
  e.QelvAnalyticsEventType = category;
  // The reporters dereference this pointer unchecked, so the map must exist from the start.
  e.EventParams = std::make_shared<EventParams>();
  return e;
}

}  // namespace analytics
