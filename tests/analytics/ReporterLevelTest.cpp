/*
 * Calls the level, custom and log reporters and checks what reaches the analytics bus: the event's
 * category and kind, its parameters with their order, and the number of events. The fixture
 * gathers dispatched events in `events`, and Params(i) gives the i-th one's parameters as text
 * without the bus's stamps. Level durations come from stepping engine frames between a start and
 * its end, so the frame counts in the tests are the expected seconds. The later tests cover the
 * per-level records behind those durations and what happens when a listener throws.
 */
#include <cmath>

#include "tests/support/ReporterTestSupport.h"
#include "analytics/EventParam.h"
#include "analytics/reporters/CustomEvents.h"
#include "analytics/reporters/QelvAnalyticsGame.h"
#include "analytics/reporters/QelvAnalyticsLogEvents.h"
#include "engine/Time.h"

using analytics::CustomEvents;
using analytics::QelvAnalyticsEventType;
using analytics::QelvAnalyticsGame;
using analytics::QelvAnalyticsLogEvents;
using Kind = analytics::QelvAnalyticsGameEventType;
using vktest::ReporterTest;

namespace {
// One row of the table. The report is a closure, so it runs inside the loop after the old events
// are cleared, not while the table is built.
struct Case {
  const char* name;
  std::function<void()> report;
  QelvAnalyticsEventType category;
  Kind kind;
  // Written as key:type=value, with s for text, i for an integer and d for a double. A lone dash,
  // as in skinRarity:-, is a key that is present without a value; a record shows just a word such
  // as reward.
  const char* params;
};
}  // namespace

