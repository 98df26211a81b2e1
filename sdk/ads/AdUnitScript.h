// What the ad SDK stand-ins answer to load and show requests, queued per ad unit (or
// placement): each request takes the next scripted outcome of its unit, and a unit with nothing
// queued loads and displays. Thread-safe: the SDKs' own threads read it.
#pragma once
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace sdk {

struct AdLoadOutcome {
  bool loaded = true;
  int errorCode = 0;
  std::string message;
  static AdLoadOutcome Failed(int code = 204, std::string message = "No fill") { return {false, code, std::move(message)}; }
};

class AdUnitScript {
 public:
  void QueueLoad(const std::string& unit, AdLoadOutcome outcome);
  void QueueLoadFailures(const std::string& unit, int count);
  // The next show of the unit fails to display.
  void QueueDisplayFailure(const std::string& unit);

  AdLoadOutcome NextLoad(const std::string& unit);
  bool NextDisplayFails(const std::string& unit);
  int LoadRequests(const std::string& unit) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<AdLoadOutcome>> loads_;
  std::map<std::string, int> displayFailures_;
  std::map<std::string, int> loadRequests_;
};

}  // namespace sdk
