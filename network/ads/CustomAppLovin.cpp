/*
 * Connects the AppLovin SDK to the mediation layer. InitializeAds stores ids and consents and
 * starts the SDK; once it reports back, InitComplete passes on the consents, sets the event
 * handlers and starts the first loads. Each handler goes through OnMain, so state changes happen
 * on the main thread in a later frame than the SDK call that led to them. A show call stores the
 * caller's callback, a later event empties that slot and calls it, and the next interstitial or
 * rewarded ad is then loaded. Loads share a capped retry scheme that OnFocus can reopen.
 */
#include "network/ads/CustomAppLovin.h"

#include <utility>

#include "engine/Log.h"
#include "network/ads/Advertisements.h"
#include "network/ads/ECPMManager.h"
#include "sdk/ads/StandInAppLovin.h"

namespace network {

namespace {
// Asks for the current SDK object at each use instead of keeping a reference that could outlive
// it.
sdk::StandInAppLovin& Sdk() { return sdk::StandInAppLovin::Current(); }
constexpr const char* kName = "AppLovin";
std::string ErrorText(const sdk::AppLovinError& e) { return std::to_string(e.code) + " " + e.message; }
}  // namespace

void CustomAppLovin::InitializeAds(UserConsent userConsent, UserConsent ccpa,
                                   const std::vector<PlatformSettings>& platformSettings) {
  consent = userConsent;
  ccpaConsent = ccpa;
  debug = Advertisements::DebugOn();
  // A repeated call refreshes the consents and the debug flag but does not start the SDK again.
  if (initialized) return;
  if (debug) Sdk().SetVerboseLogging(true);
  std::optional<PlatformSettings> android = AndroidEntry(platformSettings);
  // Returns with initialized still false, so the availability checks report no ads and the
  // mediation passes this network over.
  if (!android) {
    engine::Log::Error(Description() + ": no Android platform settings; the network stays without ads");
    return;
  }
  directedForChildren = android->directedForChildren;
  bannerId = android->idBanner.id;
  interstitialId = android->idInterstitial.id;
  rewardedVideoId = android->idRewarded.id;
  // Set before InitializeSdk so that the event finds its handler even if the SDK answers at once.
  Sdk().events.initialized = OnMain<>([this] { InitComplete(); });
  Sdk().SetSdkKey(android->appId.id);
  Sdk().InitializeSdk();
  Debug(" Start Initialization");
  // Means that the start was requested, not that the SDK has finished. InitComplete runs in a
  // later frame, so it finds this already set.
  initialized = true;
}

// Runs when the SDK reports that it is ready. An ad type without an id gets neither handlers nor a
// first load.
void CustomAppLovin::InitComplete() {
  Debug(" Init Complete");
  // Only Deny counts as a refusal: Unset gives user consent true and do-not-sell false, the same
  // as Accept.
  Sdk().SetHasUserConsent(consent != UserConsent::Deny);
  if (directedForChildren) Sdk().SetIsAgeRestrictedUser(true);
  Sdk().SetDoNotSell(ccpaConsent == UserConsent::Deny);
  using sdk::AppLovinAdInfo;
  using sdk::AppLovinError;
  sdk::StandInAppLovin::Events& ev = Sdk().events;
  if (!bannerId.empty()) {
    ev.bannerLoaded = OnMain<std::string>([this](const std::string&) {
      Debug(" banner ad loaded");
      Debug(" banner ad shown");
      // The slot is emptied before the call, for two reasons: a further load event for the same
      // banner finds nothing to report twice, and a callback that asks for a new banner can fill
      // the slot without having it wiped afterwards.
      if (auto cb = std::exchange(DisplayResult, {})) cb(true, currentPosition, bannerType);
    });
    ev.bannerLoadFailed = OnMain<std::string, AppLovinError>([this](const std::string&, const AppLovinError& e) {
      Debug(" banner ad failed to load " + ErrorText(e));
      // Reaches BannerDisplayedResult in the mediation layer, which may go on to another network
      // from inside this call.
      if (auto cb = std::exchange(DisplayResult, {})) cb(false, currentPosition, bannerType);
    });
    ev.bannerClicked = OnMain<std::string>([this](const std::string&) { Debug(" banner ad clicked"); });
    ev.bannerRevenuePaid = OnMain<std::string, AppLovinAdInfo>(
        [this](const std::string&, const AppLovinAdInfo&) { Debug(" banner ad revenue paid"); });
  }
  if (!interstitialId.empty()) {
    ev.interstitialLoaded = OnMain<std::string>([this](const std::string&) {
      Debug(" interstitial ad was loaded");
      // A success restores the full number of attempts for the next ad.
      retryNumberInterstitial = 0;
    });
    ev.interstitialLoadFailed = OnMain<std::string, AppLovinError>([this](const std::string&, const AppLovinError& e) {
      Debug(" interstitial ad failed to load " + ErrorText(e));
      Debug(" reloading " + std::to_string(retryNumberInterstitial) + " in " +
            std::to_string(static_cast<int>(reloadInterval)) + " sec");
      // The retry is always scheduled; LoadInterstitial decides whether attempts are left. The
      // first load and nine retries make ten attempts, and the call scheduled after the tenth
      // failure returns without loading.
      Invoke([this] { LoadInterstitial(); }, reloadInterval);
    });
    ev.interstitialDisplayFailed = OnMain<std::string, AppLovinError>([this](const std::string&, const AppLovinError& e) {
      Debug(" interstitial ad failed to display " + ErrorText(e));
      // The caller is told the ad is over, so its flow goes on.
      InterstitialClosedNow();
    });
    ev.interstitialHidden = OnMain<std::string>([this](const std::string&) {
      Debug(" interstitial ad was closed");
      InterstitialClosedNow();
    });
    ev.interstitialRevenuePaid = OnMain<std::string, AppLovinAdInfo>([this](const std::string&, const AppLovinAdInfo& info) {
      Debug(" revenue " + std::to_string(info.revenue) + " countryCode " + Sdk().GetCountryCode() + " networkName " +
            info.networkName + " adUnitIdentifier " + info.adUnitIdentifier + " placement " + info.placement);
    });
    LoadInterstitial();
  }
  if (!rewardedVideoId.empty()) {
    ev.rewardedLoaded = OnMain<std::string>([this](const std::string&) {
      Debug(" rewarded video was successfully loaded");
      retryNumberRewarded = 0;
    });
    ev.rewardedLoadFailed = OnMain<std::string, AppLovinError>([this](const std::string&, const AppLovinError& e) {
      Debug(" rewarded video failed to load " + ErrorText(e));
      Debug(" reloading " + std::to_string(retryNumberRewarded) + " in " +
            std::to_string(static_cast<int>(reloadInterval)) + " sec");
      Invoke([this] { LoadRewardedVideo(); }, reloadInterval);
    });
    ev.rewardedDisplayFailed = OnMain<std::string, AppLovinError>([this](const std::string&, const AppLovinError& e) {
      Debug(" rewarded video failed to display " + ErrorText(e));
      // Reported as a view not completed, so the caller hears of it once.
      rewardedVideoCompleted = false;
      RewardedClosedNow();
    });
    ev.rewardedDisplayed = OnMain<std::string>([this](const std::string&) { Debug(" rewarded video displayed"); });
    ev.rewardedClicked = OnMain<std::string>([this](const std::string&) { Debug(" rewarded video clicked"); });
    ev.rewardedHidden = OnMain<std::string>([this](const std::string&) {
      Debug(" rewarded video was closed");
      RewardedClosedNow();
    });
    ev.rewardReceived = OnMain<std::string>([this](const std::string&) {
      Debug(" rewarded video was completed");
      // Only notes the reward. The caller is told when the ad is hidden, so the flag has to be set
      // by then to count.
      rewardedVideoCompleted = true;
    });
    ev.rewardedRevenuePaid = OnMain<std::string, AppLovinAdInfo>([this](const std::string&, const AppLovinAdInfo& info) {
      RewardedRevenue(info.revenue);
    });
    LoadRewardedVideo();
  }
}

// Counts the attempt before asking the SDK, so the number includes the one in progress. With
// maxRetryCount at 10, a counter of 9 still allows a load and 10 stops it until a success or
// OnFocus lowers it.
void CustomAppLovin::LoadInterstitial() {
  if (retryNumberInterstitial > maxRetryCount - 1) return;
  Debug(" Load Interstitial");
  ++retryNumberInterstitial;
  Sdk().LoadInterstitial(interstitialId);
}

void CustomAppLovin::LoadRewardedVideo() {
  if (retryNumberRewarded > maxRetryCount - 1) return;
  Debug(" Load Rewarded Video");
  ++retryNumberRewarded;
  Sdk().LoadRewardedAd(rewardedVideoId);
}

// When the app regains focus, an ad type that has used up its attempts gets one more. The counter
// goes from 10 to 9 and LoadInterstitial or LoadRewardedVideo raises it to 10 again, so another
// failure waits for the next focus. A counter below the limit is left alone, as its own retry
// cycle is still running.
void CustomAppLovin::OnFocus(bool focused) {
  if (!focused || !initialized) return;
  if (!interstitialId.empty() && !IsInterstitialAvailable() && retryNumberInterstitial == maxRetryCount) {
    retryNumberInterstitial = maxRetryCount - 1;
    LoadInterstitial();
  }
  if (!rewardedVideoId.empty() && !IsRewardVideoAvailable() && retryNumberRewarded == maxRetryCount) {
    retryNumberRewarded = maxRetryCount - 1;
    LoadRewardedVideo();
  }
  Debug(" attempt limit " + std::to_string(maxRetryCount) + " interstitial attempts " +
        std::to_string(retryNumberInterstitial));
}

// Testing initialized first keeps the SDK from being asked before it has been given its key.
bool CustomAppLovin::IsRewardVideoAvailable() { return initialized && Sdk().IsRewardedAdReady(rewardedVideoId); }

bool CustomAppLovin::IsInterstitialAvailable() { return initialized && Sdk().IsInterstitialReady(interstitialId); }

void CustomAppLovin::ShowRewardVideo(RewardedCompleted onCompleted) {
  if (!IsRewardVideoAvailable()) return;
  OnCompleteMethod = std::move(onCompleted);
  // Clears the result of the previous video, which would otherwise count as a completed view for
  // this one.
  rewardedVideoCompleted = false;
  Sdk().ShowRewardedAd(rewardedVideoId);
}

void CustomAppLovin::ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) {
  if (!IsRewardVideoAvailable()) return;
  OnCompleteMethodWithAdvertiser = std::move(onCompleted);
  rewardedVideoCompleted = false;
  Sdk().ShowRewardedAd(rewardedVideoId);
}

