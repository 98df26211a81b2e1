// The golden table from bus events to the app-analytics service calls they cause.
#include <functional>

#include "AppAnalyticsTestSupport.h"
#include "analytics/reporters/CustomEvents.h"
#include "analytics/reporters/QelvAnalyticsAd.h"
#include "analytics/reporters/QelvAnalyticsGame.h"
#include "analytics/reporters/QelvAnalyticsInApp.h"
#include "analytics/reporters/QelvAnalyticsLogEvents.h"

using analytics::QelvAnalytics;
using analytics::QelvAnalyticsAd;
using analytics::QelvAnalyticsAdEventType;
using analytics::QelvAnalyticsAdKind;
using analytics::QelvAnalyticsApplication;
using analytics::QelvAnalyticsEventType;
using analytics::QelvAnalyticsGame;
using analytics::QelvAnalyticsInApp;
using analytics::QelvAnalyticsLogEvents;
using analytics::QelvAppAnalyticsProvider;
using analytics::QelvGameEvent;
using vktest::AppAnalyticsTest;
using vktest::MakeEvent;
using Category = analytics::QelvAnalyticsEventType;
using Kind = analytics::QelvAnalyticsGameEventType;
using AppKind = analytics::QelvAnalyticsApplicationEventType;
using CallList = std::vector<std::string>;

namespace {
// Raises events on the analytics bus and compares the service calls the started adapter makes with
// exact expected texts. Events come either from the reporters the game uses or, for shapes these
// do not produce, from the Level, Ad and AppEvent builders passed through Log. The recording
// service keeps a growing list of calls, so a test notes its length, raises an event and looks at
// what was added. Further tests cover how level texts are parsed and what a dropped event leaves
// behind. Start has to run first, as it subscribes the adapter.
void Log(QelvGameEvent e) { QelvAnalytics::LogEvent(e); }

// Parameters travel as std::any, which remembers the exact type put in. That is why the rows wrap
// text in std::string and numbers in std::int32_t: a bare literal would be stored as a const char
// pointer.
QelvGameEvent Level(Kind kind, std::initializer_list<std::pair<const char*, std::any>> params) {
  QelvGameEvent e = MakeEvent(Category::Level, params);
  e.EventType = kind;
  return e;
}
// Without params the event has no placement and no level, which shows the adapter's fallbacks:
// placement unknown and level 1.
QelvGameEvent Ad(QelvAnalyticsAdKind kind, QelvAnalyticsAdEventType event,
                 std::initializer_list<std::pair<const char*, std::any>> params = {}) {
  QelvGameEvent e = MakeEvent(Category::Ad, params);
  e.QelvAnalyticsAdType = kind;
  e.QelvAnalyticsAdEventType = event;
  return e;
}
// Goes straight to the bus, whereas DispatchApplicationEvent is the route the start and install
// rows take.
QelvGameEvent AppEvent(AppKind kind) {
  QelvGameEvent e = MakeEvent(Category::Application);
  e.QelvAnalyticsApplicationEventType = kind;
  return e;
}

// The defaults of a level-less custom event, before its value and level.
const std::string kCustomHead =
    "level_name:s= level_count:i=1 level_diff:s=easy level_loop:i=1 level_random:i=0 level_type:s=normal "
    "game_mode:s=classic";
// What LevelStart(3, 7, 2) becomes: level 3, play count 7, attempt 2, with loop 1 and random 0
// filled in. Rows that check recovery after a bad event use it as the known good call.
const std::string kStart3 =
    "level_start{level_number:i=3 level_name:s= level_count:i=7 level_attempt:i=2 level_loop:i=1 level_random:i=0}";
// The end of an ad call when no level was given, closing brace included; a row puts the ad type,
// placement and result in front. kCustomHead is the opposite, a beginning that still needs its
// value and brace.
const std::string kAdTail = "connection:i=1 level_number:i=1 level_name:s= level_count:i=1 level_random:i=0}";

// The action is stored and run later by the loop. The calls must match in number and order, so an
// empty list means the event must cause none.
struct Row {
  const char* name;
  std::function<void()> raise;
  CallList calls;
};
}  // namespace

