/*
 * Stamps each analytics event and passes it to the subscribed listeners on the caller's thread.
 * The listener list is never changed in place: subscribing and unsubscribing copy it, edit the
 * copy and swap it in under a mutex, while a dispatch walks the list it picked up at its start.
 * Stamping needs the analytics application, which supplies the time in app.
 */
#include "analytics/QelvAnalytics.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "analytics/EventParam.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "engine/RunState.h"

namespace analytics {

namespace {
struct Listener {
  engine::ListenerToken token;
  QelvEventDelegate fn;
};
using ListenerList = std::vector<Listener>;

struct BusState {
  std::mutex mutex;  // guards the swap of the list, never a dispatch
  std::shared_ptr<const ListenerList> listeners = std::make_shared<ListenerList>();
  engine::ListenerToken nextToken = 0;
  std::int32_t sequenceIndex = 0;
};
BusState& S() { return engine::RunState<BusState>(); }

// Holds the lock only to copy the pointer. Listeners then run unlocked, so one may subscribe or
// unsubscribe from inside its callback without a deadlock.
std::shared_ptr<const ListenerList> Snapshot() {
  std::lock_guard lock(S().mutex);
  return S().listeners;
}
}  // namespace

std::string QelvAnalytics::FormatTimeStamp(engine::UtcTime time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm tm{};
  // The _r form fills the local tm; plain gmtime returns shared static storage that another thread
  // could overwrite.
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &tm);
  return buffer;
}

// The stamps stay in the shared map after the call, so a map that has been logged once is refused
// the next time. Each event needs a fresh one.
void QelvAnalytics::LogEvent(QelvGameEvent gameEvent) {
  // Sets the map on this function's copy only; a caller that passed no map does not see the
  // stamps.
  if (!gameEvent.EventParams) gameEvent.EventParams = std::make_shared<EventParams>();
  EventParams& params = *gameEvent.EventParams;
  // Every check comes before the first stamp, so a refused event leaves the caller's map as it was.
  for (std::string_view key : {EventParam::TimeInApp, EventParam::TimeStamp, EventParam::SequenceId})
    if (params.count(std::string(key)))
      throw std::invalid_argument("An item with the same key has already been added. Key: " + std::string(key));
  QelvAnalyticsApplication* app = QelvAnalyticsApplication::Instance();
  if (!app) throw AnalyticsUnavailableError("QelvAnalytics: the analytics application has quit; the event is lost");

  BusState& s = S();
  // emplace appends, so the stamps follow the reporter's own parameters, in this order.
  params.emplace(EventParam::TimeInApp, std::to_string(app->GetTotalTimeInApp()));
  params.emplace(EventParam::TimeStamp, FormatTimeStamp(engine::Clock::UtcNow()));
  params.emplace(EventParam::SequenceId, s.sequenceIndex);

  // Listeners added or removed during the loop count from the next dispatch on.
  std::shared_ptr<const ListenerList> listeners = Snapshot();
  for (const Listener& listener : *listeners)
    if (listener.fn) listener.fn(gameEvent);
  // Comes after the loop so that a throwing listener leaves the number unused. The unsigned
  // addition avoids signed overflow: 2147483647 is followed by -2147483648.
  s.sequenceIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.sequenceIndex) + 1u);
}

engine::ListenerToken QelvAnalytics::AddOnLogEvent(QelvEventDelegate listener) {
  BusState& s = S();
  std::lock_guard lock(s.mutex);
  auto next = std::make_shared<ListenerList>(*s.listeners);
  // Incremented before use, so the first token is 1 and 0 stays free to mean "not subscribed".
  engine::ListenerToken token = ++s.nextToken;
  next->push_back({token, std::move(listener)});
  s.listeners = std::move(next);
  return token;
}

bool QelvAnalytics::RemoveOnLogEvent(engine::ListenerToken token) {
  BusState& s = S();
  std::lock_guard lock(s.mutex);
  auto next = std::make_shared<ListenerList>(*s.listeners);
  auto it = std::find_if(next->begin(), next->end(), [&](const Listener& l) { return l.token == token; });
  // An unknown or already removed token leaves the current list in place.
  if (it == next->end()) return false;
  next->erase(it);
  s.listeners = std::move(next);
  return true;
}

size_t QelvAnalytics::ListenerCount() { return Snapshot()->size(); }

std::int32_t QelvAnalytics::SequenceIndex() { return S().sequenceIndex; }

void QelvAnalytics::SetSequenceIndex(std::int32_t value) { S().sequenceIndex = value; }

}  // namespace analytics
