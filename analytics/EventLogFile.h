// The analytics events as JSON lines, so a run can be checked without a provider: every event
// the bus dispatches is appended to a file as one line holding its category, its level kind, its
// parameter keys in the order they were added and its parameters.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "analytics/QelvGameEvent.h"
#include "engine/Event.h"

namespace analytics {

// One event as a JSON line (without the newline). Parameters are text, 32-bit integers, floats
// or doubles; one of another type is written as "?", an empty one as null.
std::string EventJsonLine(const QelvGameEvent& event);

class EventLogFile {
 public:
  // Opens the file for appending and writes every event the bus dispatches from now until
  // destroyed, flushed line by line so a run that dies keeps what it logged.
  explicit EventLogFile(const std::filesystem::path& file);
  ~EventLogFile();
  EventLogFile(const EventLogFile&) = delete;
  EventLogFile& operator=(const EventLogFile&) = delete;

  // False when the file could not be opened; nothing is written then.
  bool IsOpen() const { return out_.is_open() && out_.good(); }

 private:
  std::ofstream out_;
  engine::ListenerToken token_ = 0;
};

}  // namespace analytics
