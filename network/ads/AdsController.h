// The package's rewarded-video entry. The game's result screens call ShowRewardedVideo with a
// callback for the Game Points earned; the controller needs energy, shows a rewarded video
// (else an interstitial, else grants the minimum reward), prices the view from its network's
// eCPM, registers the points and opens the web-ad panel after a registered reward. Every
// caller is called back exactly once, with the points granted (after the per-update cap,
// doubled when the server granted the double bonus) or 0. One ad at a time: a request while an
// ad is on screen is refused at once with 0. It also starts the mediation layer once the server
// settings are ready and turns the server's advertiser order into the layer's order. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "network/ads/AdSettings.h"
#include "network/ads/AdTypes.h"
#include "network/ads/Advertisements.h"
#include "network/client/DropAfterRaiseEvent.h"
#include "wire/Decimal.h"

namespace engine {
class GameObject;
}

namespace network {

class IWebAdPanel;
class PopupManager;
class UserController;

class AdsController : public engine::Component {
 public:
  using PointsCallback = std::function<void(int points)>;

  // Scene data.
  engine::Ref<UserController> userController;
  engine::Ref<PopupManager> popupManager;
  engine::Ref<engine::GameObject> debugButtons;
  // The web-ad panel; unset: looked up on this object when first wanted. Its component must
  // outlive the controller or be unset before it goes.
  IWebAdPanel* aadsController = nullptr;
  bool canDisplayAds = false;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  void ShowRewardedVideo(bool isForPoints, PointsCallback onCompleted);
  void ShowInterstitial(bool reward, bool isForPoints, PointsCallback onCompleted);
  void ShowInterstitial() { ShowInterstitial(false, true, {}); }
  void ShowInterstitialForPoints();
  void ShowRewardedVideoForPoints();
  void ShowBanner(bool show) { ShowBanner(show, BannerPosition::BOTTOM); }
  void ShowBanner(bool show, BannerPosition pos);
  void CheckAndShowDoubleBonusScreen(bool hasDoubleBonus);

  void InitializeAds();
  void finishInitialization();
  void translateMediationAndUpdateSettings();
  static AdTypeSettings GetAdTypeSettings(SupportedAdTypes adType, int orderInt);
  // The server's order as the layer's order; nothing when it leaves the asset's order in force.
  static std::optional<AdOrder> TranslateMediation(const std::optional<std::vector<int>>& mediation);
  void displayReward(double points, const std::string& advertiser);

  // What the caller is told for points the user controller registered: the cap of one update
  // applies as it did there, and a granted double bonus doubles the result (64 bits, clamped).
  static int PointsForCaller(int registeredPoints, bool doubleBonus);

  // An ad of this controller is on screen.
  bool AdOnScreen() const { return adOnScreen_; }

 private:
  struct Request;
  void NoEnergy(const std::shared_ptr<Request>& request);
  void Register(const std::shared_ptr<Request>& request, int points, const std::string& provider,
                const wire::Decimal& eCPM);
  void Popup(const std::string& title, const std::string& body);
  IWebAdPanel* Panel();
  void DestroyWebView();
  UserController* Users();

  DropAfterRaiseEvent::Token settingsReady_ = 0;
  bool adOnScreen_ = false;
  PointsCallback debugInterstitialDone_, debugRewardedDone_;
};

}  // namespace network
