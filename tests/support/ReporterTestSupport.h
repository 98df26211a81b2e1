// A fresh analytics process for reporter tests: a headless engine, the analytics application
// and a listener that keeps every event of the bus. Maps are described as one line of
// key:type=value entries in insertion order, standard keys left out, so a table row can pin keys,
// their order and their value types at once.
#pragma once
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "analytics/QelvAnalyticsTypes.h"
#include "analytics/reporters/QelvAnalyticsInApp.h"
#include "analytics/reporters/QelvAnalyticsLogEvents.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"

namespace vktest {

inline std::string DescribeValue(const std::any& v) {
  std::ostringstream out;
  if (!v.has_value()) return "-";
  if (v.type() == typeid(std::string)) out << "s=" << std::any_cast<std::string>(v);
  else if (v.type() == typeid(std::int32_t)) out << "i=" << std::any_cast<std::int32_t>(v);
  else if (v.type() == typeid(float)) out << "f=" << std::any_cast<float>(v);
  else if (v.type() == typeid(double)) out << "d=" << std::any_cast<double>(v);
  else if (v.type() == typeid(bool)) out << "b=" << std::any_cast<bool>(v);
  else if (v.type() == typeid(analytics::QelvAnalyticsAdErrorType))
    out << "adError=" << static_cast<int>(std::any_cast<analytics::QelvAnalyticsAdErrorType>(v));
  else if (v.type() == typeid(analytics::QelvAnalyticsLogEvents::EventType))
    out << "severity=" << static_cast<int>(std::any_cast<analytics::QelvAnalyticsLogEvents::EventType>(v));
  else if (v.type() == typeid(analytics::QelvAnalyticsInApp::Product)) out << "product";
  else if (v.type() == typeid(analytics::QelvAnalyticsInApp::Reward)) out << "reward";
  else out << "other";
  return out.str();
}

// Every parameter but the bus's three stamps, in insertion order.
inline std::string Describe(const analytics::EventParams& params) {
  std::string text;
  for (const auto& [key, value] : params) {
    if (key == "timeInApp" || key == "timeStamp" || key == "sequenceId") continue;
    if (!text.empty()) text += ' ';
    text += key + ":" + DescribeValue(value);
  }
  return text;
}

class ReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    analytics::QelvAnalytics::AddOnLogEvent([this](analytics::QelvGameEvent e) { events.push_back(e); });
  }
  ~ReporterTest() override {
    engine.Shutdown();
  }
  std::string Params(size_t i) const { return Describe(*events.at(i).EventParams); }

  engine::TestEngine engine;
  std::vector<analytics::QelvGameEvent> events;
};

}  // namespace vktest