// Argument order differs from key order: LevelStart(3, 7, 2) gives levelCount 7 and missionAttempt
// 2. The rows also pin how absent values differ by reporter: LevelStart drops empty texts, NewUnit
// keeps the key of a missing rarity without a value, and FunnelEvent keeps an empty label but
// drops a missing one.
TEST_F(ReporterTest, ParameterMapsOfEveryReporter) {
  // The complete case captures this by reference, so it has to outlive the loop that runs the
  // closures.
  analytics::QelvAnalyticsInApp::Reward reward("gems", 5);
  const Case cases[] = {
      {"start", [] { QelvAnalyticsGame::LevelStart(3, 7, 2); }, QelvAnalyticsEventType::Level, Kind::Start,
       "missionID:s=3 missionAttempt:i=2 levelCount:i=7"},
      {"start with every option", [] { QelvAnalyticsGame::LevelStart(4, 8, 1, 2, "c1", "c2", "type", "name"); },
       QelvAnalyticsEventType::Level, Kind::Start,
       "missionID:s=4 missionAttempt:i=1 levelCount:i=8 LevelLoop:i=2 levelCollection1:s=c1 levelCollection2:s=c2 "
       "missionType:s=type missionName:s=name"},
      {"empty texts add nothing", [] { QelvAnalyticsGame::LevelStart(4, 8, 1, std::nullopt, "", "", "", ""); },
       QelvAnalyticsEventType::Level, Kind::Start, "missionID:s=4 missionAttempt:i=1 levelCount:i=8"},
      {"complete with options",
       [&] { QelvAnalyticsGame::LevelComplete(5, 9, 3, 1, reward, "c1", std::nullopt, std::nullopt, "m", 70, 42); },
       QelvAnalyticsEventType::Level, Kind::Complete,
       "missionID:s=5 missionAttempt:i=3 levelCount:i=9 LevelLoop:i=1 TimeValue:i=42 missionProgress:i=70 "
       "reward:reward levelCollection1:s=c1 missionName:s=m"},
      {"fail", [] { QelvAnalyticsGame::LevelFail(6, 10, 4, Kind::Fail); }, QelvAnalyticsEventType::Level, Kind::Fail,
       "missionID:s=6 missionAttempt:i=4 levelCount:i=10"},
      {"fail as restart", [] { QelvAnalyticsGame::LevelFail(6, 10, 4, Kind::Restart); },
       QelvAnalyticsEventType::Level, Kind::Restart, "missionID:s=6 missionAttempt:i=4 levelCount:i=10"},
      {"restart", [] { QelvAnalyticsGame::LevelRestart(2, 5, 300, "c1"); }, QelvAnalyticsEventType::Level,
       Kind::Restart, "missionID:s=2 missionAttempt:i=5 userScore:i=300 levelCollection1:s=c1"},
      {"new unit, missing rarity", [] { QelvAnalyticsGame::NewUnit("sling", "gold", "progress", 2, 1); },
       QelvAnalyticsEventType::Skin, Kind::Undefined,
       "missionID:s=2 missionAttempt:i=1 skinType:s=sling skinName:s=gold skinRarity:- unlockType:s=progress"},
      {"tutorial step", [] { QelvAnalyticsGame::TutorialStep("pull"); }, QelvAnalyticsEventType::Tutorial,
       Kind::Undefined, "LevelStepName:s=pull"},
      {"new hero", [] { QelvAnalyticsGame::NewHero("hero", "7", 3, 2, 11, "", "mn", 50); },
       QelvAnalyticsEventType::Custom, Kind::Undefined,
       "missionID:s=3 missionAttempt:i=2 message:s=hero messageValue:s=7 userScore:i=11 missionProgress:i=50 "
       "missionName:s=mn"},
      {"consent", [] { QelvAnalyticsGame::GdprShowEvent("gdpr", "DE", false); }, QelvAnalyticsEventType::Custom,
       Kind::Undefined, "event_name:s=gdpr country_code:s=DE consent_dialog_state:s=DoesNotApply"},
      {"funnel, empty label", [] { CustomEvents::FunnelEvent(2, "", 9, 4); }, QelvAnalyticsEventType::Funnel,
       Kind::Undefined, "funnelStep:i=2 funnelLabel:s= funnelValue:i=9 missionID:i=4"},
      {"funnel, missing label", [] { CustomEvents::FunnelEvent(3); }, QelvAnalyticsEventType::Funnel,
       Kind::Undefined, "funnelStep:i=3"},
      {"prediction", [] { CustomEvents::PredictionResult("m", "1.0", 2.5, std::string("out")); },
       QelvAnalyticsEventType::ML, Kind::Undefined, "modelName:s=m modelVersion:s=1.0 modelInput:d=2.5 modelOutput:s=out"},
      {"cohort", [] { CustomEvents::AbCohort("exp", "B"); }, QelvAnalyticsEventType::ABTest, Kind::Undefined,
       "experimentName:s=exp experimentCohort:s=B"},
      {"debug", [] { QelvAnalyticsLogEvents::DebugEvent("hello"); }, QelvAnalyticsEventType::Debug, Kind::Undefined,
       "message:s=hello"},
      {"error", [] { QelvAnalyticsLogEvents::ErrorEvent(QelvAnalyticsLogEvents::EventType::Warning, "bad"); },
       QelvAnalyticsEventType::Error, Kind::Undefined, "message:s=bad errorType:severity=3"},
  };
  for (const Case& c : cases) {
    events.clear();
    c.report();
    // Asks for at least one event, not exactly one, because completing or failing a level
    // dispatches a second event with the time. Index 0 is the reporter's main event.
    ASSERT_FALSE(events.empty()) << c.name;
    const analytics::QelvGameEvent& e = events[0];
    EXPECT_EQ(e.QelvAnalyticsEventType, c.category) << c.name;
    EXPECT_EQ(e.EventType, c.kind) << c.name;
    EXPECT_EQ(e.QelvAnalyticsAdType, analytics::QelvAnalyticsAdKind::Undefined) << c.name;
    EXPECT_EQ(Params(0), c.params) << c.name;
    // The bus's stamps come after the reporter's own keys.
    auto keys = e.EventParams->Keys();
    // Stops the test before keys.size() - 3 could wrap around on a shorter list.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[keys.size() - 3], "timeInApp") << c.name;
    EXPECT_EQ(keys.back(), "sequenceId") << c.name;
  }
}

// Each end of a level yields two events, first the Level event and then a Custom one with the
// seconds played. Both carry the same kind, so the category tells them apart.
TEST_F(ReporterTest, CompleteAndFailAreFollowedByTheLevelTime) {
  QelvAnalyticsGame::LevelStart(3, 7, 2);
  engine.StepFrames(600, 1.0 / 60.0);  // ten seconds of real time
  QelvAnalyticsGame::LevelComplete(3, 8, 1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].EventType, Kind::Complete);
  EXPECT_EQ(events[1].QelvAnalyticsEventType, QelvAnalyticsEventType::Level);
  const auto& time = events[2];
  EXPECT_EQ(time.QelvAnalyticsEventType, QelvAnalyticsEventType::Custom);
  EXPECT_EQ(time.EventType, Kind::Complete);
  // The time event names the level in its padded form, while the Level event carries the plain
  // "3".
  EXPECT_EQ(time.TryGetParam<std::string>("missionID"), "Level_0003");
  EXPECT_EQ(time.TryGetParam<std::string>("message"), "Level_0003:Time:Level_0003");
  EXPECT_NEAR(time.TryGetParam<float>("messageValue"), 10.0f, 0.05f);
  // The first 33 characters end right after "message:s=", so this checks the order of the first
  // two keys without repeating the message.
  EXPECT_EQ(vktest::Describe(*time.EventParams).substr(0, 33), "missionID:s=Level_0003 message:s=");

  // No frames pass after the completion, and the time is still ten seconds: completing a level
  // neither stops nor resets its clock.
  QelvAnalyticsGame::LevelFail(3, 8, 1, Kind::Fail);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[3].EventType, Kind::Fail);
  EXPECT_EQ(events[4].QelvAnalyticsEventType, QelvAnalyticsEventType::Custom);
  EXPECT_NEAR(events[4].TryGetParam<float>("messageValue"), 10.0f, 0.05f);
}

