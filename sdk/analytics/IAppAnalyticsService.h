// The app-analytics service as the analytics adapter uses it, and where its client comes from.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/analytics/AppAnalyticsTypes.h"

namespace sdk {

class IAppAnalyticsService {
 public:
  virtual ~IAppAnalyticsService() = default;
  virtual void Activate(const AppAnalyticsConfig& config) = 0;
  virtual void ResumeSession() = 0;
  virtual void PauseSession() = 0;
  virtual void ReportEvent(const std::string& name, const AppAnalyticsParams& params) = 0;
  // stackTrace is missing, not empty, when the caller has none.
  virtual void ReportError(const std::string& condition, const std::optional<std::string>& stackTrace) = 0;
  // Delivers the buffered events now instead of at the service's next chance.
  virtual void SendEventsBuffer() = 0;
};

// Makes the service's client. By default each client is a stand-in that keeps its calls in
// memory; the program makes them append to a journal file, and tests install their own.
class AppAnalyticsClients {
 public:
  using Factory = std::function<std::shared_ptr<IAppAnalyticsService>()>;

  // The client of the Android build; null when none can be made.
  static std::shared_ptr<IAppAnalyticsService> CreateAndroidClient();
  // Installs factory (null: the in-memory default) and returns the previous one.
  static Factory SetFactory(Factory factory);
  // Clients from now on are stand-ins that also append each call to file as a JSON line.
  static void UseJournal(std::filesystem::path file);
};

// Installs a factory for a scope and restores the previous one.
class ScopedAppAnalyticsFactory {
 public:
  explicit ScopedAppAnalyticsFactory(AppAnalyticsClients::Factory factory)
      : previous_(AppAnalyticsClients::SetFactory(std::move(factory))) {}
  ~ScopedAppAnalyticsFactory() { AppAnalyticsClients::SetFactory(std::move(previous_)); }
  ScopedAppAnalyticsFactory(const ScopedAppAnalyticsFactory&) = delete;
  ScopedAppAnalyticsFactory& operator=(const ScopedAppAnalyticsFactory&) = delete;

 private:
  AppAnalyticsClients::Factory previous_;
};

}  // namespace sdk
