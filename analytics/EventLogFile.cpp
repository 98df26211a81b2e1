/*
 * Turns analytics events into JSON lines and appends them to a file. The log object subscribes to
 * the bus only once its file is open. From then on the bus calls it for each dispatched event,
 * which becomes one line of text and is flushed at once.
 */
#include "analytics/EventLogFile.h"

#include <any>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/QelvAnalytics.h"

namespace analytics {

std::string EventJsonLine(const QelvGameEvent& e) {
  // Starts as an object because a default json value is null: an event without a map must still
  // give {} here.
  nlohmann::json params = nlohmann::json::object();
  if (e.EventParams)
    for (const auto& [key, value] : *e.EventParams) {
      if (!value.has_value()) params[key] = nullptr;
      else if (value.type() == typeid(std::string)) params[key] = std::any_cast<std::string>(value);
      else if (value.type() == typeid(std::int32_t)) params[key] = std::any_cast<std::int32_t>(value);
      else if (value.type() == typeid(float)) params[key] = std::any_cast<float>(value);
      else if (value.type() == typeid(double)) params[key] = std::any_cast<double>(value);
      else params[key] = "?";
    }
  // The default json object sorts its members by name, so "keys" carries the insertion order
  // separately: eventName then cost stays in that order here, while "params" prints cost first.
  nlohmann::json line = {{"category", EventTypeName(e.QelvAnalyticsEventType)},
                         {"kind", static_cast<int>(e.EventType)},
                         {"keys", e.EventParams ? e.EventParams->Keys() : std::vector<std::string>{}},
                         {"params", params}};
  return line.dump();
}

EventLogFile::EventLogFile(const std::filesystem::path& file) : out_(file, std::ios::app) {
  if (!IsOpen()) return;
  token_ = QelvAnalytics::AddOnLogEvent([this](QelvGameEvent e) {
    out_ << EventJsonLine(e) << '\n';
    out_.flush();
  });
}

EventLogFile::~EventLogFile() {
  // The bus hands out tokens from 1, so 0 means this log never subscribed.
  if (token_) QelvAnalytics::RemoveOnLogEvent(token_);
}

}  // namespace analytics