// The rows share one adapter and one set of levels, so they are not independent: what a row does
// to a level stays for the rows after it. Take care when reordering rows or reusing a level
// number.
TEST_F(AppAnalyticsTest, GoldenTableFromBusEventsToServiceCalls) {
  Start();
  // Settles the starting point, so activation cannot be mistaken for the first row's work.
  ASSERT_EQ(Calls(), CallList{"activate"});
  // Captured by reference in a row below, so it has to live until the loop has run.
  const QelvAnalyticsInApp::Reward reward("gems", 5);
  const Row rows[] = {
      // Levels, as the game reports them.
      {"level start 3, play count 7, attempt 2", [] { QelvAnalyticsGame::LevelStart(3, 7, 2); }, {kStart3, "send"}},
      {"level start with every option", [] { QelvAnalyticsGame::LevelStart(4, 8, 1, 2, "c1", "c2", "boss", "Tower"); },
       {"level_start{level_number:i=4 level_name:s=Tower level_count:i=8 level_attempt:i=1 level_loop:i=2 "
        "level_random:i=0}",
        "send"}},
      {"complete without options, then its time under its message",
       [] {
         // A started date of -10 yields value 10 in the separate Time event, while level_finish
         // keeps time 0 because no time was passed. The rows for levels 5 and 6 set no started
         // date and get value 0, even where a time such as 42 is passed: that number goes into
         // level_finish alone.
         QelvAnalyticsGame::GetLevel("3").SetLevelStartedDate(-10.0);  // started 10 s before now
         QelvAnalyticsGame::LevelComplete(3, 7, 2);
       },
       {"level_finish{level_number:i=3 level_name:s= level_count:i=7 level_attempt:i=2 level_loop:i=1 level_random:i=0 "
        "result:s=win time:i=0 progress:i=100 continue:i=0}",
        "send", "Level_0003:Time:Level_0003{" + kCustomHead + " value:f=10}"}},
      {"complete with values",
       [&] { QelvAnalyticsGame::LevelComplete(5, 9, 3, 2, reward, "c1", std::nullopt, std::nullopt, "Keep", 70, 42); },
       {"level_finish{level_number:i=5 level_name:s=Keep level_count:i=9 level_attempt:i=3 level_loop:i=2 "
        "level_random:i=0 result:s=win time:i=42 progress:i=70 continue:i=0}",
        "send", "Level_0005:Time:Level_0005{" + kCustomHead + " value:f=0}"}},
      {"fail without options", [] { QelvAnalyticsGame::LevelFail(6, 10, 4, Kind::Fail); },
       {"level_finish{level_number:i=6 level_name:s= level_count:i=10 level_attempt:i=4 level_loop:i=1 "
        "level_random:i=0 result:s=lose time:i=0 progress:i=0 continue:i=0}",
        "send", "Level_0006:Time:Level_0006{" + kCustomHead + " value:f=0}"}},
      {"fail with values",
       [] {
         // The numbers land by position: 3 is the loop, 35 the progress and 12 the time, with the
         // four optional values between them left out. The restart row below passes 20 and 9 the
         // same way, but there the 9 does not appear because a restart has no time key.
         QelvAnalyticsGame::LevelFail(6, 10, 4, Kind::Fail, 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      35, 12);
       },
       {"level_finish{level_number:i=6 level_name:s= level_count:i=10 level_attempt:i=4 level_loop:i=3 "
        "level_random:i=0 result:s=lose time:i=12 progress:i=35 continue:i=0}",
        "send", "Level_0006:Time:Level_0006{" + kCustomHead + " value:f=0}"}},
      {"fail as restart: no time key, continue 1", [] { QelvAnalyticsGame::LevelFail(6, 10, 4, Kind::Restart, 1, {}, {}, {}, {}, 20, 9); },
       {"level_finish{level_number:i=6 level_name:s= level_count:i=10 level_attempt:i=4 level_loop:i=1 "
        "level_random:i=0 result:s=restart progress:i=20 continue:i=1}",
        "send", "Level_0006:Time:Level_0006{" + kCustomHead + " value:f=0}"}},
      {"restart reporter", [] { QelvAnalyticsGame::LevelRestart(2, 5, 300); },
       {"level_finish{level_number:i=2 level_name:s= level_count:i=1 level_attempt:i=5 level_loop:i=1 "
        "level_random:i=0 result:s=restart progress:i=0 continue:i=1}",
        "send"}},
      {"leave", [] { Log(Level(Kind::Leave, {{"missionID", std::string("8")}, {"TimeValue", std::int32_t{5}}})); },
       {"level_finish{level_number:i=8 level_name:s= level_count:i=1 level_attempt:i=1 level_loop:i=1 "
        "level_random:i=0 result:s=leave time:i=5 progress:i=0 continue:i=0}",
        "send"}},
      {"level kind Undefined: a send only", [] { Log(Level(Kind::Undefined, {})); }, {"send"}},
      {"level kind outside the enumeration", [] { Log(Level(static_cast<Kind>(9), {})); }, {}},
      // Ads.
      {"rewarded try-show, available, no level",
       [] { QelvAnalyticsAd::RewardVideoTryShow("result_screen", "net", true); },
       {"video_ads_available{ad_type:s=rewarded placement:s=result_screen result:s=success " + kAdTail}},
      {"try-show without availability", [] { Log(Ad(QelvAnalyticsAdKind::Interstitial, QelvAnalyticsAdEventType::TryShow)); },
       {"video_ads_available{ad_type:s=interstitial placement:s=unknown result:s=unknown " + kAdTail}},
      {"interstitial shown for level 4", [] { QelvAnalyticsAd::InterstitialShow("p", "net", false, std::string("4"), "Tower"); },
       {"video_ads_started{ad_type:s=interstitial placement:s=p result:s=start connection:i=1 level_number:i=4 "
        "level_name:s=Tower level_count:i=1 level_random:i=0}"}},
      {"show failed", [] { QelvAnalyticsAd::RewardVideoShowFail("p"); },
       {"video_ads_started{ad_type:s=rewarded placement:s=p result:s=fail " + kAdTail}},
      {"ended clicked, ended watched",
       [] {
         // The last argument alone decides the result: true gives clicked, false gives watched.
         QelvAnalyticsAd::RewardVideoEnd("p", "net", true, {}, "", true);
         QelvAnalyticsAd::RewardVideoEnd("p", "net", true, {}, "", false);
       },
       {"video_ads_watch{ad_type:s=rewarded placement:s=p result:s=clicked " + kAdTail,
        "video_ads_watch{ad_type:s=rewarded placement:s=p result:s=watched " + kAdTail}},
      {"reward collected", [] { QelvAnalyticsAd::RewardVideoCollect("p"); },
       {"video_ads_reward_received{ad_type:s=rewarded placement:s=p result:s= " + kAdTail}},
      {"banner loaded, banner load failed",
       [] {
         QelvAnalyticsAd::BannerLoad("top");
         // The reporter fills in no_placement itself; an ad event put on the bus without a
         // placement shows unknown instead.
         QelvAnalyticsAd::BannerLoadFail();
       },
       {"video_ads_loaded{ad_type:s=banner placement:s=top result:s= " + kAdTail,
        "video_ads_loaded_failed{ad_type:s=banner placement:s=no_placement result:s= " + kAdTail}},
      {"undefined ad event, ad kinds outside the reporters",
       [] {
         // Two separate fallbacks are at work. An event type that is Undefined or out of range,
         // like 40, turns the call name into video_ads_undefined. An ad kind out of range, like
         // 70, gives ad_type unknown, whereas the Undefined kind has its own text, undefined.
         Log(Ad(QelvAnalyticsAdKind::Video, QelvAnalyticsAdEventType::Undefined));
         Log(Ad(QelvAnalyticsAdKind::Playable, static_cast<QelvAnalyticsAdEventType>(40)));
         Log(Ad(QelvAnalyticsAdKind::OfferWall, QelvAnalyticsAdEventType::Loaded));
         Log(Ad(static_cast<QelvAnalyticsAdKind>(70), QelvAnalyticsAdEventType::Loaded));
         Log(Ad(QelvAnalyticsAdKind::Undefined, QelvAnalyticsAdEventType::Loaded));
       },
       {"video_ads_undefined{ad_type:s=video placement:s=unknown result:s= " + kAdTail,
        "video_ads_undefined{ad_type:s=playable placement:s=unknown result:s= " + kAdTail,
        "video_ads_loaded{ad_type:s=offer_wall placement:s=unknown result:s= " + kAdTail,
        "video_ads_loaded{ad_type:s=unknown placement:s=unknown result:s= " + kAdTail,
        "video_ads_loaded{ad_type:s=undefined placement:s=unknown result:s= " + kAdTail}},
      // Purchases.
      {"store product", [] { QelvAnalyticsInApp::InAppPurchase("gems_100", "USD", 0.99, std::string("order-7")); },
       {"payment_succeed{inapp_id:s=gems_100 currency:s=USD price:d=0.99 inapp_type:s=order-7}"}},
      {"store product without transaction", [] { QelvAnalyticsInApp::InAppPurchase("gems_100", "EUR", 1.5); },
       {"payment_succeed{inapp_id:s=gems_100 currency:s=EUR price:d=1.5 inapp_type:s=}"}},
      {"transaction-style purchase", [] { QelvAnalyticsInApp::InAppPurchase(3, "booster", "pack", "General", "USD", 2); },
       {"payment_succeed{inapp_id:s= currency:s= price:d=0 inapp_type:s=}"}},
      // Tutorial and skins.
      {"tutorial step", [] { QelvAnalyticsGame::TutorialStep("pull"); }, {"tutorial{step_name:s=pull}", "send"}},
      {"tutorial step without a name", [] { Log(MakeEvent(Category::Tutorial)); },
       {"tutorial{step_name:s=01_stepName}", "send"}},
      {"skin unlock, missing rarity", [] { QelvAnalyticsGame::NewUnit("sling", "gold", "progress", 2, 1); },
       {"skin_unlock{level_number:i=2 level_name:s= level_count:i=1 level_type:s=normal skin_type:s=sling "
        "skin_name:s=gold skin_rarity:s=default unlock_type:s=progress}"}},
      {"skin unlock, every value",
       [] {
         // For a skin, missionAttempt supplies level_count, so 2 here becomes level_count 2; level
         // events take that number from levelCount and send the attempt under its own key.
         Log(MakeEvent(Category::Skin, {{"missionID", std::string("5")}, {"missionName", std::string("Tower")},
                                        {"missionType", std::string("bonus")}, {"missionAttempt", std::int32_t{2}},
                                        {"skinType", std::string("sling")}, {"skinName", std::string("ice")},
                                        {"skinRarity", std::string("rare")}, {"unlockType", std::string("shop")}}));
       },
       {"skin_unlock{level_number:i=5 level_name:s=Tower level_count:i=2 level_type:s=bonus skin_type:s=sling "
        "skin_name:s=ice skin_rarity:s=rare unlock_type:s=shop}"}},
      // Custom events.
      {"custom without a message: the defaults, level 1", [] { QelvAnalyticsGame::GdprShowEvent("gdpr", "DE", true); },
       {"custom{" + kCustomHead + " value:f=0 level_number:i=1}"}},
      {"custom with every value",
       [] {
         // The message becomes the name of the call and is not repeated among its parameters. The
         // value has to be a float, hence 2.5f, and missionAttempt 3 becomes level_count 3. The
         // text yes in isTutorial turns game_mode into tutorial.
         Log(MakeEvent(Category::Custom, {{"message", std::string("boss_down")}, {"messageValue", 2.5f},
                                          {"missionID", std::string("7")}, {"missionAttempt", std::int32_t{3}},
                                          {"missionName", std::string("Tower")}, {"missionType", std::string("boss")},
                                          {"isTutorial", std::string("yes")}}));
       },
       {"boss_down{level_name:s=Tower level_count:i=3 level_diff:s=easy level_loop:i=1 level_random:i=0 "
        "level_type:s=boss game_mode:s=tutorial value:f=2.5 level_number:i=7}"}},
      {"custom with an empty tutorial text is classic",
       [] { Log(MakeEvent(Category::Custom, {{"isTutorial", std::string("")}, {"missionName", std::string("")}})); },
       {"custom{" + kCustomHead + " value:f=0 level_number:i=1}"}},
      // Application events.
      {"start: resume and send", [] { QelvAnalyticsApplication::DispatchApplicationEvent(AppKind::Started).Forget(); },
       {"resume", "send"}},
      {"install: a send only", [] { QelvAnalyticsApplication::DispatchApplicationEvent(AppKind::Installed).Forget(); },
       {"send"}},
      {"pause, resume, end",
       [] {
         // Five calls come from three events: pause and send, resume and send, then a lone send,
         // as the end has no session call of its own.
         Log(AppEvent(AppKind::Paused));
         Log(AppEvent(AppKind::Resumed));
         Log(AppEvent(AppKind::Ended));
       },
       {"pause", "send", "resume", "send", "send"}},
      // Errors.
      {"error report", [] { QelvAnalyticsLogEvents::ErrorEvent(QelvAnalyticsLogEvents::EventType::Warning, "bad thing"); },
       {"error(Undefined|bad thing)"}},
      {"error with a level kind and no message",
       [] {
         // Shows where the two halves of the error text come from: the first is the name of the
         // event's level kind, which stays Undefined unless set, and the second is the message,
         // with a dash when there is none.
         QelvGameEvent e = MakeEvent(Category::Error);
         e.EventType = Kind::Fail;
         Log(e);
       },
       {"error(Fail|-)"}},
      // No call.
      {"heartbeat, debug, funnel, model result, cohort, undefined",
       [] {
         // Each of these reaches the bus without leading to a service call. Funnel, model result
         // and cohort have their own reporters, so they must not slip through as custom events.
         Log(MakeEvent(Category::Heartbeat));
         QelvAnalyticsLogEvents::DebugEvent("hello");
         analytics::CustomEvents::FunnelEvent(2, "x", 9, 4);
         analytics::CustomEvents::PredictionResult("m", "1.0", 2.5, std::string("out"));
         analytics::CustomEvents::AbCohort("exp", "B");
         Log(MakeEvent(Category::Undefined));
       },
       {}},
      {"a Session event, and the next event is still sent",
       [] {
         // The first two events fail inside the adapter. The level start after them proves that
         // such a failure neither unsubscribes it nor escapes to the code that raised the event.
         Log(MakeEvent(Category::Session));
         Log(MakeEvent(static_cast<Category>(15)));
         QelvAnalyticsGame::LevelStart(3, 7, 2);
       },
       {kStart3, "send"}},
      // Dropped, without breaking later events.
      {"a numeric level on an ad event", [] {
         // The level is a number here, but the adapter wants text, so the event is dropped rather
         // than converted. The second call gives no level and goes out with level 1.
         QelvAnalyticsAd::RewardVideoShow("p", "net", false, std::int32_t{4});
         QelvAnalyticsAd::RewardVideoShow("p");
       },
       {"video_ads_started{ad_type:s=rewarded placement:s=p result:s=start " + kAdTail}},
      {"a text messageValue", [] {
         // This reporter puts text where the adapter needs a float, so its event is lost; the one
         // expected call belongs to the GDPR event after it.
         QelvAnalyticsGame::NewHero("hero", "7", 3, 2);
         QelvAnalyticsGame::GdprShowEvent("gdpr", "DE", true);
       },
       {"custom{" + kCustomHead + " value:f=0 level_number:i=1}"}},
      {"a level abc", [] {
         // The level cannot be parsed, so neither level_start nor its send goes out; both expected
         // calls come from the valid start that follows.
         Log(Level(Kind::Start, {{"missionID", std::string("abc")}}));
         QelvAnalyticsGame::LevelStart(3, 7, 2);
       },
       {kStart3, "send"}},
      {"a text play count", [] { Log(Level(Kind::Start, {{"levelCount", std::string("7")}})); }, {}},
      {"a numeric message on an error report", [] { Log(MakeEvent(Category::Error, {{"message", std::int32_t{3}}})); }, {}},
      {"a 32-bit price", [] { Log(MakeEvent(Category::IAP, {{"unitPrice", 0.99f}})); }, {}},
  };
  for (const Row& row : rows) {
    // The list of calls is never cleared, so its length marks where this row's calls begin.
    const size_t before = service->Calls().size();
    row.raise();
    EXPECT_EQ(Calls(before), row.calls) << row.name;
  }
  // Asked once after the loop, so it covers the calls of the whole table.
  EXPECT_EQ(service->FlaggedCount(), 0u);
}

