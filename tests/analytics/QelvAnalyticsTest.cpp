/*
 * Checks the event bus: how it stamps, numbers and dispatches an event, and what it leaves
 * untouched when it refuses one. LogEvent takes an event, adds the time in app, a time stamp and a
 * sequence number to its parameter map, then calls the listeners in the order they were added. The
 * application singleton must exist first, as it supplies the time in app. Because copies of an
 * event share one map, stamps show up in the caller's map too. The remaining tests cover typed
 * parameter reads and pin the key strings and enum values.
 */
#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analytics/EventParam.h"
#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"

using analytics::EventParam;
using analytics::QelvAnalytics;
using analytics::QelvGameEvent;

namespace {
engine::UtcTime At(int year, int month, int day, int h, int m, int s) {
  using namespace std::chrono;
  // The int parameter named year hides the chrono type of that name, which is why the type is
  // written out in full here.
  return sys_days{std::chrono::year{year} / month / day} + hours{h} + minutes{m} + seconds{s};
}

// The fixed clock gives a known time stamp, and each test expects the sequence to start at 0.
class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    engine.clock().Set(At(2026, 12, 20, 13, 5, 9));
  }
  // Leaves the parameter map null, so tests that need one attach their own and the others exercise
  // the map the bus makes.
  static QelvGameEvent Custom() {
    QelvGameEvent e;
    e.QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Custom;
    return e;
  }
  engine::TestEngine engine;
};
}  // namespace

TEST_F(BusTest, StampsTheStandardParameters) {
  std::vector<QelvGameEvent> seen;
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent e) { seen.push_back(e); });
  QelvGameEvent e = Custom();
  auto params = std::make_shared<analytics::EventParams>();
  (*params)["level"] = 3;
  e.EventParams = params;
  QelvAnalytics::LogEvent(e);
  QelvAnalytics::LogEvent(Custom());  // no map: the bus makes one
  ASSERT_EQ(seen.size(), 2u);
  // Copies share the caller's map, so the stamps are visible there too.
  EXPECT_EQ(seen[0].EventParams, params);
  // The caller's level plus the three stamps.
  EXPECT_EQ(params->size(), 4u);
  EXPECT_EQ(seen[0].TryGetParam<std::string>("timeInApp"), "0");
  EXPECT_EQ(seen[0].TryGetParam<std::string>("timeStamp"), "12/20/2026 13:05:09");
  EXPECT_EQ(seen[0].TryGetParam<std::int32_t>("sequenceId"), 0);
  EXPECT_EQ(seen[0].TryGetParam<int>("level"), 3);
  ASSERT_NE(seen[1].EventParams, nullptr);
  EXPECT_EQ(seen[1].TryGetParam<std::int32_t>("sequenceId"), 1);
  // The index is the number the next event will get, not the last one given out: 0 and 1 are used,
  // so it reads 2.
  EXPECT_EQ(QelvAnalytics::SequenceIndex(), 2);
}

TEST_F(BusTest, TimeStampForm) {
  struct Case {
    engine::UtcTime time;
    const char* text;
  };
  // Month comes first, hours run from 00 to 23 and each part is padded with zeros, so January 2 at
  // midnight gives "01/02/2027 00:00:00".
  const Case cases[] = {
      {At(2026, 12, 20, 13, 5, 9), "12/20/2026 13:05:09"},
      {At(2027, 1, 2, 0, 0, 0), "01/02/2027 00:00:00"},
      {At(1999, 7, 31, 23, 59, 59), "07/31/1999 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(QelvAnalytics::FormatTimeStamp(c.time), c.text);
}

TEST_F(BusTest, AStandardKeyInTheCallersMapRefusesTheWholeEvent) {
  int called = 0;
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent) { ++called; });
  // The stamps go in as timeInApp, timeStamp, sequenceId. A clash on the last key would therefore
  // leave two stamps behind if the bus found it only while inserting; the size of 1 rules that out
  // for each key.
  for (std::string_view key : {EventParam::TimeInApp, EventParam::TimeStamp, EventParam::SequenceId}) {
    QelvGameEvent e = Custom();
    e.EventParams = std::make_shared<analytics::EventParams>();
    (*e.EventParams)[std::string(key)] = std::string("mine");
    EXPECT_THROW(QelvAnalytics::LogEvent(e), std::invalid_argument) << key;
    // Nothing half-stamped: the map holds only what the caller put there.
    EXPECT_EQ(e.EventParams->size(), 1u) << key;
    EXPECT_EQ(e.TryGetParam<std::string>(std::string(key)), "mine");
  }
  EXPECT_EQ(called, 0);
  // A refused event uses up no number, so the sequence has no gaps from events that were never
  // dispatched.
  EXPECT_EQ(QelvAnalytics::SequenceIndex(), 0);
}

