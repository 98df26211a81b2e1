// The networks this build carries no SDK for: nothing is ever ready and every other operation
// does nothing (their shows never call back, as nothing is ready to show).
#pragma once
#include <string>

#include "engine/Component.h"
#include "network/ads/ICustomAds.h"

namespace network {

// Answers the whole ICustomAds interface with fixed replies, so the mediation layer can hold such
// a network beside the working ones without special cases. Availability is false for all three
// kinds of ad, and the name given at construction is the only state. The derived classes below add
// nothing but that name, which Description returns so that log lines can tell them apart.
class EmptyCustomAds : public engine::Component, public ICustomAds {
 public:
  explicit EmptyCustomAds(std::string name = "Empty") : name_(std::move(name)) {}
  void InitializeAds(UserConsent, UserConsent, const std::vector<PlatformSettings>&) override {}
  bool IsRewardVideoAvailable() override { return false; }
  // The callback is destroyed uncalled on return, so a caller has to check availability first and
  // not wait for an answer.
  void ShowRewardVideo(RewardedCompleted) override {}
  void ShowRewardVideo(RewardedCompletedWithAdvertiser) override {}
  bool IsInterstitialAvailable() override { return false; }
  void ShowInterstitial(InterstitialClosed) override {}
  void ShowInterstitial(InterstitialClosedWithAdvertiser) override {}
  bool IsBannerAvailable() override { return false; }
  void ShowBanner(BannerPosition, BannerType, BannerDisplayed) override {}
  void HideBanner() override {}
  // Stays false even after ShowBanner, since no banner is ever displayed and ResetBannerUsage has
  // nothing to clear.
  bool BannerAlreadyUsed() override { return false; }
  void ResetBannerUsage() override {}
  void UpdateConsent(UserConsent, UserConsent) override {}
  std::string Description() const override { return name_; }

 private:
  std::string name_;
};

class CustomAdmob : public EmptyCustomAds {
 public:
  CustomAdmob() : EmptyCustomAds("CustomAdmob") {}
};
class CustomVungle : public EmptyCustomAds {
 public:
  CustomVungle() : EmptyCustomAds("CustomVungle") {}
};
class CustomAdColony : public EmptyCustomAds {
 public:
  CustomAdColony() : EmptyCustomAds("CustomAdColony") {}
};
class CustomChartboost : public EmptyCustomAds {
 public:
  CustomChartboost() : EmptyCustomAds("CustomChartboost") {}
};
class CustomHeyzap : public EmptyCustomAds {
 public:
  CustomHeyzap() : EmptyCustomAds("CustomHeyzap") {}
};
class CustomFacebook : public EmptyCustomAds {
 public:
  CustomFacebook() : EmptyCustomAds("CustomFacebook") {}
};
class CustomMoPub : public EmptyCustomAds {
 public:
  CustomMoPub() : EmptyCustomAds("CustomMoPub") {}
};
class CustomIronSource : public EmptyCustomAds {
 public:
  CustomIronSource() : EmptyCustomAds("CustomIronSource") {}
};

}  // namespace network