void CustomAppLovin::ShowInterstitial(InterstitialClosed onClosed) {
  if (!IsInterstitialAvailable()) return;
  OnInterstitialClosed = std::move(onClosed);
  Sdk().ShowInterstitial(interstitialId);
}

void CustomAppLovin::ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) {
  if (!IsInterstitialAvailable()) return;
  OnInterstitialClosedWithAdvertiser = std::move(onClosed);
  Sdk().ShowInterstitial(interstitialId);
}

// Serves both a normal close and a failed display. Each show overload fills its own slot, so
// normally one of the two callbacks runs. The next ad is requested after the caller has been told.
void CustomAppLovin::InterstitialClosedNow() {
  if (auto cb = std::exchange(OnInterstitialClosed, {})) cb();
  if (auto cb = std::exchange(OnInterstitialClosedWithAdvertiser, {})) cb(kName);
  LoadInterstitial();
}

void CustomAppLovin::RewardedClosedNow() {
  // Copied first, because a callback may start another video and so reset the member before the
  // second slot is served.
  const bool completed = rewardedVideoCompleted;
  if (auto cb = std::exchange(OnCompleteMethod, {})) cb(completed);
  if (auto cb = std::exchange(OnCompleteMethodWithAdvertiser, {})) cb(completed, kName);
  LoadRewardedVideo();
}

