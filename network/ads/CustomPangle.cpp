/*
 * Runs one rewarded and one interstitial ad object, each created once after initialization
 * succeeds and reused for every load and show. A failed load comes back through a delayed retry,
 * and the end of a view calls the stored callback and loads again. The counters limit load
 * requests in a row and return to 0 around each show. The ad pointers stay null until
 * initialization succeeds, and for a kind that is not configured, so the methods test them before
 * use.
 */
#include "network/ads/CustomPangle.h"

#include <utility>

#include "engine/Log.h"
#include "network/ads/Advertisements.h"

namespace network {

namespace {
sdk::StandInPangle& Sdk() { return sdk::StandInPangle::Current(); }
constexpr const char* kName = "Pangle";
}  // namespace

void CustomPangle::InitializeAds(UserConsent, UserConsent, const std::vector<PlatformSettings>& platformSettings) {
  debug = Advertisements::DebugOn();
  // Kept in a member because Initialized reads the ad ids later, when the SDK answers.
  _platformSettings = AndroidEntry(platformSettings);
  if (!_platformSettings) {
    engine::Log::Error(Description() + ": no Android platform settings; the network stays without ads");
    return;
  }
  Sdk().Init(_platformSettings->appId.id, false,
             OnMain<bool, std::string>([this](bool success, const std::string& message) { Initialized(success, message); }));
  Sdk().SetGdprConsent(true);
  Sdk().SetDoNotSell(false);
  Sdk().SetChildDirected(false);
}

void CustomPangle::Initialized(bool success, const std::string& message) {
  if (!success) {
    Debug(" initialization failed: " + message);
    return;
  }
  if (_platformSettings->hasRewarded) {
    rewardedAd = Sdk().CreateRewardedAd(_platformSettings->idRewarded.id);
    // The handlers are attached before the first load, so its failure already finds the retry in
    // place.
    rewardedAd->onLoadFailed = OnMain<int, std::string>([this](int, const std::string&) {
      Invoke([this] { LoadRewarded(); }, reloadInterval);
    });
    // Reporting here empties both callback slots. The dismissal that follows then finds none and
    // does not report the same view a second time as not completed.
    rewardedAd->onRewardEarned = OnMain<>([this] {
      retryNumberRewarded = 0;
      RewardedEnded(true);
    });
    rewardedAd->onDismissed = OnMain<>([this] {
      // Dismissed with the callbacks still stored: the reward was not earned.
      if (OnCompleteMethod || OnCompleteMethodWithAdvertiser) RewardedEnded(false);
    });
    LoadRewarded();
  }
  if (_platformSettings->hasInterstitial) {
    interstitialAd = Sdk().CreateInterstitialAd(_platformSettings->idInterstitial.id);
    interstitialAd->onLoadFailed = OnMain<int, std::string>([this](int, const std::string&) {
      Invoke([this] { LoadInterstitial(); }, reloadInterval);
    });
    interstitialAd->onDismissed = OnMain<>([this] {
      retryNumberInterstitial = 0;
      InterstitialEnded();
    });
    LoadInterstitial();
  }
}

void CustomPangle::LoadRewarded() {
  // The counter covers requests, successful ones too. With a maxRetryCount of 10 it passes at 0 to
  // 9, and the eleventh call in a row returns without loading.
  if (retryNumberRewarded > maxRetryCount - 1 || !rewardedAd) return;
  ++retryNumberRewarded;
  // Besides carrying the extra data, a filled request tells ShowRewardVideo that a load has been
  // asked for at least once.
  request = sdk::PangleRequest{kRewardedExtra};
  rewardedAd->Load(*request);
}

void CustomPangle::LoadInterstitial() {
  if (retryNumberInterstitial > maxRetryCount - 1 || !interstitialAd) return;
  ++retryNumberInterstitial;
  interstitialAd->Load(sdk::PangleRequest{});
}

bool CustomPangle::ShowRewarded() {
  // Cleared before the show so that the load after it starts with a full set of attempts, even
  // when the show is refused.
  retryNumberRewarded = 0;
  if (rewardedAd->Show()) return true;
  // The SDK refused at once: the view is over before it began (told at the next frame, as an
  // ad's end always is).
  Debug(" rewarded video failed to show");
  OnMain<>([this] { RewardedEnded(false); })();
  return false;
}

void CustomPangle::ShowRewardVideo(RewardedCompleted onCompleted) {
  // Nothing is stored when the ad was never requested, so that callback is dropped without a call.
  if (!request || !rewardedAd) return;
  OnCompleteMethod = std::move(onCompleted);
  ShowRewarded();
}

void CustomPangle::ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) {
  if (!request || !rewardedAd) return;
  OnCompleteMethodWithAdvertiser = std::move(onCompleted);
  ShowRewarded();
}

void CustomPangle::RewardedEnded(bool completed) {
  if (auto cb = std::exchange(OnCompleteMethod, {})) cb(completed);
  if (auto cb = std::exchange(OnCompleteMethodWithAdvertiser, {})) cb(completed, kName);
  LoadRewarded();
}

void CustomPangle::ShowInterstitial(InterstitialClosed onClosed) {
  if (!interstitialAd) return;
  // Stored before Show, because InterstitialEnded takes the callback from the member on both the
  // dismissed and the refused path.
  OnInterstitialClosed = std::move(onClosed);
  retryNumberInterstitial = 0;
  if (!interstitialAd->Show()) {
    Debug(" interstitial failed to show");
    OnMain<>([this] { InterstitialEnded(); })();
  }
}

void CustomPangle::ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) {
  if (!interstitialAd) return;
  OnInterstitialClosedWithAdvertiser = std::move(onClosed);
  retryNumberInterstitial = 0;
  if (!interstitialAd->Show()) {
    Debug(" interstitial failed to show");
    OnMain<>([this] { InterstitialEnded(); })();
  }
}

void CustomPangle::InterstitialEnded() {
  if (auto cb = std::exchange(OnInterstitialClosed, {})) cb();
  if (auto cb = std::exchange(OnInterstitialClosedWithAdvertiser, {})) cb(kName);
  // Loads last, after both slots have been emptied and the caller told.
  LoadInterstitial();
}

}  // namespace network
