/*
 * Holds scripted answers per unit behind one mutex, as queues for loads and as a plain count for
 * display failures. Queueing adds to them and each request uses one up.
 */
#include "sdk/ads/AdUnitScript.h"

namespace sdk {

void AdUnitScript::QueueLoad(const std::string& unit, AdLoadOutcome outcome) {
  std::lock_guard lock(mutex_);
  loads_[unit].push_back(std::move(outcome));
}

void AdUnitScript::QueueLoadFailures(const std::string& unit, int count) {
  // QueueLoad takes the lock for each entry; holding the non-recursive mutex here as well would
  // deadlock.
  for (int i = 0; i < count; ++i) QueueLoad(unit, AdLoadOutcome::Failed());
}

void AdUnitScript::QueueDisplayFailure(const std::string& unit) {
  std::lock_guard lock(mutex_);
  ++displayFailures_[unit];
}

AdLoadOutcome AdUnitScript::NextLoad(const std::string& unit) {
  std::lock_guard lock(mutex_);
  // Counted before the queue is looked at, so failed and unscripted loads count too.
  ++loadRequests_[unit];
  auto it = loads_.find(unit);
  if (it == loads_.end() || it->second.empty()) return {};
  AdLoadOutcome next = std::move(it->second.front());
  it->second.pop_front();
  return next;
}

bool AdUnitScript::NextDisplayFails(const std::string& unit) {
  std::lock_guard lock(mutex_);
  auto it = displayFailures_.find(unit);
  if (it == displayFailures_.end() || it->second == 0) return false;
  --it->second;
  return true;
}

int AdUnitScript::LoadRequests(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = loadRequests_.find(unit);
  return it == loadRequests_.end() ? 0 : it->second;
}

}  // namespace sdk
