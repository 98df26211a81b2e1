/*
 * Keeps one interstitial and one rewarded video loaded through the SDK, shows them on request and
 * hands the result to the caller. Each placement runs in a circle: LoadAd, Loaded, Show, then
 * ShowComplete or ShowFailed, which call the stored callback and start the next load. The first
 * loads wait for the SDK's initialization to complete. SDK events go through OnMain before they
 * touch the flags, counters and callbacks kept in the members. Banners stay outside this circle:
 * every request loads one, and its loaded event shows it.
 */
#include "network/ads/CustomEngineAds.h"

#include <utility>

#include "engine/Log.h"
#include "network/ads/Advertisements.h"
#include "sdk/ads/StandInEngineAds.h"

namespace network {

namespace {
sdk::StandInEngineAds& Sdk() { return sdk::StandInEngineAds::Current(); }
// The network name given to the callbacks that take an advertiser; Description() returns a
// different string, used for logging.
constexpr const char* kName = "Unity";
// Anything but Accept becomes "false", Unset included, so callers have to filter out Unset first.
const char* Flag(UserConsent c) { return c == UserConsent::Accept ? "true" : "false"; }
}  // namespace

void CustomEngineAds::InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                                    const std::vector<PlatformSettings>& platformSettings) {
  debug = Advertisements::DebugOn();
  std::optional<PlatformSettings> android = AndroidEntry(platformSettings);
  // Without an entry the placement ids stay empty and Initialize is not called, so both
  // availability flags remain false and the show methods return at once.
  if (!android) {
    engine::Log::Error(Description() + ": no Android platform settings; the network stays without ads");
    return;
  }
  engineAdsId = android->appId.id;
  bannerPlacement = android->idBanner.id;
  videoAdPlacement = android->idInterstitial.id;
  rewardedVideoAdPlacement = android->idRewarded.id;
  Debug(" Initialization Started");
  Debug(" App ID: " + engineAdsId);
  Debug(" Banner Placement ID: " + bannerPlacement);
  Debug(" Interstitial Placement ID: " + videoAdPlacement);
  Debug(" Rewarded Video Placement ID: " + rewardedVideoAdPlacement);
  // Consents and the child-directed flags are set before Initialize, so the SDK already holds them
  // when it starts.
  SendConsents(consent, ccpaConsent);
  if (android->directedForChildren) {
    Sdk().SetMetaData("user", "nonbehavioral", "true");
    Sdk().SetMetaData("privacy", "mode", "app");
  }
  sdk::EngineAdsInitListener listener;
  // Loading starts here and not after the Initialize call below, because that call returns before
  // the SDK has reported that it is ready.
  listener.complete = OnMain<>([this] {
    Debug(" initialization complete.");
    LoadAd(videoAdPlacement);
    LoadAd(rewardedVideoAdPlacement);
  });
  listener.failed = OnMain<int, std::string>(
      [this](int error, const std::string& message) { Debug(" initialization failed: " + std::to_string(error) + " " + message); });
  Sdk().Initialize(engineAdsId, false, std::move(listener));
}

void CustomEngineAds::SendConsents(UserConsent consent, UserConsent ccpaConsent) {
  // Each group is decided separately: with consent Accept and ccpaConsent Unset, only "gdpr" is
  // sent, as "true".
  if (consent != UserConsent::Unset) Sdk().SetMetaData("gdpr", "consent", Flag(consent));
  if (ccpaConsent != UserConsent::Unset) Sdk().SetMetaData("privacy", "consent", Flag(ccpaConsent));
}

// Returns a reference so that callers can raise or clear the counter in place. Every placement
// other than the rewarded one counts as the interstitial.
int& CustomEngineAds::Retries(const std::string& placement) {
  return placement == rewardedVideoAdPlacement ? retryNumberRewarded : retryNumberInterstitial;
}

