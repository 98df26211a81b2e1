/*
 * Translates the stages of an ad's life into Ad events. The public methods choose an ad kind, an
 * event type and a set of parameters; the paths all meet in Report, which passes a builder to
 * DispatchFireAndForget. Interstitials and rewarded videos share the ReportShow, ReportShowFail,
 * ReportLoad and ReportLoadFail helpers, so a change to one of these alters the events of both
 * formats. Banners and the collected reward add their parameters directly. No state is kept
 * between calls, so nothing here checks that a show follows a load.
 */
#include "analytics/reporters/QelvAnalyticsAd.h"

#include "analytics/EventParam.h"
#include "analytics/reporters/FireAndForget.h"

namespace analytics {

namespace {
using Kind = QelvAnalyticsAdKind;
using AdEvent = QelvAnalyticsAdEventType;

// The text that goes under "adAvailable"; the bool itself is not sent.
const char* Available(bool available) { return available ? "success" : "not_available"; }
// A closed ad yields a single event: Clicked replaces Hide, so a count of closed ads has to add up
// both types.
AdEvent ClickedOrHide(bool clicked) { return clicked ? AdEvent::Clicked : AdEvent::Hide; }

// Builds the ad event from the parameters that fill receives, in the order it adds them.
template <typename Fill>
void Report(Kind kind, AdEvent adEvent, Fill fill) {
  // fill is moved into the builder, which must not depend on this call's parameters. The builder
  // becomes a std::function, so fill has to be copyable, and the lambda is not mutable, so fill
  // must be callable as const.
  DispatchFireAndForget([kind, adEvent, fill = std::move(fill)] {
    QelvGameEvent e = NewEvent(QelvAnalyticsEventType::Ad);
    e.QelvAnalyticsAdType = kind;
    e.QelvAnalyticsAdEventType = adEvent;
    fill(*e.EventParams);
    return e;
  });
}

// "placement", "missionID", "adProvider", "adAvailable" and "missionName", the common shape.
void ReportShow(Kind kind, AdEvent adEvent, const std::string& placement, const std::string& adProvider,
                bool available, std::any level, const std::string& missionName) {
  // The [=] capture copies the strings behind the reference parameters, so the builder stands on
  // its own. level is copied too, and an empty std::any still produces a "missionID" entry, only
  // without a value in it.
  Report(kind, adEvent, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::MissionID, level);
    p.emplace(EventParam::ADProvider, adProvider);
    // Wrapped in std::string so that the entry holds a string like its neighbours; the bare const
    // char* would be stored as a pointer, and a std::any_cast to std::string would then fail.
    p.emplace(EventParam::ADAvailable, std::string(Available(available)));
    p.emplace(EventParam::MissionName, missionName);
  });
}

// Sends what ReportShow sends plus the reason, which is stored as the enum value and not as text.
// The event type is fixed to ShowFail, so callers choose only the ad kind.
void ReportShowFail(Kind kind, const std::string& placement, const std::string& adProvider, bool available,
                    std::any level, QelvAnalyticsAdErrorType reason, const std::string& missionName) {
  Report(kind, AdEvent::ShowFail, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::MissionID, level);
    p.emplace(EventParam::ADProvider, adProvider);
    p.emplace(EventParam::ADAvailable, std::string(Available(available)));
    p.emplace(EventParam::ADErrorType, reason);
    p.emplace(EventParam::MissionName, missionName);
  });
}

// Leaves out availability and mission name, which the show helpers add. The network goes under
// ADProvider, the same key that the show events use, so loads and shows can be compared by
// provider.
void ReportLoad(Kind kind, const std::string& placement, const std::string& network, std::any level) {
  Report(kind, AdEvent::Loaded, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::MissionID, level);
    p.emplace(EventParam::ADProvider, network);
  });
}

void ReportLoadFail(Kind kind, const std::string& network, QelvAnalyticsAdErrorType reason, std::any level) {
  Report(kind, AdEvent::LoadFail, [=](EventParams& p) {
    // A failed load is reported without a placement argument, so this fixed text keeps the
    // ADPlacement key present, as it is on the other ad events.
    p.emplace(EventParam::ADPlacement, std::string("no_placement"));
    p.emplace(EventParam::MissionID, level);
    p.emplace(EventParam::ADProvider, network);
    p.emplace(EventParam::ADErrorType, reason);
  });
}
}  // namespace

// Banner events have no "missionID" key at all, whereas an interstitial without a level carries
// the key with an empty value. Switching to ReportLoad would add that empty entry.
void QelvAnalyticsAd::BannerLoad(const std::string& placement, const std::string& network) {
  Report(Kind::Banner, AdEvent::Loaded, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::ADProvider, network);
  });
}

// Adds the same entries as ReportLoadFail except "missionID", again with the fixed text in place
// of a placement.
void QelvAnalyticsAd::BannerLoadFail(const std::string& network, ErrorType reason) {
  Report(Kind::Banner, AdEvent::LoadFail, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, std::string("no_placement"));
    p.emplace(EventParam::ADErrorType, reason);
    p.emplace(EventParam::ADProvider, network);
  });
}

void QelvAnalyticsAd::BannerShow(const std::string& placement, const std::string& network) {
  Report(Kind::Banner, AdEvent::Show, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::ADProvider, network);
  });
}