// Spaces around the number, a leading plus and leading zeros are accepted. A decimal point, an
// exponent, a lone sign, a space between digits or a value beyond 32 bits is not. A refused text
// must not turn into level 0, which would look like a real level in the reports.
TEST_F(AppAnalyticsTest, LevelTextsParseAsThirtyTwoBitIntegersOrDropTheEventNeverBecomingZero) {
  Start();
  struct Case {
    const char* missionId;
    std::optional<std::int32_t> level;  // none: the level, ad and skin events are dropped
  };
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int, so
  // the plain negative literal would have a wider type. The texts one step beyond each limit check
  // that overflow is refused and does not wrap around.
  const Case cases[] = {{"3", 3},          {"-3", -3},          {"+3", 3},          {" 7 ", 7},
                        {"007", 7},        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
                        {"2147483648", {}}, {"-2147483649", {}}, {"abc", {}},        {"", {}},
                        {"3.0", {}},        {"1e3", {}},         {"+", {}},          {"3 4", {}}};
  for (const Case& c : cases) {
    const size_t before = service->Calls().size();
    // The same text goes through four categories in a fixed order, which the expected names below
    // repeat.
    Log(Level(Kind::Start, {{"missionID", std::string(c.missionId)}}));
    Log(Ad(QelvAnalyticsAdKind::Banner, QelvAnalyticsAdEventType::Loaded, {{"missionID", std::string(c.missionId)}}));
    Log(MakeEvent(Category::Skin, {{"missionID", std::string(c.missionId)}}));
    Log(MakeEvent(Category::Custom, {{"missionID", std::string(c.missionId)}}));
    const auto calls = service->Calls();
    std::vector<std::string> names;
    std::vector<std::string> levels;
    for (size_t i = before; i < calls.size(); ++i) {
      // Leaves out the send that follows a level start, so names and levels hold one entry for
      // each reported event.
      if (calls[i].kind != sdk::AppAnalyticsCallKind::ReportEvent) continue;
      names.push_back(calls[i].name);
      // Remains when the call has no level_number key, which keeps a missing level distinct from a
      // level of 0.
      std::string level = "none";
      for (const auto& [key, value] : calls[i].params)
        if (key == "level_number") level = vktest::DescribeServiceValue(value);
      levels.push_back(level);
    }
    if (c.level) {
      // For the text 007 the level is 7, so all four calls must show i=7.
      const std::string l = "i=" + std::to_string(*c.level);
      EXPECT_EQ(names, (CallList{"level_start", "video_ads_loaded", "skin_unlock", "custom"})) << c.missionId;
      EXPECT_EQ(levels, (CallList{l, l, l, l})) << c.missionId;
    } else {
      // Only the custom event goes out, without the key.
      EXPECT_EQ(names, CallList{"custom"}) << c.missionId;
      // A text that cannot be read differs from no text at all: a custom event without missionID
      // is sent with level 1, but here the key is left out.
      EXPECT_EQ(levels, CallList{"none"}) << c.missionId;
    }
  }
}

