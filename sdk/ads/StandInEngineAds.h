// A deterministic, scriptable stand-in of the engine maker's ad SDK: privacy metadata, a start
// with a game id and listener, placements loaded and shown through listeners, a banner. Every
// event reaches its listener on the main thread at the next frame. Loads follow the
// placement's script (AdUnitScript; unscripted: loaded).
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sdk/ads/AdUnitScript.h"

namespace sdk {

enum class EngineAdsShowCompletion { Completed, Skipped, Unknown };
enum class EngineAdsBannerPosition { TopCenter, BottomCenter };

struct EngineAdsInitListener {
  std::function<void()> complete;
  std::function<void(int error, const std::string& message)> failed;
};
struct EngineAdsLoadListener {
  std::function<void(const std::string& placement)> loaded;
  std::function<void(const std::string& placement, int error, const std::string& message)> failed;
};
struct EngineAdsShowListener {
  std::function<void(const std::string& placement)> start, click;
  std::function<void(const std::string& placement, int error, const std::string& message)> failure;
  std::function<void(const std::string& placement, EngineAdsShowCompletion state)> complete;
};
struct EngineAdsBannerListener {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> loadFailed;
  std::function<void()> shown, hidden;
};

class StandInEngineAds {
 public:
  struct MetaData {
    std::string group, key, value;
    friend bool operator==(const MetaData&, const MetaData&) = default;
  };

  // The run's SDK.
  static StandInEngineAds& Current();

  AdUnitScript script;
  // The placements that the network's dashboard marks as rewarded (not skippable for a reward).
  std::set<std::string> rewardedPlacements{"Rewarded_Android"};
  // Initialisation fails with this message when set.
  std::optional<std::string> initFailure;

  void SetMetaData(const std::string& group, const std::string& key, const std::string& value);
  void Initialize(const std::string& gameId, bool testMode, EngineAdsInitListener listener);
  void Load(const std::string& placement, EngineAdsLoadListener listener);
  void Show(const std::string& placement, EngineAdsShowListener listener);

  void SetBannerPosition(EngineAdsBannerPosition position) { bannerPosition_ = position; }
  void LoadBanner(const std::string& placement, EngineAdsBannerListener listener);
  void ShowBanner(const std::string& placement);
  void HideBanner(bool destroy);

  // The viewer: the ad on screen was watched to the end, or closed (skipped unless watched).
  void EarnReward();
  void CloseAd();
  bool AdOnScreen() const { return onScreen_.has_value(); }

  const std::vector<MetaData>& Metadata() const { return metadata_; }
  const std::string& GameId() const { return gameId_; }
  bool TestMode() const { return testMode_; }
  EngineAdsBannerPosition BannerPosition() const { return bannerPosition_; }
  bool BannerShown() const { return bannerShown_; }

 private:
  struct OnScreen {
    std::string placement;
    EngineAdsShowListener listener;
    bool watched = false;
  };
  static void Later(std::function<void()> fn);

  std::vector<MetaData> metadata_;
  std::set<std::string> loaded_;
  std::optional<OnScreen> onScreen_;
  std::string gameId_;
  bool testMode_ = false;
  EngineAdsBannerPosition bannerPosition_ = EngineAdsBannerPosition::BottomCenter;
  EngineAdsBannerListener banner_;
  bool bannerShown_ = false;
};

}  // namespace sdk
