/*
 * Makes scripted ads as shared objects and keeps only weak references to them, so whoever asked
 * for an ad decides how long it lives. An ad moves through Load, Show and Close by its own flags,
 * and draws its outcomes from the script that it shares by reference with the SDK object. Its
 * events are posted with weak references too, so an ad destroyed before the next frame raises
 * none.
 */
#include "sdk/ads/StandInPangle.h"

#include "engine/Engine.h"
#include "engine/RunState.h"
#include "sdk/ads/AdScreen.h"

namespace sdk {

namespace {
struct PangleRun {
  StandInPangle sdk;
};
constexpr const char* kNetwork = "Pangle";

void Later(std::function<void()> fn) {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Post(std::move(fn));
}
}  // namespace

StandInPangle& StandInPangle::Current() { return engine::RunState<PangleRun>().sdk; }

void StandInPangle::Init(const std::string& appId, bool, std::function<void(bool, const std::string&)> done) {
  appId_ = appId;
  // Read at the call, so changing initSucceeds later does not affect a start already under way.
  const bool ok = initSucceeds;
  Later([ok, done = std::move(done)] {
    if (done) done(ok, ok ? "" : "init failed");
  });
}

std::shared_ptr<PangleAd> StandInPangle::CreateRewardedAd(const std::string& unit) {
  // weak_from_this in PangleAd works only for an object owned by a shared_ptr. The script goes in
  // by reference, so changes to it also reach ads already made.
  auto ad = std::make_shared<PangleAd>(unit, true, script);
  rewarded_ = ad;
  return ad;
}

std::shared_ptr<PangleAd> StandInPangle::CreateInterstitialAd(const std::string& unit) {
  auto ad = std::make_shared<PangleAd>(unit, false, script);
  interstitial_ = ad;
  return ad;
}

void PangleAd::Load(const PangleRequest& request) {
  lastRequest_ = request;
  AdLoadOutcome outcome = script_.NextLoad(unit_);
  // A failed reload also clears an earlier successful load. Success raises no event; the caller
  // sees it through IsLoaded.
  loaded_ = outcome.loaded;
  if (outcome.loaded) return;
  // The handler is read when the event arrives, and only while the ad object lives.
  Later([self = weak_from_this(), outcome] {
    if (auto ad = self.lock(); ad && ad->onLoadFailed) ad->onLoadFailed(outcome.errorCode, outcome.message);
  });
}

bool PangleAd::Show() {
  if (!loaded_ || onScreen_) return false;
  // Cleared before the script is asked, so a failed display costs the load and the ad must be
  // loaded again.
  loaded_ = false;
  if (script_.NextDisplayFails(unit_)) return false;
  onScreen_ = true;
  earned_ = false;
  AdScreen::Present({kNetwork, unit_, rewarded_, [self = weak_from_this()] {
                     if (auto ad = self.lock()) ad->EarnReward();
                   },
                   [self = weak_from_this()] {
                     if (auto ad = self.lock()) ad->Close();
                   }});
  return true;
}

void PangleAd::EarnReward() {
  // Drops a reward for an interstitial, a second one in the same show, and one that comes after
  // Close.
  if (!onScreen_ || !rewarded_ || earned_) return;
  earned_ = true;
  Later([self = weak_from_this()] {
    if (auto ad = self.lock(); ad && ad->onRewardEarned) ad->onRewardEarned();
  });
}

void PangleAd::Close() {
  if (!onScreen_) return;
  // Cleared at once, so a second Close raises no second onDismissed.
  onScreen_ = false;
  Later([self = weak_from_this()] {
    if (auto ad = self.lock(); ad && ad->onDismissed) ad->onDismissed();
  });
}

}  // namespace sdk