// LastWarning holds just the latest failure, so it is read after each event and before the next
// one replaces it.
TEST_F(AppAnalyticsTest, ADroppedEventLeavesAWarningAndNothingReachesTheBus) {
  Start();
  // The counter is static and not tied to one adapter, so the checks work from its value at this
  // point.
  const uint64_t before = QelvAppAnalyticsProvider::DroppedEvents();
  Log(MakeEvent(Category::Session));
  EXPECT_EQ(QelvAppAnalyticsProvider::DroppedEvents(), before + 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check;
  // the rest of the message is left open.
  EXPECT_EQ(QelvAppAnalyticsProvider::LastWarning().rfind("event failed! Specified argument was out of the range", 0), 0u)
      << QelvAppAnalyticsProvider::LastWarning();
  Log(Level(Kind::Start, {{"missionID", std::string("abc")}}));
  EXPECT_EQ(QelvAppAnalyticsProvider::LastWarning(), "event failed! 'abc' is not a 32-bit integer");
  // The purchase warning is the failure alone.
  Log(MakeEvent(Category::IAP, {{"productId", std::int32_t{1}}}));
  EXPECT_EQ(QelvAppAnalyticsProvider::LastWarning(), "parameter 'productId' is not text");
  // The three drops are the Session event, the level abc and the purchase whose productId is a
  // number.
  EXPECT_EQ(QelvAppAnalyticsProvider::DroppedEvents(), before + 3);
  EXPECT_EQ(Calls(), CallList{"activate"});
  // Bad event data must not be logged as an error or exception, and that includes anything the bus
  // would have logged had the failure reached it.
  EXPECT_EQ(engine.log().Count(engine::LogLevel::Error) + engine.log().Count(engine::LogLevel::Exception), 0u);
}
