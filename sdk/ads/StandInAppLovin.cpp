/*
 * Plays an ad SDK from the script: loading marks a unit ready, showing uses that up, and the
 * screen's callbacks lead to the reward and hidden events. Most events are posted to the engine
 * and arrive on a later turn of its queue. A successful load is the exception: its handler runs on
 * a worker thread and has finished before Load returns.
 */
#include "sdk/ads/StandInAppLovin.h"

#include <thread>

#include "engine/Engine.h"
#include "engine/RunState.h"
#include "sdk/ads/AdScreen.h"

namespace sdk {

namespace {
struct AppLovinRun {
  StandInAppLovin sdk;
};
constexpr const char* kNetwork = "AppLovin";
}  // namespace

StandInAppLovin& StandInAppLovin::Current() { return engine::RunState<AppLovinRun>().sdk; }

StandInAppLovin::~StandInAppLovin() = default;

void StandInAppLovin::Later(std::function<void()> fn) {
  // With no engine running the event is dropped.
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Post(std::move(fn));
}

void StandInAppLovin::InitializeSdk() {
  if (initialized_) return;
  initialized_ = true;
  Later([this] {
    // The handler is looked up when the posted function runs, so one set after InitializeSdk but
    // before that is still called.
    if (events.initialized) events.initialized();
  });
}

void StandInAppLovin::Load(const std::string& unit, bool rewarded) {
  AdLoadOutcome outcome = script.NextLoad(unit);
  if (!outcome.loaded) {
    Later([this, unit, rewarded, outcome] {
      const UnitError& failed = rewarded ? events.rewardedLoadFailed : events.interstitialLoadFailed;
      if (failed) failed(unit, {outcome.errorCode, outcome.message});
    });
    return;
  }
  // The success comes from the SDK's own worker, as on the device. It is joined before the load
  // returns, so a run stays deterministic; the handler may not touch main-thread state.
  Unit loaded = rewarded ? events.rewardedLoaded : events.interstitialLoaded;
  std::thread worker([this, unit, loaded] {
    {
      // The lock is released before the handler is called, so the handler can ask whether the unit
      // is ready without deadlocking.
      std::lock_guard lock(mutex_);
      ready_.insert(unit);
    }
    if (loaded) loaded(unit);
  });
  worker.join();
}

bool StandInAppLovin::IsInterstitialReady(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  return ready_.count(unit) > 0;
}

bool StandInAppLovin::IsRewardedAdReady(const std::string& unit) const { return IsInterstitialReady(unit); }

void StandInAppLovin::Show(const std::string& unit, bool rewarded) {
  {
    std::lock_guard lock(mutex_);
    // A load is good for one show. It is used up even when the display then fails, so the unit
    // must be loaded again.
    if (!ready_.erase(unit)) return;
  }
  if (script.NextDisplayFails(unit)) {
    Later([this, unit, rewarded] {
      const UnitError& failed = rewarded ? events.rewardedDisplayFailed : events.interstitialDisplayFailed;
      if (failed) failed(unit, {-23, "Ad failed to display"});
    });
    return;
  }
  // Recorded before the ad is presented, because EarnReward and CloseAd do nothing without it, and
  // a presenter may call them straight away.
  onScreen_ = OnScreen{unit, rewarded};
  AppLovinAdInfo info{unit, kNetwork, "", revenuePerImpression};
  Later([this, unit, rewarded, info] {
    if (rewarded && events.rewardedDisplayed) events.rewardedDisplayed(unit);
    const UnitInfo& paid = rewarded ? events.rewardedRevenuePaid : events.interstitialRevenuePaid;
    if (paid) paid(unit, info);
  });
  AdScreen::Present({kNetwork, unit, rewarded, [this] { EarnReward(); }, [this] { CloseAd(); }});
}

void StandInAppLovin::EarnReward() {
  if (!onScreen_ || !onScreen_->rewarded) return;
  std::string unit = onScreen_->unit;
  // The ad stays recorded as on screen after its reward, so the close that follows is still
  // reported.
  Later([this, unit] {
    if (events.rewardReceived) events.rewardReceived(unit);
  });
}

void StandInAppLovin::CloseAd() {
  if (!onScreen_) return;
  OnScreen shown = *onScreen_;
  // Cleared at once, not in the posted event, so a second close finds nothing and hidden is raised
  // once per show.
  onScreen_.reset();
  Later([this, shown] {
    const Unit& hidden = shown.rewarded ? events.rewardedHidden : events.interstitialHidden;
    if (hidden) hidden(shown.unit);
  });
}

void StandInAppLovin::CreateBanner(const std::string& unit, AppLovinBannerPosition position) { banners_[unit] = position; }

void StandInAppLovin::SetBannerBackgroundColor(const std::string&, unsigned) {}

void StandInAppLovin::ShowBanner(const std::string& unit) {
  // A banner has to be created first. Each show takes a load outcome from the script, and a failed
  // one does not mark the banner as shown.
  if (!banners_.count(unit)) return;
  AdLoadOutcome outcome = script.NextLoad(unit);
  if (outcome.loaded) bannersShown_.insert(unit);
  Later([this, unit, outcome] {
    if (outcome.loaded) {
      if (events.bannerLoaded) events.bannerLoaded(unit);
    } else if (events.bannerLoadFailed) {
      events.bannerLoadFailed(unit, {outcome.errorCode, outcome.message});
    }
  });
}

void StandInAppLovin::HideBanner(const std::string& unit) { bannersShown_.erase(unit); }

void StandInAppLovin::DestroyBanner(const std::string& unit) {
  // Hiding keeps the position for another show; destroying forgets both, so the banner must be
  // created again.
  bannersShown_.erase(unit);
  banners_.erase(unit);
}

std::optional<AppLovinBannerPosition> StandInAppLovin::BannerPosition(const std::string& unit) const {
  auto it = banners_.find(unit);
  if (it == banners_.end()) return std::nullopt;
  return it->second;
}

bool StandInAppLovin::BannerShown(const std::string& unit) const { return bannersShown_.count(unit) > 0; }

}  // namespace sdk