TEST_F(ReporterTest, LevelTimeIgnoresTheTimeScale) {
  QelvAnalyticsGame::LevelStart(1, 1, 1);
  // With scale 0 the scaled game time stands still, yet the 120 frames must still count as 120 /
  // 60 = 2 seconds.
  engine::Time::SetTimeScale(0);
  engine.StepFrames(120, 1.0 / 60.0);
  engine::Time::SetTimeScale(1);
  QelvAnalyticsGame::LevelFail(1, 1, 1, Kind::Fail);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NEAR(events[2].TryGetParam<float>("messageValue"), 2.0f, 0.05f);
}

// After the second start 30 + 30 frames pass, which is 1.0 second. Had that start kept the old
// clock the result would be 2.0, and had LevelRestart reset it, 0.5.
TEST_F(ReporterTest, StartRestartsTheClockAndRestartLeavesIt) {
  QelvAnalyticsGame::LevelStart(2, 1, 1);
  engine.StepFrames(60);
  QelvAnalyticsGame::LevelStart(2, 2, 2);  // restarts the clock
  engine.StepFrames(30);
  QelvAnalyticsGame::LevelRestart(2, 2);  // does not
  engine.StepFrames(30);
  QelvAnalyticsGame::LevelComplete(2, 2, 2);
  EXPECT_NEAR(events.back().TryGetParam<float>("messageValue"), 1.0f, 0.05f);
}

TEST_F(ReporterTest, LevelRecordsPerText) {
  struct NameCase {
    const char* text;
    const char* formatted;
  };
  // Numbers are padded to four digits and longer ones are not cut. Empty text counts as zero, and
  // text that is not a number is used as it stands.
  const NameCase names[] = {{"3", "Level_0003"}, {"12345", "Level_12345"}, {"", "Level_0000"}, {"A1", "Level_A1"}};
  for (const NameCase& c : names)
    EXPECT_EQ(QelvAnalyticsGame::LevelAnalytics(c.text).FormattedLevelName(), c.formatted) << c.text;

  QelvAnalyticsGame::LevelStart(3, 1, 1);
  QelvAnalyticsGame::LevelStart(3, 2, 1);
  // The records built directly in the loop above are not counted; the two starts of level 3 share
  // one.
  EXPECT_EQ(QelvAnalyticsGame::LevelCount(), 1u);
  // Records are keyed by the text, not by its number, so "03" gets a record apart from "3".
  QelvAnalyticsGame::GetLevel("03");
  EXPECT_EQ(QelvAnalyticsGame::LevelCount(), 2u);
  EXPECT_EQ(&QelvAnalyticsGame::GetLevel("3"), &QelvAnalyticsGame::GetLevel("3"));
}

TEST_F(ReporterTest, CompletionOfALevelNeverStartedTimesFromTheApplicationStart) {
  engine.StepFrames(90);
  QelvAnalyticsGame::LevelComplete(9, 1, 1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[1].TryGetParam<float>("messageValue"), 1.5f, 0.05f);
}

// The level and debug reporters catch what a listener throws, so analytics cannot break the game
// code that calls them. The failure has to show up in the engine's log instead.
TEST_F(ReporterTest, AFailingDispatchNeverReachesTheCaller) {
  analytics::QelvAnalytics::AddOnLogEvent([](analytics::QelvGameEvent) { throw std::runtime_error("listener"); });
  EXPECT_NO_THROW(QelvAnalyticsGame::LevelStart(1, 1, 1));
  EXPECT_NO_THROW(QelvAnalyticsLogEvents::DebugEvent("x"));
  engine.StepFrames(2);
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Exception, "listener"));
}
