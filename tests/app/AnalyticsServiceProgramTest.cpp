// The real program and its app-analytics service stand-in: two headless launches over one data
// directory, the second moved by --clock-offset to the next UTC day less than 24 hours after the
// first, read back from the service's journal in the data directory.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/JsonLines.h"
#include "tests/support/ProgramRun.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"

using nlohmann::json;
using namespace std::chrono;

namespace {
std::vector<json> Lines(const std::filesystem::path& file) { return vktest::ReadJsonLines(file); }

// "activate", "send", "resume", or a reported event's name.
std::vector<std::string> Flow(const std::vector<json>& lines) {
  std::vector<std::string> flow;
  for (const json& l : lines) {
    const std::string call = l["call"];
    flow.push_back(call == "reportEvent" ? l["name"].get<std::string>()
                   : call == "sendEventsBuffer" ? "send"
                   : call == "resumeSession"    ? "resume"
                                                : call);
  }
  return flow;
}

// The UTC date of a time as the journal writes it, "yyyy-mm-dd".
std::string IsoDate(sys_days day) {
  const year_month_day d(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return text;
}
}  // namespace

TEST(AnalyticsServiceProgramTest, TwoLaunchesReachTheServiceAndTheNextUtcDayIsReportedAsDayZero) {
  vktest::TempDir dir;
  const auto data = dir / "data";
  const auto journal = data / "analytics-service.jsonl";
  // The first launch at 23:30 UTC today, the second at 00:10 UTC tomorrow: 40 minutes apart.
  const auto now = floor<seconds>(system_clock::now());
  const sys_days today = floor<days>(now);
  const auto firstOffset = duration_cast<seconds>(today + hours(23) + minutes(30) - now).count();
  const auto secondOffset = duration_cast<seconds>(today + hours(24) + minutes(10) - now).count();

  auto run = [&](long long offset, const std::filesystem::path& log) {
    return vktest::RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--data-dir", data.string(),
                               "--clock-offset", std::to_string(offset), "--analytics-log", log.string()});
  };
  auto first = run(firstOffset, dir / "first.jsonl");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::vector<json> firstLines = Lines(journal);
  auto second = run(secondOffset, dir / "second.jsonl");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::vector<json> all = Lines(journal);
  ASSERT_GT(all.size(), firstLines.size());
  const std::vector<json> secondLines(all.begin() + static_cast<long>(firstLines.size()), all.end());

  // First launch: the install's send, the start's resume and send, then the level's events.
  const std::vector<std::string> firstFlow = Flow(firstLines);
  ASSERT_GE(firstFlow.size(), 9u) << first.output;
  EXPECT_EQ(std::vector<std::string>(firstFlow.begin(), firstFlow.begin() + 9),
            (std::vector<std::string>{"activate", "send", "resume", "send", "level_start", "send", "level_finish",
                                      "send", "Level_0001:Time:Level_0001"}));
  EXPECT_EQ(firstLines[0]["apiKeyLast4"], "-key");
  EXPECT_EQ(firstLines[0]["sessionTimeoutSeconds"], 300);
  EXPECT_EQ(firstLines[4]["params"][0], json({{"key", "level_number"}, {"type", "int32"}, {"value", 1}}));

  // Second launch: the start's resume and send, the retention event, then the level's events.
  const std::vector<std::string> secondFlow = Flow(secondLines);
  ASSERT_GE(secondFlow.size(), 6u) << second.output;
  EXPECT_EQ(std::vector<std::string>(secondFlow.begin(), secondFlow.begin() + 6),
            (std::vector<std::string>{"activate", "resume", "send", "custom", "level_start", "send"}));
  EXPECT_EQ(secondLines[3]["params"], json::parse(R"([
      {"key":"level_name","type":"string","value":""}, {"key":"level_count","type":"int32","value":1},
      {"key":"level_diff","type":"string","value":"easy"}, {"key":"level_loop","type":"int32","value":1},
      {"key":"level_random","type":"int32","value":0}, {"key":"level_type","type":"string","value":"normal"},
      {"key":"game_mode","type":"string","value":"classic"}, {"key":"value","type":"float","value":0.0},
      {"key":"level_number","type":"int32","value":1}])"));

  // Every call on its launch's shifted UTC day, none flagged, and the key never written whole.
  for (const json& l : firstLines) EXPECT_EQ(l["utc"].get<std::string>().substr(0, 14), IsoDate(today) + "T23:") << l;
  for (const json& l : secondLines)
    EXPECT_EQ(l["utc"].get<std::string>().substr(0, 14), IsoDate(today + days(1)) + "T00:") << l;
  for (const json& l : all) EXPECT_FALSE(l.contains("flag")) << l;
  std::ifstream in(journal);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("local-stand-in-analytics-key"), std::string::npos);

  // The bus's own log names the retention event's day.
  std::vector<std::string> customKeys;
  for (const json& e : Lines(dir / "second.jsonl"))
    if (e["category"] == "Custom") customKeys.push_back(e["keys"][0]);
  ASSERT_FALSE(customKeys.empty());
  EXPECT_EQ(customKeys[0], "d0_retained");
  for (const json& e : Lines(dir / "first.jsonl")) EXPECT_NE(e["keys"][0], "d0_retained");

  engine::SaveFile save(data / "save.json");
  const year_month_day d(today);
  char install[32];
  std::snprintf(install, sizeof install, "%02u/%02u/%04d 23:3", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()));
  EXPECT_EQ(save.GetString("GameAnalytics_install_time").rfind(install, 0), 0u) << save.GetString("GameAnalytics_install_time");
}
