/*
 * Builds debug and error events inside lambdas handed to DispatchFireAndForget. The lambdas
 * capture the arguments by copy, so the caller's message need not outlive the call.
 */
#include "analytics/reporters/QelvAnalyticsLogEvents.h"

#include "analytics/EventParam.h"
#include "analytics/reporters/FireAndForget.h"

namespace analytics {

void QelvAnalyticsLogEvents::DebugEvent(const std::string& message) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Debug);
    e.EventParams->emplace(EventParam::Message, message);
    return e;
  });
}

void QelvAnalyticsLogEvents::ErrorEvent(EventType type, const std::string& message) {
  DispatchFireAndForget([=] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Error);
    e.EventParams->emplace(EventParam::Message, message);
    // The enum value itself is stored, so a reader must ask for EventType, not for an integer.
    e.EventParams->emplace(EventParam::ErrorType, type);
    return e;
  });
}

}  // namespace analytics
