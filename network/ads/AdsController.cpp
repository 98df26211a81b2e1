/*
 * Runs an ad request from the caller's question to its answer in points. A request passes the
 * on-screen check, the availability check and, for points, the energy check; the ad's closing
 * callback then prices the view and Register books it with the user controller, whose reply opens
 * the bonus panel and answers the caller. A shared Request travels through these callbacks and
 * lets the caller's callback run at most once. Callbacks reach the controller through a Ref,
 * because it may be destroyed while an ad or a registration is pending.
 */
#include "network/ads/AdsController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "network/ads/AdsRewardManager.h"
#include "network/ads/IWebAdPanel.h"
#include "network/ads/ScreenWriter.h"
#include "network/client/AccountManager.h"
#include "network/client/GameSettings.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/UserController.h"
#include "network/screens/PopupManager.h"

namespace network {

namespace {
constexpr const char* kNoEnergyTitle = "No energy..";
constexpr const char* kNoEnergyBody =
    "To earn points you must wait until your energy is refilled. Meanwhile, you can try one of our other games.";
constexpr const char* kSkippedTitle = "Skipped..";
constexpr const char* kSkippedBody = "In order to receive your reward, you must not skip the ad.";
}  // namespace

// The cap is applied before the doubling: with a cap of 200, 300 points become 200, and 400 with
// the double bonus. Working in 64 bits keeps the doubling from overflowing, and a negative amount
// comes out as 0.
int AdsController::PointsForCaller(int registeredPoints, bool doubleBonus) {
  std::int64_t granted = std::min<std::int64_t>(registeredPoints, GameSettings::Current().MAX_POINTS_PER_UPDATE);
  if (doubleBonus) granted *= 2;
  return static_cast<int>(std::clamp<std::int64_t>(granted, 0, std::numeric_limits<int>::max()));
}

// One request's arguments and its single callback.
struct AdsController::Request {
  bool isForPoints = true;
  PointsCallback onCompleted;
  bool answered = false;
  void Answer(int points) {
    if (answered) return;
    // Set before the callback runs, so a callback that leads back here cannot be answered a second
    // time.
    answered = true;
    if (onCompleted) onCompleted(points);
  }
};

void AdsController::OnCreate() {
  Advertisements& ads = Advertisements::Instance();
  // Consent is given only where no choice was set before, so an earlier refusal is kept.
  if (!Advertisements::UserConsentWasSet()) ads.SetUserConsent(true);
  ads.RemoveAds(false);
  engine::Ref<AdsController> self(this);
  // The token is kept so that OnDestroy can take the handler off again; mediation starts only when
  // the game settings report completion.
  settingsReady_ = GameSettings::OnInitializationCompleted().Add([self] {
    if (AdsController* c = self.Get()) c->InitializeAds();
  });
}

void AdsController::OnStart() {
  if (QuosaGamesConstants::isDevelopment())
    if (engine::GameObject* buttons = debugButtons.Get()) buttons->SetActive(true);
}

void AdsController::OnDestroy() {
  // A zero token means OnCreate never subscribed, so there is nothing to remove.
  if (settingsReady_) GameSettings::OnInitializationCompleted().Remove(settingsReady_);
}

void AdsController::InitializeAds() {
  engine::Ref<AdsController> self(this);
  Advertisements::Instance().Initialize([self] {
    if (AdsController* c = self.Get()) c->finishInitialization();
  });
  // Started right after the Initialize call, without waiting for its callback.
  if (IWebAdPanel* panel = Panel()) panel->StartWebView();
}

void AdsController::finishInitialization() {
  // The server's order goes in before canDisplayAds is raised, so whoever waits for that flag
  // finds the final order in force.
  translateMediationAndUpdateSettings();
  canDisplayAds = true;
}

// The same order is set for all platforms; rank is the only information the server's list carries,
// so the weight is 0.
AdTypeSettings AdsController::GetAdTypeSettings(SupportedAdTypes adType, int orderInt) {
  AdTypeSettings settings{adType};
  settings.SetOrder(orderInt);
  settings.SetWeight(0);
  return settings;
}

std::optional<AdOrder> AdsController::TranslateMediation(const std::optional<std::vector<int>>& mediation) {
  if (!mediation || mediation->empty()) return std::nullopt;
  // A list without any number from 0 to 9 is treated like a missing one, and the asset's order
  // stays in force.
  if (std::none_of(mediation->begin(), mediation->end(), [](int e) { return e >= 0 && e <= 9; })) return std::nullopt;
  AdOrder order;
  int k = 0;
  for (int entry : *mediation) {
    // Ranks start at 1, since an order of 0 means the network does not serve the ad type. The list
    // {7, 3} gives network 7 order 1 and network 3 order 2, for all three ad types.
    ++k;
    MediationSettings m;
    m.advertiser = static_cast<SupportedAdvertisers>(entry);
    m.advertiserName = AdvertiserName(m.advertiser);
    m.bannerSettings = GetAdTypeSettings(SupportedAdTypes::Banner, k);
    m.interstitialSettings = GetAdTypeSettings(SupportedAdTypes::Interstitial, k);
    m.rewardedSettings = GetAdTypeSettings(SupportedAdTypes::Rewarded, k);
    order.advertisers.push_back(std::move(m));
  }
  return order;
}

void AdsController::translateMediationAndUpdateSettings() {
  std::optional<AdOrder> order = TranslateMediation(GameSettings::Current().Mediation);
  if (order) Advertisements::Instance().UpdateSettings(*order);
}

UserController* AdsController::Users() {
  if (!userController.Get())
    if (engine::GameObject* go = gameObject()) {
      // Climbs to the topmost ancestor and searches down from there, so the user controller may
      // sit anywhere in the same tree. The result is cached and looked up again once the Ref is
      // empty.
      engine::Transform* t = &go->transform();
      while (t->parent()) t = t->parent();
      userController = t->gameObject().GetComponentInChildren<UserController>(true);
    }
  return userController.Get();
}

IWebAdPanel* AdsController::Panel() {
  // Takes the first component that implements the interface. A miss is not remembered, so a panel
  // added later is still found.
  if (!aadsController && gameObject())
    for (engine::Component* c : gameObject()->GetComponents<engine::Component>())
      if (auto* panel = dynamic_cast<IWebAdPanel*>(c)) {
        aadsController = panel;
        break;
      }
  return aadsController;
}

void AdsController::DestroyWebView() {
  if (IWebAdPanel* panel = Panel()) panel->DestroyWebView();
}

void AdsController::Popup(const std::string& title, const std::string& body) {
  // Without a popup manager the message is skipped; the callers answer their request regardless.
  if (PopupManager* popup = popupManager.Get())
    popup->ShowPopup(PopupType::Info, title, body, {}, {}, {}, {}, {}, IconStyle::SAD);
}

void AdsController::NoEnergy(const std::shared_ptr<Request>& request) {
  Popup(kNoEnergyTitle, kNoEnergyBody);
  request->Answer(0);
}

void AdsController::ShowRewardedVideo(bool isForPoints, PointsCallback onCompleted) {
  auto request = std::make_shared<Request>(Request{isForPoints, std::move(onCompleted)});
  // Checked before the web view is destroyed, so a refused request leaves the running ad and the
  // panel alone.
  if (adOnScreen_) {
    engine::Log::Warning("A rewarded video was asked for while an ad is on screen; refused");
    request->Answer(0);
    return;
  }
  DestroyWebView();
  Advertisements& ads = Advertisements::Instance();
  if (!ads.IsRewardVideoAvailable()) {
    // The fallback makes its own energy check. Its result is passed to this request, so the caller
    // still hears from one place.
    ShowInterstitial(true, isForPoints, [request](int points) { request->Answer(points); });
    return;
  }
  // Energy matters only for points, and is checked before the ad so that nobody watches one that
  // cannot earn.
  if (isForPoints && !AccountManager::HasEnergy()) {
    NoEnergy(request);
    return;
  }
  // Raised before the ad call: if the callback ran within that call, raising the flag afterwards
  // would leave it stuck and refuse each later request.
  adOnScreen_ = true;
  engine::Ref<AdsController> self(this);
  ads.ShowRewardedVideo([self, request](bool completed, const std::string& advertiser) {
    AdsController* c = self.Get();
    if (!c) {
      request->Answer(0);
      return;
    }
    // Lowered before anything is answered, so the caller's callback may ask for the next ad
    // straight away.
    c->adOnScreen_ = false;
    if (!completed) {
      c->Popup(kSkippedTitle, kSkippedBody);
      request->Answer(0);
      return;
    }
    if (!request->isForPoints) {
      request->Answer(0);
      return;
    }
    // The network that actually showed the ad sets the price, so this has to wait for the
    // callback.
    RewardData price = AdsRewardManager::getPointsForRewarded(advertiser);
    c->Register(request, price.points, advertiser, price.eCPM);
  });
}

void AdsController::ShowInterstitial(bool reward, bool isForPoints, PointsCallback onCompleted) {
  auto request = std::make_shared<Request>(Request{isForPoints, std::move(onCompleted)});
  if (adOnScreen_) {
    engine::Log::Warning("An interstitial was asked for while an ad is on screen; refused");
    request->Answer(0);
    return;
  }
  DestroyWebView();
  Advertisements& ads = Advertisements::Instance();
  engine::Ref<AdsController> self(this);
  if (!reward) {
    if (!ads.IsInterstitialAvailable()) return;
    adOnScreen_ = true;
    ads.ShowInterstitial([self](const std::string&) {
      if (AdsController* c = self.Get()) c->adOnScreen_ = false;
    });
    return;
  }
  if (!ads.IsInterstitialAvailable()) {
    if (!isForPoints) {
      request->Answer(0);
    } else if (AccountManager::HasEnergy()) {
      // With no ad to show, the minimum reward is registered under an empty provider name; energy
      // is needed here as well.
      Register(request, GameSettings::Current().MIN_REWARD, "", wire::Decimal{});
    } else {
      NoEnergy(request);
    }
    return;
  }
  if (isForPoints && !AccountManager::HasEnergy()) {
    NoEnergy(request);
    return;
  }
  adOnScreen_ = true;
  ads.ShowInterstitial([self, request](const std::string& advertiser) {
    AdsController* c = self.Get();
    if (!c) {
      request->Answer(0);
      return;
    }
    // As with rewarded videos, the flag falls before the answer so a new request can follow from
    // the callback.
    c->adOnScreen_ = false;
    if (!request->isForPoints) {
      request->Answer(0);
      return;
    }
    RewardData price = AdsRewardManager::getPointsForInterstitial(advertiser);
    c->Register(request, price.points, advertiser, price.eCPM);
  });
}

void AdsController::Register(const std::shared_ptr<Request>& request, int points, const std::string& provider,
                             const wire::Decimal& eCPM) {
  UserController* users = Users();
  if (!users) {
    engine::Log::Error("No user controller under the package root: " + std::to_string(points) +
                       " points of an ad view are not registered");
    request->Answer(0);
    return;
  }
  engine::Ref<AdsController> self(this);
  users->registerPoints(points, provider, eCPM, false, [self, request, points](bool registered, bool doubleBonus) {
    if (!registered) {
      request->Answer(0);
      return;
    }
    // The panel opens before the caller hears the result, and only for a request that has a
    // callback. If the controller is gone the panel is skipped, but the points are still reported.
    if (AdsController* c = self.Get(); c && request->onCompleted) c->CheckAndShowDoubleBonusScreen(doubleBonus);
    request->Answer(PointsForCaller(points, doubleBonus));
  });
}

// With local account data the panel appears only for a granted double bonus. Otherwise the guest
// rule decides, and the screen is marked as seen only if ShowPanel succeeded, so a failed attempt
// can be repeated.
void AdsController::CheckAndShowDoubleBonusScreen(bool hasDoubleBonus) {
  IWebAdPanel* panel = Panel();
  if (!panel) return;
  if (AccountManager::hasLocalAccountData()) {
    if (hasDoubleBonus) panel->ShowPanel();
    return;
  }
  if (AccountManager::CanGetDoubleBonusScreenAsGuest() && panel->ShowPanel())
    AccountManager::MarkDoubleBonusScreenAsGuestSeen();
}

void AdsController::ShowInterstitialForPoints() {
  // Built on first use and passed by copy, so the member stays filled for later presses.
  if (!debugInterstitialDone_)
    debugInterstitialDone_ = [](int points) {
      engine::Log::Info("Test interstitial video AS REWARDED AD has been shown, " + std::to_string(points) +
                        " Game Points have been granted.");
    };
  ShowInterstitial(true, true, debugInterstitialDone_);
}

void AdsController::ShowRewardedVideoForPoints() {
  if (!debugRewardedDone_)
    debugRewardedDone_ = [](int points) {
      engine::Log::Info("Test rewarded video has been shown, " + std::to_string(points) + " Game Points have been granted.");
    };
  ShowRewardedVideo(true, debugRewardedDone_);
}

// The position counts only when showing; hiding ignores it.
void AdsController::ShowBanner(bool show, BannerPosition pos) {
  if (show)
    Advertisements::Instance().ShowBanner(pos, BannerType::Banner);
  else
    Advertisements::Instance().HideBanner();
}

// Only reports and grants nothing. The object's name comes directly before the text without a
// space, and std::to_string prints six decimals, so 12.5 appears as 12.500000.
void AdsController::displayReward(double points, const std::string& advertiser) {
  const std::string line = (gameObject() ? std::string(gameObject()->name.str()) : std::string()) + "AdsController points calculated: " +
                           std::to_string(points) + " Advertiser: " + advertiser;
  engine::Log::Info(line);
  ScreenWriter::Write(line);
}

}  // namespace network
