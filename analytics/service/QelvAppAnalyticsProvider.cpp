/*
 * Translates analytics events from the bus into calls on the app-analytics service client.
 * RegisterAtEarliestPhase gives the loader a factory for the provider; Initialize creates and
 * activates the client and then subscribes OnLogEvent, which picks a Fire method by event type.
 * These methods read typed parameters, fill in defaults and report under the service's event
 * names. Client, subscriptions and failure record live in per-run state, not in the provider
 * object, and a failed translation becomes a counted warning instead of an exception on the bus.
 */
#include "analytics/service/QelvAppAnalyticsProvider.h"

#include <any>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "analytics/EventParam.h"
#include "analytics/QelvAnalytics.h"
#include "analytics/service/Int32Text.h"
#include "core/QelvGameSettings.h"
#include "core/QelvLoader.h"
#include "core/QelvLog.h"
#include "engine/RunState.h"

namespace analytics {

namespace {
using sdk::AppAnalyticsParams;

struct ProviderStatics {
  std::shared_ptr<sdk::IAppAnalyticsService> analyticsService;
  std::vector<engine::ListenerToken> subscriptions;
  std::uint64_t dropped = 0;
  std::string lastWarning;
};
ProviderStatics& S() { return engine::RunState<ProviderStatics>(); }

// The engine's editor is a tool this build never runs in.
constexpr bool RunningInEditor() { return false; }

void Info(const std::string& message) { core::QelvLog::Log(QelvAppAnalyticsProvider::kSystem, message); }

// Counts the drop and logs before moving the message into lastWarning; moving first could log an
// emptied text.
void Warn(std::string message) {
  ++S().dropped;
  core::QelvLog::LogWarning(QelvAppAnalyticsProvider::kSystem, message);
  S().lastWarning = std::move(message);
}

// Inside Guarded the exception turns into a warning, so an event that needs the client and finds
// none counts as dropped.
sdk::IAppAnalyticsService& Service() {
  if (!S().analyticsService) throw AppAnalyticsUnavailableError("no app-analytics service client");
  return *S().analyticsService;
}

// A parameter read as the named type: no value when missing or empty; a value stored with any
// other type fails the read, and with it the event.
template <typename U>
std::optional<U> Read(const QelvGameEvent& e, std::string_view key, const char* typeName) {
  // The cast error does not say which parameter was at fault, so it is replaced by one that names
  // the key and the expected type.
  try {
    return e.TryGetParam<std::optional<U>>(std::string(key));
  } catch (const std::bad_any_cast&) {
    throw std::invalid_argument("parameter '" + std::string(key) + "' is not " + typeName);
  }
}
std::optional<std::string> Text(const QelvGameEvent& e, std::string_view key) {
  return Read<std::string>(e, key, "text");
}
std::optional<std::int32_t> Int(const QelvGameEvent& e, std::string_view key) {
  return Read<std::int32_t>(e, key, "a 32-bit integer");
}
std::optional<float> Float(const QelvGameEvent& e, std::string_view key) {
  return Read<float>(e, key, "a 32-bit float");
}
// Number types are not converted into each other: a price stored as a float fails here.
std::optional<double> Double(const QelvGameEvent& e, std::string_view key) {
  return Read<double>(e, key, "a 64-bit float");
}

// There is no default case, so a value outside the enumeration falls out of the switch and gives
// null, which the caller must test for.
const char* LevelEventName(QelvAnalyticsGameEventType type) {
  switch (type) {
    case QelvAnalyticsGameEventType::Undefined: return "Undefined";
    case QelvAnalyticsGameEventType::Start: return "Start";
    case QelvAnalyticsGameEventType::Complete: return "Complete";
    case QelvAnalyticsGameEventType::Fail: return "Fail";
    case QelvAnalyticsGameEventType::Restart: return "Restart";
    case QelvAnalyticsGameEventType::Leave: return "Leave";
  }
  return nullptr;
}

// An enumeration's name, or its number for a value outside it.
std::string ConditionName(QelvAnalyticsGameEventType type) {
  if (const char* name = LevelEventName(type)) return name;
  return std::to_string(static_cast<std::int32_t>(type));
}

std::out_of_range OutOfRange(const char* what, std::int32_t value) {
  return std::out_of_range(std::string("Specified argument was out of the range of valid values. (Parameter '") +
                           what + "', value " + std::to_string(value) + ")");
}

// Runs one translation; its failure is a warning and the event is not sent.
template <typename Body>
void Guarded(const char* prefix, Body body) {
  // A return inside the body leaves only the body. The Fire methods guard themselves within
  // OnLogEvent's guard, so the inner one swallows the failure and it is counted once.
  try {
    body();
  } catch (const std::exception& ex) {
    Warn(prefix + std::string(ex.what()));
  } catch (...) {
    Warn(prefix + std::string("unknown failure"));
  }
}

constexpr const char* kFailedPrefix = "event failed! ";
}  // namespace

void QelvAppAnalyticsProvider::RegisterAtEarliestPhase() {
  Info("register");
  core::QelvLoader::AnalyticsInitializeFuncList().Add(
      []() -> std::shared_ptr<IAnalyticsProvider> { return std::make_shared<QelvAppAnalyticsProvider>(); });
}

sdk::AppAnalyticsConfig QelvAppAnalyticsProvider::ActivationConfig(const std::string& apiKey) const {
  // The key comes from the settings asset through Initialize; the rest are the provider's own
  // members.
  sdk::AppAnalyticsConfig config;
  config.apiKey = apiKey;
  config.sessionTimeoutSeconds = SessionTimeoutSec;
  config.logs = Logs;
  config.statisticsSending = StatisticsSending;
  config.locationTracking = LocationTracking;
  config.firstActivationAsUpdate = _handleFirstActivationAsUpdate;
  return config;
}

void QelvAppAnalyticsProvider::Initialize(bool consent, engine::Component&) {
  // Without consent this call makes no client and adds no listener.
  if (!consent) return;
  core::QelvGameSettings* settings = core::QelvGameSettings::HasInstance() ? core::QelvGameSettings::Instance() : nullptr;
  // A missing asset throws while a switched-off service returns quietly, so a loading problem is
  // not mistaken for a setting.
  if (!settings || !settings->qelvGameSettingsSo)
    throw std::logic_error("QelvAppAnalyticsProvider: the settings asset is not loaded; the service stays off");
  const core::QelvGameSettingsSo& asset = *settings->qelvGameSettingsSo;
  if (RunningInEditor() && !asset.appAnalyticsInEditor) return;
  if (!asset.appAnalyticsEnabled) return;
  const sdk::AppAnalyticsConfig config = ActivationConfig(asset.appAnalyticsApiKey);
  // This build takes the Android branch: the Android client is made once and kept.
  if (!S().analyticsService) S().analyticsService = sdk::AppAnalyticsClients::CreateAndroidClient();
  if (!S().analyticsService)
    throw AppAnalyticsUnavailableError(
        "QelvAppAnalyticsProvider: no app-analytics service client could be made; the service stays off");
  // Activation comes before the subscription, so the listener added here never meets a client that
  // has not been activated; if Activate throws, no listener is added.
  S().analyticsService->Activate(config);
  RegisterEvents();
}

void QelvAppAnalyticsProvider::RegisterEvents() {
  // Each call adds a listener, so two calls without an UnregisterEvents between them would
  // translate each event twice.
  S().subscriptions.push_back(QelvAnalytics::AddOnLogEvent([](QelvGameEvent e) { OnLogEvent(e); }));
}

void QelvAppAnalyticsProvider::UnregisterEvents() {
  if (S().subscriptions.empty()) return;
  // Undoes the latest registration alone. The bus call still needs the token, so it is popped
  // afterwards.
  QelvAnalytics::RemoveOnLogEvent(S().subscriptions.back());
  S().subscriptions.pop_back();
}

bool QelvAppAnalyticsProvider::Subscribed() { return !S().subscriptions.empty(); }

std::shared_ptr<sdk::IAppAnalyticsService> QelvAppAnalyticsProvider::AnalyticsService() { return S().analyticsService; }
std::uint64_t QelvAppAnalyticsProvider::DroppedEvents() { return S().dropped; }
std::string QelvAppAnalyticsProvider::LastWarning() { return S().lastWarning; }

void QelvAppAnalyticsProvider::OnLogEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    using C = QelvAnalyticsEventType;
    switch (e.QelvAnalyticsEventType) {
      // These types end here without a warning and do not raise the dropped count; debug messages
      // are among them.
      case C::Undefined:
      case C::Debug:
      case C::ML:
      case C::ABTest:
      case C::Heartbeat:
      case C::Funnel: return;
      case C::Application: {
        // Fetched before the kind is looked at, so an application event of any kind needs a
        // client. Kinds other than resumed, started and paused still flush the buffer.
        sdk::IAppAnalyticsService& service = Service();
        using A = QelvAnalyticsApplicationEventType;
        const A kind = e.QelvAnalyticsApplicationEventType;
        if (kind == A::Resumed || kind == A::Started) service.ResumeSession();
        else if (kind == A::Paused) service.PauseSession();
        service.SendEventsBuffer();
        return;
      }
      case C::Ad: FireAdEvent(e); return;
      case C::Level: FireProgressionEvent(e); return;
      case C::IAP: FireInAppEvent(e); return;
      case C::Error: {
        // Read first, so a message of the wrong type stops the report; a missing one is passed on
        // as no value.
        const std::optional<std::string> message = Text(e, EventParam::Message);
        Service().ReportError(ConditionName(e.EventType), message);
        return;
      }
      case C::Custom: FireCustomEvent(e); return;
      case C::Skin: FireSkinUnlockEvent(e); return;
      case C::Tutorial: FireTutorialEvent(e); return;
      // Session leaves the switch and is treated like a number outside the enumeration: a warning
      // and a counted drop.
      case C::Session: break;
    }
    throw OutOfRange("QelvAnalyticsEventType", static_cast<std::int32_t>(e.QelvAnalyticsEventType));
  });
}