// Turns the revenue of one view into an eCPM and stores it under AppLovin. An amount that
// FromRevenue rejects is logged and leaves before SaveECPM.
void CustomAppLovin::RewardedRevenue(double revenue) {
  std::optional<wire::Decimal> eCPM = ECPMManager::FromRevenue(revenue);
  if (!eCPM) {
    engine::Log::Warning(Description() + ": a rewarded revenue of " + std::to_string(revenue) +
                         " US dollars is not a usable amount; no eCPM is stored");
    return;
  }
  ECPMManager::SaveECPM(SupportedAdvertisers::AppLovin, *eCPM);
  Debug("APPLOVIN OnRewardedAdRevenuePaidEvent revenue: " + std::to_string(revenue) + " eCPM: " + eCPM->ToString() +
        " countryCode: " + Sdk().GetCountryCode());
}

void CustomAppLovin::ShowBanner(BannerPosition position, BannerType type, BannerDisplayed onResult) {
  bannerType = type;
  // Marked before the SDK is asked, so that if this banner fails the mediation's next pick skips
  // this network.
  bannerUsed = true;
  DisplayResult = std::move(onResult);
  // The position is given when a banner is created, so each request removes the old one and
  // creates it anew.
  Sdk().DestroyBanner(bannerId);
  Sdk().CreateBanner(bannerId, position == BannerPosition::TOP ? sdk::AppLovinBannerPosition::TopCenter
                                                               : sdk::AppLovinBannerPosition::BottomCenter);
  Sdk().SetBannerBackgroundColor(bannerId, 0x000000FFu);
  Sdk().ShowBanner(bannerId);
  // Setting this after the show call is early enough: the handlers that read it are posted to the
  // main thread and run in a later frame.
  currentPosition = position;
}

void CustomAppLovin::HideBanner() { Sdk().HideBanner(bannerId); }

// Uses the same mapping as InitComplete, with Deny as the only refusal, and passes it straight to
// the SDK.
void CustomAppLovin::UpdateConsent(UserConsent userConsent, UserConsent ccpa) {
  Sdk().SetHasUserConsent(userConsent != UserConsent::Deny);
  Sdk().SetDoNotSell(ccpa == UserConsent::Deny);
}

}  // namespace network
