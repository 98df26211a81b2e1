// A stand-in for the app-analytics service: it delivers nothing, and keeps every call in order,
// in memory and, when given a journal file, as one JSON line each appended to that file. The API
// key is kept in memory for tests but only its last four characters reach the journal. A call
// made before the activation, and any activation after the first, is recorded with a flag.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/analytics/IAppAnalyticsService.h"

namespace sdk {

enum class AppAnalyticsCallKind { Activate, ResumeSession, PauseSession, ReportEvent, ReportError, SendEventsBuffer };
enum class AppAnalyticsCallFlag { None, BeforeActivation, SecondActivation };

// "activate", "resumeSession", "pauseSession", "reportEvent", "reportError", "sendEventsBuffer".
const char* AppAnalyticsCallName(AppAnalyticsCallKind kind);
// "", "before activation", "second activation".
const char* AppAnalyticsFlagText(AppAnalyticsCallFlag flag);

struct AppAnalyticsCall {
  AppAnalyticsCallKind kind = AppAnalyticsCallKind::SendEventsBuffer;
  AppAnalyticsCallFlag flag = AppAnalyticsCallFlag::None;
  std::optional<AppAnalyticsConfig> config;  // Activate
  std::string name;                          // ReportEvent
  AppAnalyticsParams params;                 // ReportEvent
  std::string condition;                     // ReportError
  std::optional<std::string> stackTrace;     // ReportError
  std::string utcTime;                       // when the call was made, ISO 8601 in UTC
};

// The journal's line for a call. The API key appears only as "apiKeyLast4"; a key of four
// characters or fewer is left out whole, since its last four would be all of it.
nlohmann::ordered_json AppAnalyticsJournalLine(const AppAnalyticsCall& call);

class StandInAppAnalyticsService : public IAppAnalyticsService {
 public:
  StandInAppAnalyticsService() = default;
  // Appends to journal (created when missing); a journal that cannot be opened or written is
  // logged once as an error and the calls are still kept in memory.
  explicit StandInAppAnalyticsService(std::filesystem::path journal);

  void Activate(const AppAnalyticsConfig& config) override;
  void ResumeSession() override;
  void PauseSession() override;
  void ReportEvent(const std::string& name, const AppAnalyticsParams& params) override;
  void ReportError(const std::string& condition, const std::optional<std::string>& stackTrace) override;
  void SendEventsBuffer() override;

  std::vector<AppAnalyticsCall> Calls() const;
  bool Activated() const;
  size_t FlaggedCount() const;
  const std::filesystem::path& Journal() const { return journal_; }

 private:
  void Record(AppAnalyticsCall call);
  mutable std::mutex mutex_;
  std::vector<AppAnalyticsCall> calls_;
  bool activated_ = false;
  std::filesystem::path journal_;
  std::ofstream out_;
  bool journalBroken_ = false;
};

}  // namespace sdk
