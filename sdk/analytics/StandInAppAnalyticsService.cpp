/*
 * Turns each service call into an AppAnalyticsCall and hands it to Record, the one place that
 * stamps the time, sets the flag, writes the journal line and appends to calls_. One mutex covers
 * the activation state, the stream and the list, so flags, journal and memory agree on a single
 * order. The journal is secondary: once it breaks, recording goes on in memory.
 */
#include "sdk/analytics/StandInAppAnalyticsService.h"

#include <chrono>
#include <cstdio>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace sdk {

namespace {
// Splits the time at midnight UTC and drops fractions of a second. For 90061 seconds after the
// epoch the day is 1 and the rest is 3661 seconds, which gives 1970-01-02T01:01:01Z. Flooring,
// unlike truncation, also picks the right day for times before 1970.
std::string IsoUtc(engine::UtcTime time) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock(seconds - day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// An int32 stays a JSON integer, but a float is widened to double, so 0.1f is written as
// 0.10000000149011612. The type written beside each value in the journal tells the two apart. NaN
// and infinity come out as null in the text.
nlohmann::ordered_json ValueJson(const AppAnalyticsValue& value) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}
}  // namespace

const char* AppAnalyticsCallName(AppAnalyticsCallKind kind) {
  switch (kind) {
    case AppAnalyticsCallKind::Activate: return "activate";
    case AppAnalyticsCallKind::ResumeSession: return "resumeSession";
    case AppAnalyticsCallKind::PauseSession: return "pauseSession";
    case AppAnalyticsCallKind::ReportEvent: return "reportEvent";
    case AppAnalyticsCallKind::ReportError: return "reportError";
    case AppAnalyticsCallKind::SendEventsBuffer: return "sendEventsBuffer";
  }
  // Reached only by a value outside the enum. With no default case above, compilers can warn when
  // a new kind lacks a name.
  return "?";
}

const char* AppAnalyticsFlagText(AppAnalyticsCallFlag flag) {
  switch (flag) {
    case AppAnalyticsCallFlag::None: return "";
    case AppAnalyticsCallFlag::BeforeActivation: return "before activation";
    case AppAnalyticsCallFlag::SecondActivation: return "second activation";
  }
  return "?";
}

nlohmann::ordered_json AppAnalyticsJournalLine(const AppAnalyticsCall& call) {
  // An ordered object keeps its keys as inserted, so the order of the assignments below is the
  // order in the file.
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["call"] = AppAnalyticsCallName(call.kind);
  line["utc"] = call.utcTime;
  if (call.flag != AppAnalyticsCallFlag::None) line["flag"] = AppAnalyticsFlagText(call.flag);
  switch (call.kind) {
    case AppAnalyticsCallKind::Activate:
      if (call.config) {
        const AppAnalyticsConfig& c = *call.config;
        // "abcdef12" gives "ef12", while "abcd" gives an empty text; the field itself is written
        // either way.
        line["apiKeyLast4"] = c.apiKey.size() > 4 ? c.apiKey.substr(c.apiKey.size() - 4) : std::string();
        line["sessionTimeoutSeconds"] = c.sessionTimeoutSeconds;
        line["logs"] = c.logs;
        line["statisticsSending"] = c.statisticsSending;
        line["locationTracking"] = c.locationTracking;
        line["firstActivationAsUpdate"] = c.firstActivationAsUpdate;
        line["crashReporting"] = c.crashReporting;
      }
      break;
    case AppAnalyticsCallKind::ReportEvent: {
      line["name"] = call.name;
      // An array of objects, not one object, keeps the order of the parameters and also lets a key
      // occur twice.
      nlohmann::ordered_json params = nlohmann::ordered_json::array();
      for (const auto& [key, value] : call.params)
        params.push_back({{"key", key}, {"type", AppAnalyticsValueTypeName(value)}, {"value", ValueJson(value)}});
      line["params"] = std::move(params);
      break;
    }
    case AppAnalyticsCallKind::ReportError:
      line["condition"] = call.condition;
      // Null stands for a missing trace, so it stays distinct from an empty one.
      line["stackTrace"] = call.stackTrace ? nlohmann::ordered_json(*call.stackTrace) : nlohmann::ordered_json(nullptr);
      break;
    default: break;
  }
  return line;
}