// Parameters are read before the kind is looked at, so a wrong type or a level text that is no
// number drops even an event that would just flush. UserScore is read for that type check alone
// and is not sent.
void QelvAppAnalyticsProvider::FireProgressionEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    Info("FireProgressionEvent");
    (void)Int(e, EventParam::UserScore);
    const std::optional<std::string> missionName = Text(e, EventParam::MissionName);
    const std::optional<std::string> missionId = Text(e, EventParam::MissionID);
    // A missing MissionID becomes level 1 through the text "1"; "12" gives 12, while "abc" makes
    // ParseInt32 throw and drops the event.
    AppAnalyticsParams params = {
        {"level_number", ParseInt32(missionId.value_or("1"))},
        {"level_name", missionName.value_or("")},
        {"level_count", Int(e, EventParam::LevelCount).value_or(1)},
        {"level_attempt", Int(e, EventParam::MissionAttempt).value_or(1)},
        {"level_loop", Int(e, EventParam::LevelLoop).value_or(1)},
        {"level_random", std::int32_t{0}},
    };
    using K = QelvAnalyticsGameEventType;
    const K kind = e.EventType;
    // An undefined kind reports nothing and just asks for the buffer to be sent.
    if (kind == K::Undefined) {
      Service().SendEventsBuffer();
      return;
    }
    if (kind == K::Start) {
      sdk::IAppAnalyticsService& service = Service();
      service.ReportEvent("level_start", params);
      service.SendEventsBuffer();
      return;
    }
    // Refused before the choice of result below, whose last branch would otherwise label an
    // unknown kind "leave".
    if (kind != K::Complete && kind != K::Fail && kind != K::Restart && kind != K::Leave)
      throw OutOfRange("EventType", static_cast<std::int32_t>(kind));
    // result, time (not for a restart), progress, continue.
    const char* result = kind == K::Complete ? "win" : kind == K::Fail ? "lose" : kind == K::Restart ? "restart" : "leave";
    // A fail with TimeValue 42 and no MissionProgress adds result "lose", time 42, progress 0 and
    // continue 0. A complete without MissionProgress gets progress 100, and a restart gets
    // continue 1.
    params.push_back({"result", std::string(result)});
    if (kind != K::Restart) params.push_back({"time", Int(e, EventParam::TimeValue).value_or(0)});
    params.push_back({"progress", Int(e, EventParam::MissionProgress).value_or(kind == K::Complete ? 100 : 0)});
    params.push_back({"continue", std::int32_t{kind == K::Restart ? 1 : 0}});
    sdk::IAppAnalyticsService& service = Service();
    service.ReportEvent("level_finish", params);
    service.SendEventsBuffer();
  });
}