TEST_F(BusTest, AThrowingListenerStopsTheDispatch) {
  std::vector<std::string> calls;
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent) { calls.push_back("first"); });
  // The returned handle is the way to unsubscribe this one listener; the test needs it to show
  // that the bus works again afterwards.
  auto thrower = QelvAnalytics::AddOnLogEvent([](QelvGameEvent) -> void { throw std::runtime_error("listener broke"); });
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent) { calls.push_back("third"); });
  EXPECT_THROW(QelvAnalytics::LogEvent(Custom()), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  // The number advances once all listeners have returned. "first" has thus already seen sequenceId
  // 0, and the next event will carry 0 again.
  EXPECT_EQ(QelvAnalytics::SequenceIndex(), 0);
  EXPECT_TRUE(QelvAnalytics::RemoveOnLogEvent(thrower));
  // Removing twice is harmless: the second call finds nothing and returns false.
  EXPECT_FALSE(QelvAnalytics::RemoveOnLogEvent(thrower));
  QelvAnalytics::LogEvent(Custom());
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "third"}));
  EXPECT_EQ(QelvAnalytics::SequenceIndex(), 1);
}

TEST_F(BusTest, AfterQuitLogEventIsADefinedError) {
  // After OnQuit there is no time in app to stamp with. LogEvent has to notice this before it
  // touches the map, so the map is still empty and the index still 0.
  analytics::QelvAnalyticsApplication::Instance()->OnQuit();
  QelvGameEvent e = Custom();
  e.EventParams = std::make_shared<analytics::EventParams>();
  EXPECT_THROW(QelvAnalytics::LogEvent(e), analytics::AnalyticsUnavailableError);
  EXPECT_TRUE(e.EventParams->empty());
  EXPECT_EQ(QelvAnalytics::SequenceIndex(), 0);
}

TEST_F(BusTest, TheSequenceNumberWraps) {
  std::vector<std::int32_t> ids;
  QelvAnalytics::AddOnLogEvent([&](QelvGameEvent e) { ids.push_back(e.TryGetParam<std::int32_t>("sequenceId")); });
  // Starts at the largest 32-bit value, so the first event gets 2147483647 and the second
  // -2147483648. A plain signed increment there is undefined in C++, so the wrap has to be done
  // deliberately.
  QelvAnalytics::SetSequenceIndex(std::numeric_limits<std::int32_t>::max());
  QelvAnalytics::LogEvent(Custom());
  QelvAnalytics::LogEvent(Custom());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min()}));
}

TEST_F(BusTest, SubscriptionsFromManyThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) QelvAnalytics::AddOnLogEvent([](QelvGameEvent) {});
    });
  for (auto& th : threads) th.join();
  // 8 threads with 100 subscriptions each. Unsynchronised additions could overwrite one another
  // and leave fewer, and the count is read after all threads have joined.
  EXPECT_EQ(QelvAnalytics::ListenerCount(), 800u);
}

