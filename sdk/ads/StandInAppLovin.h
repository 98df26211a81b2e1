// A deterministic, scriptable stand-in of the AppLovin mediation SDK: an SDK key and start,
// consent switches, interstitial, rewarded and banner ad units, and their events. Like the
// real SDK it delivers its events on its own schedule: a load success on a worker thread, every
// other event on the main thread at the next frame. A handler must therefore hand its work to
// the main thread itself. Loads follow the unit's script (AdUnitScript; unscripted: loaded).
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/ads/AdUnitScript.h"

namespace sdk {

struct AppLovinAdInfo {
  std::string adUnitIdentifier;
  std::string networkName = "AppLovin";
  std::string placement;
  double revenue = 0;  // US dollars for this impression
};

struct AppLovinError {
  int code = 0;
  std::string message;
};

enum class AppLovinBannerPosition { TopCenter, BottomCenter };

class StandInAppLovin {
 public:
  using Unit = std::function<void(const std::string& unit)>;
  using UnitError = std::function<void(const std::string& unit, const AppLovinError& error)>;
  using UnitInfo = std::function<void(const std::string& unit, const AppLovinAdInfo& info)>;

  // The SDK's events; set them before the calls that raise them.
  struct Events {
    std::function<void()> initialized;
    Unit interstitialLoaded, rewardedLoaded, bannerLoaded;
    UnitError interstitialLoadFailed, rewardedLoadFailed, bannerLoadFailed;
    UnitError interstitialDisplayFailed, rewardedDisplayFailed;
    Unit interstitialHidden, rewardedHidden, rewardedDisplayed, rewardedClicked, bannerClicked;
    Unit rewardReceived;
    UnitInfo interstitialRevenuePaid, rewardedRevenuePaid, bannerRevenuePaid;
  };

  // The run's SDK.
  static StandInAppLovin& Current();
  ~StandInAppLovin();

  Events events;
  AdUnitScript script;
  // Paid for each impression shown; the script may change it. 0.0032 US dollars is an eCPM of 3.2.
  double revenuePerImpression = 0.0032;
  std::string countryCode = "US";

  void SetVerboseLogging(bool on) { verbose_ = on; }
  void SetSdkKey(const std::string& key) { sdkKey_ = key; }
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  void SetHasUserConsent(bool consent) { hasUserConsent_ = consent; }
  void SetIsAgeRestrictedUser(bool restricted) { ageRestricted_ = restricted; }
  void SetDoNotSell(bool doNotSell) { doNotSell_ = doNotSell; }
  std::string GetCountryCode() const { return countryCode; }

  void LoadInterstitial(const std::string& unit) { Load(unit, false); }
  void LoadRewardedAd(const std::string& unit) { Load(unit, true); }
  bool IsInterstitialReady(const std::string& unit) const;
  bool IsRewardedAdReady(const std::string& unit) const;
  void ShowInterstitial(const std::string& unit) { Show(unit, false); }
  void ShowRewardedAd(const std::string& unit) { Show(unit, true); }

  void CreateBanner(const std::string& unit, AppLovinBannerPosition position);
  void SetBannerBackgroundColor(const std::string& unit, unsigned rgba);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void DestroyBanner(const std::string& unit);

  // The viewer, for tests and the program's ad panel: the ad on screen earns its reward, or closes.
  void EarnReward();
  void CloseAd();
  bool AdOnScreen() const { return onScreen_.has_value(); }

  // What the adapter told the SDK.
  const std::string& SdkKey() const { return sdkKey_; }
  bool Verbose() const { return verbose_; }
  bool HasUserConsent() const { return hasUserConsent_; }
  bool AgeRestricted() const { return ageRestricted_; }
  bool DoNotSell() const { return doNotSell_; }
  std::optional<AppLovinBannerPosition> BannerPosition(const std::string& unit) const;
  bool BannerShown(const std::string& unit) const;

 private:
  struct OnScreen {
    std::string unit;
    bool rewarded;
  };
  void Load(const std::string& unit, bool rewarded);
  void Show(const std::string& unit, bool rewarded);
  // At the next frame, on the main thread.
  static void Later(std::function<void()> fn);

  mutable std::mutex mutex_;  // the ready set: written by the load worker
  std::set<std::string> ready_;
  std::optional<OnScreen> onScreen_;
  std::map<std::string, AppLovinBannerPosition> banners_;
  std::set<std::string> bannersShown_;
  std::string sdkKey_;
  bool verbose_ = false, initialized_ = false, hasUserConsent_ = false, ageRestricted_ = false, doNotSell_ = false;
};

}  // namespace sdk