void QelvAppAnalyticsProvider::FireAdEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    Info("FireAdEvent");
    using A = QelvAnalyticsAdEventType;
    // The result stays empty for kinds that set none, such as Loaded and LoadFail, and is still
    // sent as an empty text.
    std::string name, result;
    switch (e.QelvAnalyticsAdEventType) {
      case A::TryShow:
        name = "video_ads_available";
        result = Text(e, EventParam::ADAvailable).value_or("unknown");
        break;
      case A::Clicked:
        name = "video_ads_watch";
        result = "clicked";
        break;
      case A::Show:
        name = "video_ads_started";
        result = "start";
        break;
      // Shares its event name with Show, so the result alone tells start from fail. Clicked and
      // Hide share "video_ads_watch" in the same way.
      case A::ShowFail:
        name = "video_ads_started";
        result = "fail";
        break;
      case A::RewardRecieved: name = "video_ads_reward_received"; break;
      case A::Loaded: name = "video_ads_loaded"; break;
      case A::LoadFail: name = "video_ads_loaded_failed"; break;
      case A::Hide:
        name = "video_ads_watch";
        result = "watched";
        break;
      // Kinds without a case are reported under this name, not refused as in level events.
      default: name = "video_ads_undefined"; break;
    }
    std::string adType;
    switch (e.QelvAnalyticsAdType) {
      case QelvAnalyticsAdKind::Undefined: adType = "undefined"; break;
      case QelvAnalyticsAdKind::Video: adType = "video"; break;
      case QelvAnalyticsAdKind::RewardedVideo: adType = "rewarded"; break;
      case QelvAnalyticsAdKind::Playable: adType = "playable"; break;
      case QelvAnalyticsAdKind::Interstitial: adType = "interstitial"; break;
      case QelvAnalyticsAdKind::OfferWall: adType = "offer_wall"; break;
      case QelvAnalyticsAdKind::Banner: adType = "banner"; break;
      default: adType = "unknown"; break;
    }
    // ADProvider, read next, is not sent, but a value that is no text still fails the event.
    const std::optional<std::string> placement = Text(e, EventParam::ADPlacement);
    (void)Text(e, EventParam::ADProvider);
    // Here level_count takes MissionAttempt, where level events take LevelCount. The level text is
    // parsed strictly, so an ad event whose MissionID is no number is dropped.
    AppAnalyticsParams params = {
        {"ad_type", adType},
        {"placement", placement.value_or("unknown")},
        {"result", result},
        {"connection", std::int32_t{1}},
        {"level_number", ParseInt32(Text(e, EventParam::MissionID).value_or("1"))},
        {"level_name", Text(e, EventParam::MissionName).value_or("")},
        {"level_count", Int(e, EventParam::MissionAttempt).value_or(1)},
        {"level_random", std::int32_t{0}},
    };
    Service().ReportEvent(name, params);
  });
}

