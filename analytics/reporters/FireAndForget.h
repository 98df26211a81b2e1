// The reporters' dispatch: the event is built and handed to the bus inside the caller's call,
// then the task yields to the frame loop and ends. A failure ends the task and goes to the
// unobserved-task report; it never reaches the caller.
#pragma once
#include <functional>

#include "analytics/QelvGameEvent.h"

namespace analytics {

void DispatchFireAndForget(std::function<QelvGameEvent()> build);

// An event of a category and a new, empty parameter map.
QelvGameEvent NewEvent(QelvAnalyticsEventType category);

}  // namespace analytics
