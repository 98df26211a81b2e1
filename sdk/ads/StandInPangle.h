// A deterministic, scriptable stand-in of the Pangle SDK: a start with an app id that reports
// its result, consent switches, and rewarded and interstitial ad objects that load with a
// request and raise load-failed, reward-earned and dismissed events. Events reach their
// handlers on the main thread at the next frame. A show of an ad that cannot display fails at
// once: Show returns false and no event follows. Loads follow the ad unit's script.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ads/AdUnitScript.h"

namespace sdk {

struct PangleRequest {
  std::string extraInfo;  // a JSON text, or empty
};

class PangleAd : public std::enable_shared_from_this<PangleAd> {
 public:
  std::function<void(int code, const std::string& message)> onLoadFailed;
  std::function<void()> onRewardEarned;  // rewarded ads only
  std::function<void()> onDismissed;

  PangleAd(std::string unit, bool rewarded, AdUnitScript& script) : unit_(std::move(unit)), rewarded_(rewarded), script_(script) {}
  void Load(const PangleRequest& request);
  bool IsLoaded() const { return loaded_; }
  // False, at once, when the ad cannot be shown.
  bool Show();

  // The viewer.
  void EarnReward();
  void Close();
  bool OnScreen() const { return onScreen_; }
  const std::string& Unit() const { return unit_; }
  const std::optional<PangleRequest>& LastRequest() const { return lastRequest_; }

 private:
  std::string unit_;
  bool rewarded_;
  AdUnitScript& script_;
  bool loaded_ = false, onScreen_ = false, earned_ = false;
  std::optional<PangleRequest> lastRequest_;
};

class StandInPangle {
 public:
  static StandInPangle& Current();

  AdUnitScript script;
  bool initSucceeds = true;

  void Init(const std::string& appId, bool debugLog, std::function<void(bool success, const std::string& message)> done);
  void SetGdprConsent(bool consent) { gdprConsent_ = consent; }
  void SetDoNotSell(bool doNotSell) { doNotSell_ = doNotSell; }
  void SetChildDirected(bool child) { childDirected_ = child; }
  std::shared_ptr<PangleAd> CreateRewardedAd(const std::string& unit);
  std::shared_ptr<PangleAd> CreateInterstitialAd(const std::string& unit);

  // The ads made so far (the newest of each kind), for the viewer and tests.
  std::shared_ptr<PangleAd> Rewarded() const { return rewarded_.lock(); }
  std::shared_ptr<PangleAd> Interstitial() const { return interstitial_.lock(); }
  const std::string& AppId() const { return appId_; }
  bool GdprConsent() const { return gdprConsent_; }
  bool DoNotSell() const { return doNotSell_; }
  bool ChildDirected() const { return childDirected_; }

 private:
  std::weak_ptr<PangleAd> rewarded_, interstitial_;
  std::string appId_;
  bool gdprConsent_ = false, doNotSell_ = true, childDirected_ = true;
};

}  // namespace sdk