void CustomEngineAds::LoadAd(const std::string& placement) {
  // A kind with no placement id configured is never requested, so its flag never becomes true.
  if (placement.empty()) return;
  // The kind's flag is cleared before the request goes out, so availability reads false until
  // Loaded sets it again.
  const bool rewarded = placement == rewardedVideoAdPlacement;
  (rewarded ? rewardedAvailable : interstitialAvailable) = false;
  Debug((rewarded ? " Loading Rewarded Video Ad: " : " Loading Interstitial Ad: ") + placement);
  sdk::EngineAdsLoadListener listener;
  listener.loaded = OnMain<std::string>([this](const std::string& p) { Loaded(p); });
  listener.failed = OnMain<std::string, int, std::string>(
      [this](const std::string& p, int error, const std::string& message) { LoadFailed(p, error, message); });
  Sdk().Load(placement, std::move(listener));
}

void CustomEngineAds::Loaded(const std::string& placement) {
  if (placement == videoAdPlacement) {
    interstitialAvailable = true;
    Debug(" Interstitial Ad Loaded: " + placement);
  } else if (placement == rewardedVideoAdPlacement) {
    rewardedAvailable = true;
    Debug(" Rewarded Video Ad Loaded: " + placement);
  }
}

void CustomEngineAds::LoadFailed(const std::string& placement, int error, const std::string& message) {
  Debug("Error loading Ad Unit: " + placement + " - " + std::to_string(error) + " - " + message);
  // Counts failures, not attempts. With a maxRetryCount of 10, failures 1 to 9 each schedule
  // another load after reloadInterval, while the tenth schedules none. A successful load leaves
  // the counter alone; only the start of a show sets it back to 0.
  int& retries = Retries(placement);
  ++retries;
  // The placement is captured by value because the reference parameter may be gone when the
  // delayed call runs.
  if (retries <= maxRetryCount - 1) Invoke([this, placement] { LoadAd(placement); }, reloadInterval);
}

// Common end of the four show methods. They check availability and store the callback first, since
// the listener's events look for it in the members.
void CustomEngineAds::Show(const std::string& placement) {
  sdk::EngineAdsShowListener listener;
  listener.start = OnMain<std::string>([this](const std::string& p) {
    Debug(" Ad Shown: " + p);
    Retries(p) = 0;
  });
  listener.click = OnMain<std::string>([this](const std::string& p) { Debug(" Ad Clicked: " + p); });
  listener.failure = OnMain<std::string, int, std::string>(
      [this](const std::string& p, int error, const std::string& message) { ShowFailed(p, error, message); });
  listener.complete = OnMain<std::string, sdk::EngineAdsShowCompletion>(
      [this](const std::string& p, sdk::EngineAdsShowCompletion state) { ShowComplete(p, state); });
  // The ad is spent once shown; the availability comes back with the next load.
  (placement == rewardedVideoAdPlacement ? rewardedAvailable : interstitialAvailable) = false;
  Sdk().Show(placement, std::move(listener));
}

void CustomEngineAds::ShowRewardVideo(RewardedCompleted onCompleted) {
  // The check comes before the callback is stored, so a refused request leaves nothing behind that
  // a later show could call by mistake.
  if (!rewardedAvailable) return;
  OnCompleteMethod = std::move(onCompleted);
  Show(rewardedVideoAdPlacement);
}

void CustomEngineAds::ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) {
  if (!rewardedAvailable) return;
  // The two overloads fill separate slots. The end of a show empties both, and the slot that was
  // not filled is skipped.
  OnCompleteMethodWithAdvertiser = std::move(onCompleted);
  Show(rewardedVideoAdPlacement);
}

void CustomEngineAds::ShowInterstitial(InterstitialClosed onClosed) {
  if (!interstitialAvailable) return;
  OnInterstitialClosed = std::move(onClosed);
  Show(videoAdPlacement);
}

void CustomEngineAds::ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) {
  if (!interstitialAvailable) return;
  OnInterstitialClosedWithAdvertiser = std::move(onClosed);
  Show(videoAdPlacement);
}

