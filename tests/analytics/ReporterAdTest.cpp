/*
 * Calls each ad reporter once and compares the single event it sends with a table row: ad kind, ad
 * event and the full parameter list in order. The reporters build the event and pass it to the
 * bus, where the fixture's listener collects it into events and Params turns its map into text.
 * One further test makes a listener throw and checks that the exception ends in the log instead of
 * reaching the game code that reported the ad.
 */
#include "tests/support/ReporterTestSupport.h"
#include "analytics/reporters/QelvAnalyticsAd.h"

using analytics::QelvAnalyticsAd;
using Ad = analytics::QelvAnalyticsAdKind;
using AdEvent = analytics::QelvAnalyticsAdEventType;
using Err = analytics::QelvAnalyticsAdErrorType;
using vktest::ReporterTest;

namespace {
// One reporter call and the event it must produce. The call is kept as a function so that it runs
// inside the loop, after the previous row's event has been cleared.
struct Case {
  const char* name;
  std::function<void()> report;
  Ad kind;
  AdEvent adEvent;
  // Parameters as "key:type=value" in map order: s for text, i for an integer, adError for the
  // error enum by number, and "-" for a key that is present without a value.
  const char* params;
};
}  // namespace

TEST_F(ReporterTest, AdParameterMaps) {
  // Several calls share an ad event: the Start reporters send Show like the Show ones, and the End
  // ones and BannerHide send Clicked instead of Hide when their last flag is true. The level keeps
  // the type it was given: 4 becomes i=4, "L2" becomes s=L2 and none becomes "-". The availability
  // flag turns into "success" or "not_available". Left-out arguments become "no_placement" and
  // "unknown", and a left-out error is 0, which differs from Err::Unknown at 1.
  const Case cases[] = {
      {"banner load", [] { QelvAnalyticsAd::BannerLoad("top", "net"); }, Ad::Banner, AdEvent::Loaded,
       "placement:s=top adProvider:s=net"},
      {"banner load fail, defaults", [] { QelvAnalyticsAd::BannerLoadFail(); }, Ad::Banner, AdEvent::LoadFail,
       "placement:s=no_placement adErrorType:adError=0 adProvider:s=unknown"},
      {"banner show", [] { QelvAnalyticsAd::BannerShow("top"); }, Ad::Banner, AdEvent::Show,
       "placement:s=top adProvider:s=unknown"},
      {"banner show fail", [] { QelvAnalyticsAd::BannerShowFail("top", "net", Err::NoFill); }, Ad::Banner,
       AdEvent::ShowFail, "placement:s=top adProvider:s=net adErrorType:adError=3"},
      {"banner hide", [] { QelvAnalyticsAd::BannerHide("top"); }, Ad::Banner, AdEvent::Hide, "placement:s=top"},
      {"banner clicked", [] { QelvAnalyticsAd::BannerHide("top", true); }, Ad::Banner, AdEvent::Clicked,
       "placement:s=top"},
      {"interstitial load", [] { QelvAnalyticsAd::InterstitialLoad("p", "net", 4); }, Ad::Interstitial,
       AdEvent::Loaded, "placement:s=p missionID:i=4 adProvider:s=net"},
      {"interstitial load fail", [] { QelvAnalyticsAd::InterstitialLoadFail("net", Err::Offline, std::string("L2")); },
       Ad::Interstitial, AdEvent::LoadFail,
       "placement:s=no_placement missionID:s=L2 adProvider:s=net adErrorType:adError=2"},
      {"interstitial show", [] { QelvAnalyticsAd::InterstitialShow("p", "prov", true, 3, "m"); }, Ad::Interstitial,
       AdEvent::Show, "placement:s=p missionID:i=3 adProvider:s=prov adAvailable:s=success missionName:s=m"},
      {"interstitial show fail",
       [] { QelvAnalyticsAd::InterstitialShowFail("p", "prov", false, {}, Err::InternalError, "m"); },
       Ad::Interstitial, AdEvent::ShowFail,
       "placement:s=p missionID:- adProvider:s=prov adAvailable:s=not_available adErrorType:adError=4 missionName:s=m"},
      {"interstitial start", [] { QelvAnalyticsAd::InterstitialStart("p"); }, Ad::Interstitial, AdEvent::Show,
       "placement:s=p missionID:- adProvider:s=unknown adAvailable:s=not_available missionName:s="},
      {"interstitial end", [] { QelvAnalyticsAd::InterstitialEnd("p", "prov", true, 1, "m", false); },
       Ad::Interstitial, AdEvent::Hide,
       "placement:s=p missionID:i=1 adProvider:s=prov adAvailable:s=success missionName:s=m"},
      {"interstitial end clicked", [] { QelvAnalyticsAd::InterstitialEnd("p", "prov", true, 1, "m", true); },
       Ad::Interstitial, AdEvent::Clicked,
       "placement:s=p missionID:i=1 adProvider:s=prov adAvailable:s=success missionName:s=m"},
      {"interstitial try", [] { QelvAnalyticsAd::InterstitialTryShow("p", "prov", true, 1); }, Ad::Interstitial,
       AdEvent::TryShow, "placement:s=p missionID:i=1 adProvider:s=prov adAvailable:s=success missionName:s="},
      {"video try", [] { QelvAnalyticsAd::RewardVideoTryShow("p", "prov", true, 2); }, Ad::RewardedVideo,
       AdEvent::TryShow, "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success missionName:s="},
      {"video load", [] { QelvAnalyticsAd::RewardVideoLoad("p", "net", 2); }, Ad::RewardedVideo, AdEvent::Loaded,
       "placement:s=p missionID:i=2 adProvider:s=net"},
      {"video load fail (level before reason)",
       [] { QelvAnalyticsAd::RewardVideoLoadFail("net", 2, Err::UnableToPrecache); }, Ad::RewardedVideo,
       AdEvent::LoadFail, "placement:s=no_placement missionID:i=2 adProvider:s=net adErrorType:adError=6"},
      {"video show", [] { QelvAnalyticsAd::RewardVideoShow("p", "prov", false, 2, "m"); }, Ad::RewardedVideo,
       AdEvent::Show, "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=not_available missionName:s=m"},
      {"video show fail", [] { QelvAnalyticsAd::RewardVideoShowFail("p", "prov", true, 2, Err::Unknown); },
       Ad::RewardedVideo, AdEvent::ShowFail,
       "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success adErrorType:adError=1 missionName:s="},
      {"video start", [] { QelvAnalyticsAd::RewardVideoStart("p", "prov", true, 2); }, Ad::RewardedVideo,
       AdEvent::Show, "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success missionName:s="},
      {"video end clicked", [] { QelvAnalyticsAd::RewardVideoEnd("p", "prov", true, 2, "", true); },
       Ad::RewardedVideo, AdEvent::Clicked,
       "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success missionName:s="},
      {"video end", [] { QelvAnalyticsAd::RewardVideoEnd("p", "prov", true, 2, "", false); }, Ad::RewardedVideo,
       AdEvent::Hide, "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success missionName:s="},
      {"video collect", [] { QelvAnalyticsAd::RewardVideoCollect("p", "prov", true, 2); }, Ad::RewardedVideo,
       AdEvent::RewardRecieved, "placement:s=p missionID:i=2 adProvider:s=prov adAvailable:s=success"},
  };
  for (const Case& c : cases) {
    // Without this, index 0 would go on pointing at the first row's event.
    events.clear();
    c.report();
    // Stops the test here if nothing was sent, as the checks below read events[0]. It also shows
    // that the event is out by the time the reporter returns, with no frame stepped.
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].QelvAnalyticsEventType, analytics::QelvAnalyticsEventType::Ad) << c.name;
    EXPECT_EQ(events[0].QelvAnalyticsAdType, c.kind) << c.name;
    EXPECT_EQ(events[0].QelvAnalyticsAdEventType, c.adEvent) << c.name;
    // Ad events use their own kind and event fields; the general event type stays unset, so a
    // listener cannot tell them apart by it.
    EXPECT_EQ(events[0].EventType, analytics::QelvAnalyticsGameEventType::Undefined) << c.name;
    // One string comparison covers names, types, values and order. Order differs between
    // reporters: a failed banner load puts adErrorType before adProvider, a failed banner show
    // after it.
    EXPECT_EQ(Params(0), c.params) << c.name;
  }
}

TEST_F(ReporterTest, AdReporterFailuresStayInTheirTask) {
  // The bus itself lets a listener's exception through to whoever called LogEvent, so it is the
  // reporter that has to catch it.
  analytics::QelvAnalytics::AddOnLogEvent([](analytics::QelvGameEvent) { throw std::runtime_error("provider down"); });
  EXPECT_NO_THROW(QelvAnalyticsAd::RewardVideoCollect("p"));
  // The dispatch did not complete, so the sequence number was not used up.
  EXPECT_EQ(analytics::QelvAnalytics::SequenceIndex(), 0);
  // The exception is not lost: its text reaches the engine log at Exception level, the one trace a
  // failing listener leaves here.
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Exception, "provider down"));
}
