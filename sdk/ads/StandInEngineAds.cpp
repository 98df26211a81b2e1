/*
 * Settles the outcome of a start, load or show at once, from the script and the state held here,
 * and posts the listener's callback for later. Load puts a placement into loaded_, Show takes it
 * out again and fills onScreen_, and EarnReward and CloseAd then decide how that show completes.
 * The banner runs apart from this, through banner_ and bannerShown_.
 */
#include "sdk/ads/StandInEngineAds.h"

#include "engine/Engine.h"
#include "engine/RunState.h"
#include "sdk/ads/AdScreen.h"

namespace sdk {

namespace {
struct EngineAdsRun {
  StandInEngineAds sdk;
};
constexpr const char* kNetwork = "Unity";
}  // namespace

StandInEngineAds& StandInEngineAds::Current() { return engine::RunState<EngineAdsRun>().sdk; }

// With no current engine the callback is dropped and its listener hears nothing.
void StandInEngineAds::Later(std::function<void()> fn) {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Post(std::move(fn));
}

void StandInEngineAds::SetMetaData(const std::string& group, const std::string& key, const std::string& value) {
  metadata_.push_back({group, key, value});
}

void StandInEngineAds::Initialize(const std::string& gameId, bool testMode, EngineAdsInitListener listener) {
  gameId_ = gameId;
  testMode_ = testMode;
  // Copied now, so a change to initFailure before the next frame does not alter the result of this
  // start.
  std::optional<std::string> failure = initFailure;
  Later([listener = std::move(listener), failure] {
    if (failure) {
      if (listener.failed) listener.failed(1, *failure);
    } else if (listener.complete) {
      listener.complete();
    }
  });
}

void StandInEngineAds::Load(const std::string& placement, EngineAdsLoadListener listener) {
  AdLoadOutcome outcome = script.NextLoad(placement);
  // The placement counts as loaded before its listener is told, so a Show in the same frame
  // already finds it. Two loads before a show still allow only one show, since this is a set.
  if (outcome.loaded) loaded_.insert(placement);
  Later([placement, outcome, listener = std::move(listener)] {
    if (outcome.loaded) {
      if (listener.loaded) listener.loaded(placement);
    } else if (listener.failed) {
      listener.failed(placement, outcome.errorCode, outcome.message);
    }
  });
}

void StandInEngineAds::Show(const std::string& placement, EngineAdsShowListener listener) {
  // The erase uses up the load even when the script then makes the display fail, so another try
  // needs a new Load. For a placement that is not loaded the script is not asked at all.
  if (!loaded_.erase(placement) || script.NextDisplayFails(placement)) {
    Later([placement, listener = std::move(listener)] {
      if (listener.failure) listener.failure(placement, 2, "Ad could not be shown");
    });
    return;
  }
  // Filled before Present, so the viewer's callbacks find the ad whenever they come. The listener
  // is copied because both the start and the completion need it.
  onScreen_ = OnScreen{placement, listener, false};
  Later([placement, listener] {
    if (listener.start) listener.start(placement);
  });
  const bool rewarded = rewardedPlacements.count(placement) > 0;
  AdScreen::Present({kNetwork, placement, rewarded, [this] { EarnReward(); }, [this] { CloseAd(); }});
}

void StandInEngineAds::EarnReward() {
  // Only marks the ad as watched; the listener learns of it when CloseAd reports the completion.
  if (onScreen_) onScreen_->watched = true;
}

void StandInEngineAds::CloseAd() {
  if (!onScreen_) return;
  // A moved-from optional still holds a value, so the reset is what makes a second CloseAd return
  // early and keeps the completion to one per show. Show, EarnReward, CloseAd gives Completed;
  // Show, CloseAd gives Skipped.
  OnScreen shown = std::move(*onScreen_);
  onScreen_.reset();
  EngineAdsShowCompletion state = shown.watched ? EngineAdsShowCompletion::Completed : EngineAdsShowCompletion::Skipped;
  Later([shown = std::move(shown), state] {
    if (shown.listener.complete) shown.listener.complete(shown.placement, state);
  });
}

void StandInEngineAds::LoadBanner(const std::string& placement, EngineAdsBannerListener listener) {
  AdLoadOutcome outcome = script.NextLoad(placement);
  // Kept beyond the load, because ShowBanner and HideBanner report through this listener.
  banner_ = listener;
  Later([outcome, listener = std::move(listener)] {
    if (outcome.loaded) {
      if (listener.loaded) listener.loaded();
    } else if (listener.loadFailed) {
      listener.loadFailed(outcome.message);
    }
  });
}

void StandInEngineAds::ShowBanner(const std::string&) {
  bannerShown_ = true;
  // The copy lets this event arrive even if HideBanner clears banner_ before the next frame.
  Later([listener = banner_] {
    if (listener.shown) listener.shown();
  });
}

void StandInEngineAds::HideBanner(bool destroy) {
  if (!bannerShown_) return;
  bannerShown_ = false;
  Later([listener = banner_] {
    if (listener.hidden) listener.hidden();
  });
  // Cleared only after the hidden event has taken its copy. From here a ShowBanner reports to
  // nobody until LoadBanner sets a new listener.
  if (destroy) banner_ = {};
}

}  // namespace sdk