void QelvAppAnalyticsProvider::FireInAppEvent(const QelvGameEvent& e) {
  Guarded("", [&] {
    Info("FireInAppEvent");
    // These keys are literals, not EventParam constants, so the sender must spell them exactly
    // like this.
    const std::optional<std::string> productId = Text(e, "productId");
    const std::optional<std::string> currencyCode = Text(e, "currencyCode");
    const std::optional<std::string> transactionId = Text(e, "transactionId");
    const std::optional<double> unitPrice = Double(e, "unitPrice");
    // A purchase event without these keys is still reported, with empty texts and the price 0.0.
    AppAnalyticsParams params = {
        {"inapp_id", productId.value_or("")},
        {"currency", currencyCode.value_or("")},
        {"price", unitPrice.value_or(0.0)},
        {"inapp_type", transactionId.value_or("")},
    };
    Service().ReportEvent("payment_succeed", params);
  });
}

void QelvAppAnalyticsProvider::FireCustomEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    Info("FireCustomEvent");
    // A missing parameter gets a default, but one stored with another type drops the event;
    // MessageValue has to be a float, not a double.
    const std::optional<std::string> missionName = Text(e, EventParam::MissionName);
    const std::optional<std::string> missionType = Text(e, EventParam::MissionType);
    const std::optional<std::string> isTutorial = Text(e, EventParam::IsTutorial);
    const std::optional<std::string> message = Text(e, EventParam::Message);
    const std::optional<std::int32_t> missionAttempt = Int(e, EventParam::MissionAttempt);
    const std::optional<float> messageValue = Float(e, EventParam::MessageValue);
    // A non-empty IsTutorial text selects "tutorial"; a missing or empty one gives "classic".
    // Difficulty, loop and random are fixed values.
    AppAnalyticsParams params = {
        {"level_name", missionName.value_or("")},
        {"level_count", missionAttempt.value_or(1)},
        {"level_diff", std::string("easy")},
        {"level_loop", std::int32_t{1}},
        {"level_random", std::int32_t{0}},
        {"level_type", missionType.value_or("normal")},
        {"game_mode", std::string(isTutorial && !isTutorial->empty() ? "tutorial" : "classic")},
        {"value", messageValue.value_or(0.0f)},
    };
    // A level that is no number (the level time's formatted name) is left out, not sent as 0.
    if (auto level = TryParseInt32(Text(e, EventParam::MissionID).value_or("1")))
      params.push_back({"level_number", *level});
    // The message serves as the event name, with "custom" when there is none.
    Service().ReportEvent(message.value_or("custom"), params);
  });
}

