// The analytics events as JSON lines: one line per dispatched event, its parameters typed as
// JSON knows them, appended while the log file lives.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/EventLogFile.h"
#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "engine/Stores.h"
#include "tests/support/JsonLines.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using analytics::QelvAnalytics;
using analytics::QelvGameEvent;
using nlohmann::json;

namespace {
// Each test gets its own engine and temporary directory. The application singleton is created in
// SetUp because the bus reads timeInApp from it when it stamps an event; without it LogEvent
// throws before any listener runs.
class EventLogFileTest : public ::testing::Test {
 protected:
  EventLogFileTest() {
  }
  void SetUp() override {
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    using namespace std::chrono;
    // Pinning the clock makes the bus's timeStamp exact, which lets the append test compare it as
    // a whole string.
    engine.clock().Set(sys_days{year{2026} / 12 / 20} + hours{13} + minutes{5} + seconds{9});
  }
  ~EventLogFileTest() override = default;

  // The level is stored twice on purpose, as text and as an integer: LevelStart(2) carries
  // missionID "2" and missionAttempt 2, so a log line shows both JSON types.
  static QelvGameEvent LevelStart(std::int32_t level) {
    QelvGameEvent e;
    e.QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Level;
    e.EventType = analytics::QelvAnalyticsGameEventType::Start;
    e.EventParams = std::make_shared<analytics::EventParams>();
    (*e.EventParams)["missionID"] = std::to_string(level);
    (*e.EventParams)["missionAttempt"] = level;
    return e;
  }
  static std::vector<json> Lines(const std::filesystem::path& file) { return vktest::ReadJsonLines(file); }

  engine::TestEngine engine;
  vktest::TempDir dir;
};
}  // namespace

TEST_F(EventLogFileTest, ALineHoldsTheCategoryKindKeysInOrderAndTypedParameters) {
  struct Case {
    const char* key;
    std::any value;
    json expected;
  };
  // Row order matters: it is the insertion order of the parameters and later the expected "keys"
  // array. 0.5f and 2.25 are exact in binary, so widening the float to a JSON number leaves no
  // rounding difference.
  const std::vector<Case> cases = {
      {"text", std::string("7"), "7"},
      {"number", std::int32_t{7}, 7},
      {"single", 0.5f, 0.5},
      {"double", 2.25, 2.25},
      {"empty", std::any{}, nullptr},
      {"unnamed", true, "?"},  // not one of the parameter types the events carry
  };
  QelvGameEvent e;
  e.QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Level;
  e.EventType = analytics::QelvAnalyticsGameEventType::Fail;
  e.EventParams = std::make_shared<analytics::EventParams>();
  for (const Case& c : cases) (*e.EventParams)[c.key] = c.value;

  const json line = json::parse(analytics::EventJsonLine(e));
  EXPECT_EQ(line["category"], "Level");
  // The category is written by name but the kind as the enumerator's number, so renumbering the
  // enum would change the log format.
  EXPECT_EQ(line["kind"], 3);
  std::vector<std::string> keys;
  for (const Case& c : cases) {
    keys.push_back(c.key);
    EXPECT_EQ(line["params"][c.key], c.expected) << c.key;
  }
  // A parsed json object sorts its members by name, so "params" cannot show the order. The
  // separate "keys" array keeps it: "text" stays first although "double" sorts before it.
  EXPECT_EQ(line["keys"], json(keys));

  // An event without a parameter map has none.
  QelvGameEvent bare;
  bare.QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Custom;
  EXPECT_EQ(json::parse(analytics::EventJsonLine(bare)),
            json({{"category", "Custom"}, {"kind", 0}, {"keys", json::array()}, {"params", json::object()}}));
  // A newline inside the text would split one event over two lines and break any reader that goes
  // line by line.
  EXPECT_EQ(analytics::EventJsonLine(bare).find('\n'), std::string::npos);
}

TEST_F(EventLogFileTest, AppendsEveryDispatchedEventWhileItLives) {
  const auto file = dir / "events.jsonl";
  // The temporary stream closes at the end of this statement, before the log opens the file. The
  // line must still come first afterwards, which proves appending rather than truncating.
  std::ofstream(file) << R"({"earlier":"run"})" << '\n';
  const size_t listeners = QelvAnalytics::ListenerCount();
  {
    analytics::EventLogFile log(file);
    ASSERT_TRUE(log.IsOpen());
    QelvAnalytics::LogEvent(LevelStart(1));
    QelvAnalytics::LogEvent(LevelStart(2));
  }
  QelvAnalytics::LogEvent(LevelStart(3));  // after the log is gone: not written
  EXPECT_EQ(QelvAnalytics::ListenerCount(), listeners);

  // Three lines are the earlier one plus two events; LevelStart(3) came after the destructor had
  // removed the listener.
  const std::vector<json> lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], json({{"earlier", "run"}}));
  EXPECT_EQ(lines[1]["params"]["missionID"], "1");
  EXPECT_EQ(lines[2]["params"]["missionAttempt"], 2);
  // The bus's stamps are written too, after the caller's parameters.
  EXPECT_EQ(lines[1]["keys"], json({"missionID", "missionAttempt", "timeInApp", "timeStamp", "sequenceId"}));
  EXPECT_EQ(lines[1]["params"]["timeStamp"], "12/20/2026 13:05:09");
  // Numbering starts at 0 and the earlier line is no event, so the second event, at index 2, has
  // sequenceId 1.
  EXPECT_EQ(lines[2]["params"]["sequenceId"], 1);
}

TEST_F(EventLogFileTest, AFileThatCannotBeOpenedSaysSoAndListensToNothing) {
  const size_t listeners = QelvAnalytics::ListenerCount();
  // The parent directory does not exist and the log does not create it, so opening fails without
  // an exception and no listener is registered.
  analytics::EventLogFile log(dir / "missing" / "events.jsonl");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(QelvAnalytics::ListenerCount(), listeners);
  QelvAnalytics::LogEvent(LevelStart(1));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