void QelvAnalyticsAd::BannerShowFail(const std::string& placement, const std::string& network, ErrorType reason) {
  Report(Kind::Banner, AdEvent::ShowFail, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::ADProvider, network);
    p.emplace(EventParam::ADErrorType, reason);
  });
}

// The outcome shows in the event type alone: for a placement "top", clicked true sends Clicked and
// false sends Hide, both with the placement as the single parameter.
void QelvAnalyticsAd::BannerHide(const std::string& placement, bool clicked) {
  Report(Kind::Banner, ClickedOrHide(clicked), [=](EventParams& p) { p.emplace(EventParam::ADPlacement, placement); });
}

void QelvAnalyticsAd::InterstitialLoad(const std::string& placement, const std::string& network, std::any level) {
  ReportLoad(Kind::Interstitial, placement, network, std::move(level));
}

void QelvAnalyticsAd::InterstitialLoadFail(const std::string& network, ErrorType reason, std::any level) {
  ReportLoadFail(Kind::Interstitial, network, reason, std::move(level));
}

void QelvAnalyticsAd::InterstitialShow(const std::string& placement, const std::string& adProvider, bool available,
                                       std::any level, const std::string& missionName) {
  ReportShow(Kind::Interstitial, AdEvent::Show, placement, adProvider, available, std::move(level), missionName);
}

void QelvAnalyticsAd::InterstitialShowFail(const std::string& placement, const std::string& adProvider,
                                           bool available, std::any level, ErrorType reason,
                                           const std::string& missionName) {
  ReportShowFail(Kind::Interstitial, placement, adProvider, available, std::move(level), reason, missionName);
}

// Uses the Show event type, so for equal arguments this event equals the one from
// InterstitialShow. A caller that makes both calls sends two Show events.
void QelvAnalyticsAd::InterstitialStart(const std::string& placement, const std::string& adProvider, bool available,
                                        std::any level, const std::string& missionName) {
  ReportShow(Kind::Interstitial, AdEvent::Show, placement, adProvider, available, std::move(level), missionName);
}

// clicked selects the event type and is not among the parameters; otherwise the entries are those
// of the show event, so an end can be matched with its show by placement and level.
void QelvAnalyticsAd::InterstitialEnd(const std::string& placement, const std::string& adProvider, bool available,
                                      std::any level, const std::string& missionName, bool clicked) {
  ReportShow(Kind::Interstitial, ClickedOrHide(clicked), placement, adProvider, available, std::move(level),
             missionName);
}

void QelvAnalyticsAd::InterstitialTryShow(const std::string& placement, const std::string& adProvider,
                                          bool available, std::any level, const std::string& missionName) {
  ReportShow(Kind::Interstitial, AdEvent::TryShow, placement, adProvider, available, std::move(level), missionName);
}

void QelvAnalyticsAd::RewardVideoTryShow(const std::string& placement, const std::string& adProvider, bool available,
                                         std::any level, const std::string& missionName) {
  ReportShow(Kind::RewardedVideo, AdEvent::TryShow, placement, adProvider, available, std::move(level), missionName);
}

void QelvAnalyticsAd::RewardVideoLoad(const std::string& placement, const std::string& network, std::any level) {
  ReportLoad(Kind::RewardedVideo, placement, network, std::move(level));
}

// level comes before reason here, while InterstitialLoadFail and the helper take reason first, so
// the two change places in the call.
void QelvAnalyticsAd::RewardVideoLoadFail(const std::string& network, std::any level, ErrorType reason) {
  ReportLoadFail(Kind::RewardedVideo, network, reason, std::move(level));
}

void QelvAnalyticsAd::RewardVideoShow(const std::string& placement, const std::string& adProvider, bool available,
                                      std::any level, const std::string& missionName) {
  ReportShow(Kind::RewardedVideo, AdEvent::Show, placement, adProvider, available, std::move(level), missionName);
}

void QelvAnalyticsAd::RewardVideoShowFail(const std::string& placement, const std::string& adProvider,
                                          bool available, std::any level, ErrorType reason,
                                          const std::string& missionName) {
  ReportShowFail(Kind::RewardedVideo, placement, adProvider, available, std::move(level), reason, missionName);
}

// Sent with the Show type, just as InterstitialStart does for its own ad kind.
void QelvAnalyticsAd::RewardVideoStart(const std::string& placement, const std::string& adProvider, bool available,
                                       std::any level, const std::string& missionName) {
  ReportShow(Kind::RewardedVideo, AdEvent::Show, placement, adProvider, available, std::move(level), missionName);
}

void QelvAnalyticsAd::RewardVideoEnd(const std::string& placement, const std::string& adProvider, bool available,
                                     std::any level, const std::string& missionName, bool clicked) {
  ReportShow(Kind::RewardedVideo, ClickedOrHide(clicked), placement, adProvider, available, std::move(level),
             missionName);
}

void QelvAnalyticsAd::RewardVideoCollect(const std::string& placement, const std::string& adProvider, bool available,
                                         std::any level) {
  // Adds its own entries because ReportShow would also add MissionName, which this event does not
  // carry.
  Report(Kind::RewardedVideo, AdEvent::RewardRecieved, [=](EventParams& p) {
    p.emplace(EventParam::ADPlacement, placement);
    p.emplace(EventParam::MissionID, level);
    p.emplace(EventParam::ADProvider, adProvider);
    p.emplace(EventParam::ADAvailable, std::string(Available(available)));
  });
}

}  // namespace analytics