StandInAppAnalyticsService::StandInAppAnalyticsService(std::filesystem::path journal) : journal_(std::move(journal)) {
  // Append mode keeps the lines that earlier clients wrote to the same file.
  out_.open(journal_, std::ios::app);
  if (!out_) {
    // Makes Record skip the journal from the start, so the error is not logged again with each
    // call.
    journalBroken_ = true;
    engine::Log::Error("app-analytics stand-in: cannot open its journal " + journal_.string() +
                       "; calls are kept in memory only");
  }
}

void StandInAppAnalyticsService::Record(AppAnalyticsCall call) {
  // Taken before the lock, so a wait for the mutex does not shift the recorded time.
  call.utcTime = IsoUtc(engine::Clock::UtcNow());
  std::lock_guard lock(mutex_);
  // ReportEvent, Activate, Activate are flagged BeforeActivation, None and SecondActivation. A
  // flagged call is still recorded like the others.
  if (call.kind == AppAnalyticsCallKind::Activate) {
    if (activated_) call.flag = AppAnalyticsCallFlag::SecondActivation;
    activated_ = true;
  } else if (!activated_) {
    call.flag = AppAnalyticsCallFlag::BeforeActivation;
  }
  if (call.flag != AppAnalyticsCallFlag::None)
    engine::Log::Warning(std::string("app-analytics stand-in: ") + AppAnalyticsCallName(call.kind) + " " +
                         AppAnalyticsFlagText(call.flag));
  if (!journal_.empty() && !journalBroken_) {
    out_ << AppAnalyticsJournalLine(call).dump() << '\n';
    // Pushes the line out of the stream's buffer, so that the check below sees a failed write now
    // and not some calls later.
    out_.flush();
    if (!out_) {
      journalBroken_ = true;
      engine::Log::Error("app-analytics stand-in: cannot write its journal " + journal_.string() +
                         "; calls are kept in memory only");
    }
  }
  // Comes last because the move empties call, which the warning and the journal line above still
  // read.
  calls_.push_back(std::move(call));
}

void StandInAppAnalyticsService::Activate(const AppAnalyticsConfig& config) {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::Activate;
  call.config = config;
  Record(std::move(call));
}

void StandInAppAnalyticsService::ResumeSession() {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::ResumeSession;
  Record(std::move(call));
}

void StandInAppAnalyticsService::PauseSession() {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::PauseSession;
  Record(std::move(call));
}

void StandInAppAnalyticsService::ReportEvent(const std::string& name, const AppAnalyticsParams& params) {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::ReportEvent;
  call.name = name;
  call.params = params;
  Record(std::move(call));
}

void StandInAppAnalyticsService::ReportError(const std::string& condition,
                                             const std::optional<std::string>& stackTrace) {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::ReportError;
  call.condition = condition;
  call.stackTrace = stackTrace;
  Record(std::move(call));
}

void StandInAppAnalyticsService::SendEventsBuffer() {
  AppAnalyticsCall call;
  call.kind = AppAnalyticsCallKind::SendEventsBuffer;
  Record(std::move(call));
}

std::vector<AppAnalyticsCall> StandInAppAnalyticsService::Calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // recording.
  return calls_;
}

bool StandInAppAnalyticsService::Activated() const {
  std::lock_guard lock(mutex_);
  return activated_;
}

size_t StandInAppAnalyticsService::FlaggedCount() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // Counted afresh from the list, so there is no separate counter to keep in step with Record.
  for (const auto& c : calls_) n += c.flag != AppAnalyticsCallFlag::None ? 1 : 0;
  return n;
}

}  // namespace sdk