void CustomEngineAds::ShowFailed(const std::string& placement, int error, const std::string& message) {
  Debug("Error showing Ad Unit " + placement + ": " + std::to_string(error) + " - " + message);
  // The caller hears of it once: a rewarded video not completed, an interstitial closed.
  if (placement == rewardedVideoAdPlacement) {
    // The exchange empties the slot before the call. A callback that stores a new one therefore
    // does not have it wiped afterwards, and a second end event finds nothing left to call.
    if (auto cb = std::exchange(OnCompleteMethod, {})) cb(false);
    if (auto cb = std::exchange(OnCompleteMethodWithAdvertiser, {})) cb(false, kName);
  } else if (placement == videoAdPlacement) {
    if (auto cb = std::exchange(OnInterstitialClosed, {})) cb();
    if (auto cb = std::exchange(OnInterstitialClosedWithAdvertiser, {})) cb(kName);
  }
  // Loading follows the callbacks, so the flag cleared by Show is still false while they run.
  LoadAd(placement);
}

void CustomEngineAds::ShowComplete(const std::string& placement, sdk::EngineAdsShowCompletion state) {
  const char* stateName = state == sdk::EngineAdsShowCompletion::Completed ? "COMPLETED"
                          : state == sdk::EngineAdsShowCompletion::Skipped ? "SKIPPED"
                                                                            : "UNKNOWN";
  // An interstitial reports closed whatever the state, as its callback carries no result.
  if (placement == videoAdPlacement) {
    Debug(std::string("Interstitial result: ") + stateName);
    if (auto cb = std::exchange(OnInterstitialClosed, {})) cb();
    if (auto cb = std::exchange(OnInterstitialClosedWithAdvertiser, {})) cb(kName);
    LoadAd(videoAdPlacement);
  } else if (placement == rewardedVideoAdPlacement) {
    Debug(std::string("Complete method result: ") + stateName);
    // Only Completed earns the reward; Skipped and any other state report false.
    const bool completed = state == sdk::EngineAdsShowCompletion::Completed;
    if (auto cb = std::exchange(OnCompleteMethod, {})) cb(completed);
    if (auto cb = std::exchange(OnCompleteMethodWithAdvertiser, {})) cb(completed, kName);
    LoadAd(rewardedVideoAdPlacement);
  }
}

void CustomEngineAds::ShowBanner(BannerPosition pos, BannerType type, BannerDisplayed onResult) {
  // Set at the request, before the outcome is known, so a banner that fails to load also counts as
  // used until ResetBannerUsage.
  bannerUsed = true;
  DisplayResult = std::move(onResult);
  // Position and type are kept because the result callback passes them back later, from the
  // listener.
  position = pos;
  bannerType = type;
  Sdk().SetBannerPosition(pos == BannerPosition::BOTTOM ? sdk::EngineAdsBannerPosition::BottomCenter
                                                        : sdk::EngineAdsBannerPosition::TopCenter);
  Debug("Start Loading Placement:" + bannerPlacement);
  sdk::EngineAdsBannerListener listener;
  // A successful load does not answer the caller yet; it asks the SDK to show the banner, and the
  // shown event below reports true.
  listener.loaded = OnMain<>([this] {
    engine::Log::Info("Banner Load Success");
    Debug(" Banner Load Success");
    Sdk().ShowBanner(bannerPlacement);
  });
  listener.loadFailed = OnMain<std::string>([this](const std::string& message) {
    Debug("Banner Load Failed " + message);
    if (auto cb = std::exchange(DisplayResult, {})) cb(false, position, bannerType);
  });
  listener.shown = OnMain<>([this] {
    Debug("Banner Displayed");
    // Emptying the slot makes this a single answer per request: if the SDK signals shown again,
    // nothing is called.
    if (auto cb = std::exchange(DisplayResult, {})) cb(true, position, bannerType);
  });
  listener.hidden = OnMain<>([this] { Debug("Banner Hidden"); });
  Sdk().LoadBanner(bannerPlacement, std::move(listener));
}

void CustomEngineAds::HideBanner() {
  Debug("Hide Banner");
  Sdk().HideBanner(true);
}

void CustomEngineAds::UpdateConsent(UserConsent consent, UserConsent ccpaConsent) {
  // An Unset value sends no metadata for its group, so this call cannot be used to withdraw a
  // consent given earlier; that takes a value other than Accept and Unset.
  SendConsents(consent, ccpaConsent);
  Debug(std::string(" Update consent to ") + UserConsentName(consent));
}

}  // namespace network
