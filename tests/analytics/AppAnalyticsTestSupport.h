// A fresh analytics process with the app-analytics adapter started against an in-memory service
// stand-in. Service calls are described one line each: "name{key:type=value ...}" for a named
// event (types i, f, d, s), "send", "resume", "pause", "error(condition|stack)" ("-" when the
// stack is missing), so a table row pins names, parameter order, types and buffer sends at once.
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "analytics/service/QelvAppAnalyticsProvider.h"
#include "core/QelvGameSettings.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "sdk/analytics/StandInAppAnalyticsService.h"

namespace vktest {

inline std::string DescribeServiceValue(const sdk::AppAnalyticsValue& value) {
  std::ostringstream out;
  switch (value.index()) {
    case 0: out << "s=" << std::get<std::string>(value); break;
    case 1: out << "i=" << std::get<std::int32_t>(value); break;
    case 2: out << "f=" << std::get<float>(value); break;
    default: out << "d=" << std::get<double>(value); break;
  }
  return out.str();
}

inline std::string DescribeCall(const sdk::AppAnalyticsCall& call) {
  using K = sdk::AppAnalyticsCallKind;
  switch (call.kind) {
    case K::Activate: return "activate";
    case K::ResumeSession: return "resume";
    case K::PauseSession: return "pause";
    case K::SendEventsBuffer: return "send";
    case K::ReportError: return "error(" + call.condition + "|" + call.stackTrace.value_or("-") + ")";
    case K::ReportEvent: {
      std::string text = call.name + "{";
      for (size_t i = 0; i < call.params.size(); ++i)
        text += (i ? " " : "") + call.params[i].first + ":" + DescribeServiceValue(call.params[i].second);
      return text + "}";
    }
  }
  return "?";
}

// An event built by hand, for kinds and parameter types that no reporter makes.
inline analytics::QelvGameEvent MakeEvent(analytics::QelvAnalyticsEventType category,
                                          std::initializer_list<std::pair<const char*, std::any>> params = {}) {
  analytics::QelvGameEvent e;
  e.QelvAnalyticsEventType = category;
  e.EventParams = std::make_shared<analytics::EventParams>();
  for (const auto& [key, value] : params) e.EventParams->emplace(key, value);
  return e;
}

inline core::QelvGameSettingsSo AnalyticsSettings(bool enabled = true) {
  core::QelvGameSettingsSo asset;
  asset.qelvAnalyticsEnabled = true;
  asset.appAnalyticsEnabled = enabled;
  asset.appAnalyticsInEditor = false;
  asset.appAnalyticsApiKey = "test-app-analytics-key-9c1e";
  return asset;
}

class AppAnalyticsTest : public ::testing::Test {
 protected:
  AppAnalyticsTest() {
  }
  ~AppAnalyticsTest() override {
    engine.Shutdown();
  }
  void SetUp() override {
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    core::QelvGameSettings::InstantiateSingleton(true);
    UseSettings(AnalyticsSettings());
  }
  void UseSettings(const core::QelvGameSettingsSo& asset) {
    core::QelvGameSettings::Instance()->qelvGameSettingsSo = std::make_shared<const core::QelvGameSettingsSo>(asset);
  }
  engine::Component& App() { return *analytics::QelvAnalyticsApplication::Instance(); }
  void Start() {
    analytics::QelvAppAnalyticsProvider provider;
    provider.Initialize(true, App());
  }
  // Every call after the first `from`, described.
  std::vector<std::string> Calls(size_t from = 0) const {
    std::vector<std::string> out;
    const auto calls = service->Calls();
    for (size_t i = from; i < calls.size(); ++i) out.push_back(DescribeCall(calls[i]));
    return out;
  }

  engine::TestEngine engine;
  std::shared_ptr<sdk::StandInAppAnalyticsService> service = std::make_shared<sdk::StandInAppAnalyticsService>();
  int clientsMade = 0;
  sdk::ScopedAppAnalyticsFactory factory{[this] {
    ++clientsMade;
    return service;
  }};
};

}  // namespace vktest
