// The enumerations that qualify an analytics event. All are 32-bit with fixed values; a reporter
// sets the ones that concern its event and leaves the others Undefined. The reporter classes name
// their own as nested aliases (QelvAnalyticsApplication::EventType, ...).
#pragma once
#include <cstdint>

namespace analytics {

enum class QelvAnalyticsEventType : std::int32_t {
  Undefined = 0, Application = 1, Session = 2, Ad = 3, Level = 4, IAP = 5, Debug = 6, ML = 7,
  ABTest = 8, Heartbeat = 9, Funnel = 10, Error = 11, Custom = 12, Skin = 13, Tutorial = 14,
};

// QelvAnalyticsApplication::EventType
enum class QelvAnalyticsApplicationEventType : std::int32_t {
  Undefined = 0, Installed = 1, Started = 2, Ended = 3, Paused = 4, Resumed = 5,
};

// QelvAnalyticsGame::EventType: level events.
enum class QelvAnalyticsGameEventType : std::int32_t {
  Undefined = 0, Start = 1, Complete = 2, Fail = 3, Restart = 4, Leave = 5,
};

enum class QelvAnalyticsIAPEventType : std::int32_t { Undefined = 0, Purchase = 1, Trade = 2, Sell = 3, Return = 4 };

enum class QelvAnalyticsIAPEventStore : std::int32_t { Undefined = 0, GooglePlay = 1, AppleAppStore = 2, Other = 3 };

// QelvAnalyticsAd::EventType: the kind of ad.
enum class QelvAnalyticsAdKind : std::int32_t {
  Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6,
};

// QelvAnalyticsAd::QelvAnalyticsAdEventType: what happened to the ad.
enum class QelvAnalyticsAdEventType : std::int32_t {
  Undefined = 0, TryShow = 1, Clicked = 2, Show = 3, ShowFail = 4, RewardRecieved = 5, Loaded = 6, LoadFail = 7, Hide = 8,
};

enum class QelvAnalyticsAdErrorType : std::int32_t {
  Undefined = 0, Unknown = 1, Offline = 2, NoFill = 3, InternalError = 4, InvalidRequest = 5, UnableToPrecache = 6,
};

const char* EventTypeName(QelvAnalyticsEventType type);

}  // namespace analytics