void QelvAppAnalyticsProvider::FireSkinUnlockEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    Info("FireSkinUnlockEvent");
    const std::optional<std::string> missionName = Text(e, EventParam::MissionName);
    const std::optional<std::string> missionType = Text(e, EventParam::MissionType);
    const std::optional<std::string> missionId = Text(e, EventParam::MissionID);
    const std::optional<std::int32_t> missionAttempt = Int(e, EventParam::MissionAttempt);
    const std::optional<std::string> skinType = Text(e, EventParam::SkinType);
    const std::optional<std::string> skinName = Text(e, EventParam::SkinName);
    const std::optional<std::string> skinRarity = Text(e, EventParam::SkinRarity);
    const std::optional<std::string> unlockType = Text(e, EventParam::UnlockType);
    // Unlike in custom events, a level that is no number drops the whole event: ParseInt32 throws
    // where TryParseInt32 lets the key be left out. A missing level counts as 1.
    AppAnalyticsParams params = {
        {"level_number", ParseInt32(missionId.value_or("1"))},
        {"level_name", missionName.value_or("")},
        {"level_count", missionAttempt.value_or(1)},
        {"level_type", missionType.value_or("normal")},
        {"skin_type", skinType.value_or("")},
        {"skin_name", skinName.value_or("")},
        {"skin_rarity", skinRarity.value_or("default")},
        {"unlock_type", unlockType.value_or("")},
    };
    Service().ReportEvent("skin_unlock", params);
  });
}

void QelvAppAnalyticsProvider::FireTutorialEvent(const QelvGameEvent& e) {
  Guarded(kFailedPrefix, [&] {
    Info("FireTutorialEvent");
    // A missing step name is sent as this fixed text, so the step is still reported.
    AppAnalyticsParams params = {{"step_name", Text(e, EventParam::LevelStepName).value_or("01_stepName")}};
    sdk::IAppAnalyticsService& service = Service();
    service.ReportEvent("tutorial", params);
    service.SendEventsBuffer();
  });
}

}  // namespace analytics