// The requested type decides what absence looks like: an optional comes back as nullopt, a plain
// string as "". A value of another type is never converted but throws, even from int to double.
TEST(QelvGameEventTest, TryGetParamConvertsOnlyExactTypes) {
  QelvGameEvent e;
  EXPECT_EQ(e.TryGetParam<std::string>("any"), "");  // no map at all
  e.EventParams = std::make_shared<analytics::EventParams>();
  auto& p = *e.EventParams;
  p["int"] = std::int32_t{7};
  p["text"] = std::string("seven");
  p["float"] = 1.5f;
  p["double"] = 2.5;
  // A key that is present but holds an empty any reads like a missing key; it does not throw.
  p["empty"] = std::any();

  EXPECT_EQ(e.TryGetParam<std::optional<std::int32_t>>("int"), 7);
  EXPECT_EQ(e.TryGetParam<std::optional<std::int32_t>>("missing"), std::nullopt);
  EXPECT_EQ(e.TryGetParam<std::optional<std::int32_t>>("empty"), std::nullopt);
  EXPECT_EQ(e.TryGetParam<std::string>("text"), "seven");
  EXPECT_EQ(e.TryGetParam<std::string>("missing"), "");
  EXPECT_EQ(e.TryGetParam<std::optional<float>>("float"), 1.5f);
  EXPECT_EQ(e.TryGetParam<std::optional<double>>("double"), 2.5);
  EXPECT_THROW(e.TryGetParam<std::optional<std::int32_t>>("text"), std::bad_any_cast);
  EXPECT_THROW(e.TryGetParam<std::string>("int"), std::bad_any_cast);
  EXPECT_THROW(e.TryGetParam<std::optional<double>>("int"), std::bad_any_cast);
  EXPECT_THROW(e.TryGetParam<std::optional<float>>("int"), std::bad_any_cast);
  EXPECT_THROW(e.TryGetParam<std::optional<double>>("float"), std::bad_any_cast);

  // Copies share the map; the enumerations copy.
  QelvGameEvent copy = e;
  copy.QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Level;
  (*copy.EventParams)["added"] = 1;
  // The map sits behind a shared pointer, so a key added through the copy appears in e, while the
  // category set on the copy does not.
  EXPECT_EQ(e.EventParams->count("added"), 1u);
  EXPECT_EQ(e.QelvAnalyticsEventType, analytics::QelvAnalyticsEventType::Undefined);
}

TEST(EventParamTest, KeysAndTheirExceptions) {
  // Together the two counts show that no key string appears twice. Adding a key means raising both
  // numbers.
  EXPECT_EQ(EventParam::All.size(), 74u);
  std::set<std::string_view> unique(EventParam::All.begin(), EventParam::All.end());
  EXPECT_EQ(unique.size(), 74u);
  struct Case {
    std::string_view key, value;
  };
  // These keys do not follow one pattern from name to string: LevelLoop keeps its capital while
  // MissionID starts small, and ADPlacement drops the prefix. Deriving a string from its
  // constant's name would give wrong keys.
  const Case cases[] = {
      {EventParam::Undefined, "undefined"},       {EventParam::CustomEventID, "eventName"},
      {EventParam::MissionID, "missionID"},       {EventParam::LevelLoop, "LevelLoop"},
      {EventParam::LevelStepName, "LevelStepName"}, {EventParam::TimeValue, "TimeValue"},
      {EventParam::SDKVersion, "sdkVersion"},     {EventParam::UserScore, "userScore"},
      {EventParam::UserXp, "userXP"},             {EventParam::ADProvider, "adProvider"},
      {EventParam::ADWaterfallIndex, "adWaterfallIndex"}, {EventParam::ADPlacement, "placement"},
      {EventParam::TransactorID, "transactorID"}, {EventParam::SequenceId, "sequenceId"},
      {EventParam::UnlockType, "unlockType"},     {EventParam::TimeInApp, "timeInApp"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.value);
  EXPECT_EQ(EventParam::All.front(), EventParam::Undefined);
  EXPECT_EQ(EventParam::All.back(), EventParam::UnlockType);
}

// The numbers are part of the output: the event log writes an event's kind as its integer, so
// inserting an enumerator in the middle would change the meaning of lines already written.
TEST(AnalyticsEnumsTest, ValuesAreFixed) {
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsEventType::Heartbeat), 9);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsEventType::Tutorial), 14);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsApplicationEventType::Started), 2);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsGameEventType::Leave), 5);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsAdKind::Banner), 6);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsAdEventType::Hide), 8);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsAdErrorType::UnableToPrecache), 6);
  EXPECT_EQ(static_cast<int>(analytics::QelvAnalyticsIAPEventStore::Other), 3);
  EXPECT_STREQ(analytics::EventTypeName(analytics::QelvAnalyticsEventType::Heartbeat), "Heartbeat");
}
