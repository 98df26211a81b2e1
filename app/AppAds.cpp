/*
 * Connects the result screens' rewarded video to the package's ads controller and installs the
 * full-screen ad panel. The controller is looked up again on every use rather than stored, so no
 * pointer to it outlives the call.
 */
#include "app/AppAds.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/GameObject.h"
#include "game/screens/ScreenPorts.h"
#include "network/ads/AdsController.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "sdk/ads/AdScreenPanel.h"

namespace app {

namespace {
network::AdsController* FindAdsController() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root) return nullptr;
  if (auto* own = root->GetComponent<network::AdsController>()) return own;
  return root->GetComponentInChildren<network::AdsController>(true);
}

// The game's port over the controller found at each call.
class PackageRewardedVideo : public game::IRewardedVideo {
 public:
  void ShowRewardedVideo(bool isForPoints, std::function<void(int)> onPoints) override {
    if (network::AdsController* ads = FindAdsController()) {
      ads->ShowRewardedVideo(isForPoints, std::move(onPoints));
    } else if (onPoints) {
      // The caller still gets its answer, worth zero points, when the controller has gone since
      // the finder ran.
      onPoints(0);
    }
  }
};
}  // namespace

void InstallAds() {
  auto video = std::make_shared<PackageRewardedVideo>();
  // The lambda's shared pointer keeps the port alive behind the raw pointer it returns.
  game::RewardedVideoSource::SetFinder([video]() -> game::IRewardedVideo* {
    return FindAdsController() ? video.get() : nullptr;
  });
  sdk::AdScreenPanel::Install();
}

}  // namespace app
