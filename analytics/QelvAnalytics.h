// The analytics event bus: stamps the standard parameters "timeInApp", "timeStamp" and
// "sequenceId" on an event and passes it to every listener in subscription order. Listeners may
// subscribe from any thread; dispatch is main-thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "analytics/QelvGameEvent.h"
#include "engine/Clock.h"
#include "engine/Event.h"

namespace analytics {

using QelvEventDelegate = std::function<void(QelvGameEvent)>;

// LogEvent after the analytics application has quit: the event cannot be stamped and is lost.
class AnalyticsUnavailableError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class QelvAnalytics {
 public:
  QelvAnalytics() = default;

  // Stamps and dispatches one event; returns when every listener has returned. Fails before any
  // listener runs, and before anything is stamped on the caller's map, when the map already holds
  // a standard key (std::invalid_argument) or the application has quit (AnalyticsUnavailableError).
  // A throwing listener stops the dispatch and its exception reaches the caller. The sequence
  // number advances only for an event that every listener took.
  static void LogEvent(QelvGameEvent gameEvent);

  static engine::ListenerToken AddOnLogEvent(QelvEventDelegate listener);
  static bool RemoveOnLogEvent(engine::ListenerToken token);
  static size_t ListenerCount();

  // The number the next event receives; it wraps around past the 32-bit maximum.
  static std::int32_t SequenceIndex();
  static void SetSequenceIndex(std::int32_t value);

  // "MM/dd/yyyy HH:mm:ss" on a 24-hour clock.
  static std::string FormatTimeStamp(engine::UtcTime time);
};

}  // namespace analytics
