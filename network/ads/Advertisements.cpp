/*
 * Routes ad requests to the adapters of the enabled networks. Initialize loads the settings,
 * creates and starts the adapters, and has ApplySettings derive the three per-type lists from
 * allAdvertisers; these hold copies, so a change to allAdvertisers counts only after ApplySettings
 * runs again. Show requests use Pick, which returns an index into the list it was given. Banners
 * add a loop: the adapter reports to BannerDisplayedResult, which calls LoadBanner again on
 * failure until a banner shows, none is left or HideBanner stops it. Consents and the remove-ads
 * choice live in the engine's preferences, not in the object.
 */
#include "network/ads/Advertisements.h"

#include <algorithm>
#include <limits>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "network/ads/CustomAppLovin.h"
#include "network/ads/CustomEngineAds.h"
#include "network/ads/CustomPangle.h"
#include "network/ads/EmptyCustomAds.h"
#include "network/ads/ScreenWriter.h"

namespace network {

namespace {
// State tied to the engine's run rather than to a static variable. The instance is a Ref, so a
// destroyed layer reads as null and Instance makes a new one.
struct AdvertisementsRun {
  engine::Ref<Advertisements> instance;
  std::optional<AdSettings> settings;  // in place of the asset
  bool useSettings = false;
};
AdvertisementsRun& Run() { return engine::RunState<AdvertisementsRun>(); }

const char* MediationName(SupportedMediation m) {
  return m == SupportedMediation::PercentMediation ? "PercentMediation" : "OrderMediation";
}

// Reads back what SetUserConsent and SetCCPAConsent write: 1 is Accept and 2 is Deny. A missing
// key or any other number counts as Unset.
UserConsent StoredConsent(const char* key) {
  if (!engine::Stores::Prefs().HasKey(key)) return UserConsent::Unset;
  int v = engine::Stores::Prefs().GetInt(key);
  return v == 1 ? UserConsent::Accept : v == 2 ? UserConsent::Deny : UserConsent::Unset;
}

// Keeps the order of the list, so an index that MediationSelection returns for the settings is
// also valid for the advertisers they came from.
std::vector<MediationSettings> SettingsOf(const std::vector<Advertiser>& list) {
  std::vector<MediationSettings> out;
  out.reserve(list.size());
  for (const Advertiser& a : list) out.push_back(a.mediationSettings);
  return out;
}

}  // namespace

// The switch has no default; a value outside it falls through to nullptr, which RunInitialization
// skips.
ICustomAds* AddAdapter(engine::GameObject& go, SupportedAdvertisers advertiser) {
  switch (advertiser) {
    case SupportedAdvertisers::Admob: return go.AddComponent<CustomAdmob>();
    case SupportedAdvertisers::Vungle: return go.AddComponent<CustomVungle>();
    case SupportedAdvertisers::AdColony: return go.AddComponent<CustomAdColony>();
    case SupportedAdvertisers::Chartboost: return go.AddComponent<CustomChartboost>();
    case SupportedAdvertisers::Unity: return go.AddComponent<CustomEngineAds>();
    case SupportedAdvertisers::Heyzap: return go.AddComponent<CustomHeyzap>();
    case SupportedAdvertisers::AppLovin: return go.AddComponent<CustomAppLovin>();
    case SupportedAdvertisers::Facebook: return go.AddComponent<CustomFacebook>();
    case SupportedAdvertisers::MoPub: return go.AddComponent<CustomMoPub>();
    case SupportedAdvertisers::IronSource: return go.AddComponent<CustomIronSource>();
    case SupportedAdvertisers::Pangle: return go.AddComponent<CustomPangle>();
  }
  return nullptr;
}

Advertisements& Advertisements::Instance() {
  AdvertisementsRun& run = Run();
  if (Advertisements* a = run.instance.Get()) return *a;
  engine::GameObject* go = engine::GameObject::Create(kObjectName);
  // The object has to outlive scene changes, because the lists hold raw pointers to adapters that
  // are components on it.
  engine::KeepAcrossScenes(go);
  auto* made = go->AddComponent<Advertisements>();
  run.instance = made;
  return *made;
}

// Looks the run state up without creating it, so asking does not bring the layer into being as
// Instance would. DebugOn works the same way.
bool Advertisements::initialized() {
  const AdvertisementsRun* run = engine::FindRunState<AdvertisementsRun>();
  const Advertisements* a = run ? run->instance.Get() : nullptr;
  return a && a->started_;
}

bool Advertisements::DebugOn() {
  const AdvertisementsRun* run = engine::FindRunState<AdvertisementsRun>();
  const Advertisements* a = run ? run->instance.Get() : nullptr;
  return a && a->debug;
}

// Has to come before Initialize to take effect, since RunInitialization reads the choice once and
// keeps its own copy in adSettings.
void Advertisements::UseSettings(std::optional<AdSettings> settings) {
  Run().settings = std::move(settings);
  Run().useSettings = Run().settings.has_value();
}

void Advertisements::DebugLine(const std::string& line) const {
  if (!debug) return;
  engine::Log::Info(line);
  ScreenWriter::Write(line);
}

void Advertisements::Initialize(std::function<void()> completedCallback) {
  if (completedCallback) OnInitialziationCompleted.Add(std::move(completedCallback));
  if (started_) return;
  // Set before the work begins, so an Initialize call made from an adapter or a completion
  // callback returns above instead of starting a second round.
  started_ = true;
  RunInitialization();
}

void Advertisements::RunInitialization() {
  adSettings = Run().useSettings ? Run().settings : AdSettings::Load();
  if (!adSettings) {
    engine::Log::Error(kMissingAsset);
    return;
  }
  bannerMediation = adSettings->bannerMediation;
  interstitialMediation = adSettings->interstitialMediation;
  rewardedMediation = adSettings->rewardedMediation;
  // Must be set before the adapters are started below: an adapter such as CustomAppLovin copies
  // DebugOn() in its InitializeAds.
  debug = adSettings->debugMode;
  // EnabledNetworks leaves out, with an error, a network whose SDK is used without mediation
  // settings: it could not be placed in any list.
  for (AdSettings::EnabledNetwork& n : adSettings->EnabledNetworks()) {
    ICustomAds* adapter = AddAdapter(*gameObject(), n.advertiser);
    if (!adapter) continue;
    allAdvertisers.push_back({adapter, n.advertiser, std::move(n.mediation), std::move(n.platforms)});
  }
  // Read from the preferences, so a choice stored before the start, or in an earlier session,
  // reaches each adapter with its first call.
  const UserConsent consent = GetUserConsent(), ccpa = GetCCPAConsent();
  if (debug) {
    ScreenWriter::Write(std::string("User GDPR consent is set to: ") + UserConsentName(consent));
    ScreenWriter::Write(std::string("User CCPA consent is set to: ") + UserConsentName(ccpa));
  }
  for (Advertiser& a : allAdvertisers) a.advertiserScript->InitializeAds(consent, ccpa, a.platformSettings);
  // The lists are built before the event is raised, so a completion callback can already ask for
  // an ad.
  ApplySettings();
  OnInitialziationCompleted.Raise();
}

void Advertisements::ApplySettings() {
  DebugLine(std::string("Banner mediation type: ") + MediationName(bannerMediation));
  DebugLine(std::string("Interstitial mediation type: ") + MediationName(interstitialMediation));
  DebugLine(std::string("Rewarded mediation type: ") + MediationName(rewardedMediation));
  const std::vector<MediationSettings> all = SettingsOf(allAdvertisers);
  // List returns positions in all, which match those in allAdvertisers. Each output list is
  // cleared first, so a rebuild after a server update leaves no old entries behind.
  auto build = [&](SupportedAdTypes type, SupportedMediation mode, std::vector<Advertiser>& out) {
    out.clear();
    for (std::size_t i : MediationSelection::List(all, type, mode)) out.push_back(allAdvertisers[i]);
  };
  build(SupportedAdTypes::Banner, bannerMediation, bannerAdvertisers);
  build(SupportedAdTypes::Interstitial, interstitialMediation, interstitialAdvertisers);
  build(SupportedAdTypes::Rewarded, rewardedMediation, rewardedAdvertisers);
  if (interstitialMediation == SupportedMediation::OrderMediation)
    for (const Advertiser& a : allAdvertisers)
      engine::Log::Info(a.mediationSettings.advertiserName + " interstitial order " +
                        std::to_string(a.mediationSettings.interstitialSettings.Order()));
}

// Takes over the modes, then rebuilds allAdvertisers in the order of the server's entries,
// matching by network. Entries for networks without an adapter here are passed over. With A, B and
// C active and an order naming C, X, A, the result is C, A.
void Advertisements::UpdateSettings(const AdOrder& adOrder) {
  bannerMediation = adOrder.bannerMediation;
  interstitialMediation = adOrder.interstitialMediation;
  rewardedMediation = adOrder.rewardedMediation;
  std::vector<Advertiser> next;
  for (const MediationSettings& entry : adOrder.advertisers)
    for (Advertiser& a : allAdvertisers)
      if (a.mediationSettings.advertiser == entry.advertiser) {
        a.mediationSettings = entry;
        next.push_back(a);
      }
  // If no entry matched, the current networks and their settings stay, so an empty order cannot
  // leave the layer without networks; the new mediation modes apply all the same.
  if (!next.empty()) {
    // A network named twice keeps the later entry's settings in both places.
    for (Advertiser& n : next)
      for (const Advertiser& a : allAdvertisers)
        if (a.advertiser == n.advertiser) n.mediationSettings = a.mediationSettings;
    allAdvertisers = std::move(next);
  }
  DebugLine("File Config Loaded");
  // The per-type lists still hold copies of the old settings until this call rebuilds them.
  ApplySettings();
}

// Chooses a network and returns its position in list, not in allAdvertisers. A named network comes
// first if it is ready; otherwise the mode decides among the ready ones, in list order or by
// weighted draw. The result is empty when no network is ready, and callers must check it before
// indexing.
std::optional<std::size_t> Advertisements::Pick(const std::vector<Advertiser>& list, SupportedAdTypes type,
                                                SupportedMediation mode,
                                                const std::function<bool(const Advertiser&)>& ready,
                                                std::optional<SupportedAdvertisers> named) {
  const std::vector<MediationSettings> settings = SettingsOf(list);
  std::vector<std::size_t> order(list.size());
  // The list was already put in selection order by ApplySettings, so plain ascending positions
  // express that order.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto isReady = [&](std::size_t i) { return ready(list[i]); };
  if (named) {
    for (std::size_t i : order)
      if (list[i].advertiser == *named) {
        const bool available = isReady(i);
        // Two wordings are enough, because LoadBanner handles a named banner network itself and
        // calls Pick without a name.
        DebugLine(std::string(type == SupportedAdTypes::Rewarded ? "Rewarded Video from " : "Interstitial from ") +
                  AdvertiserName(*named) + (available ? " is available" : " is NOT available"));
        if (available) return i;
        // A named network that is not ready ends only this search; the normal pick below still
        // runs.
        break;
      }
  }
  if (mode == SupportedMediation::OrderMediation) return MediationSelection::UseOrder(order, isReady);
  MediationSelection::Draw draw = draw_ ? draw_ : [](std::int64_t total) -> std::int64_t {
    // Range takes ints, so a total above the int maximum is cut to it. A total of 100 asks for
    // Range(0, 100), whose upper end is exclusive for integers.
    const int top = static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
    return engine::Random::Range(0, top);
  };
  std::optional<std::size_t> chosen = MediationSelection::UsePercent(settings, order, type, isReady, draw);
  if (chosen) DebugLine("SHOW AD FROM: " + list[*chosen].mediationSettings.advertiserName);
  return chosen;
}

// Asks the adapters directly instead of calling Pick, so checking availability uses up no random
// draw and writes no debug lines.
bool Advertisements::IsRewardVideoAvailable() {
  for (const Advertiser& a : rewardedAdvertisers)
    if (a.advertiserScript->IsRewardVideoAvailable()) return true;
  return false;
}

bool Advertisements::IsInterstitialAvailable() {
  for (const Advertiser& a : interstitialAdvertisers)
    if (a.advertiserScript->IsInterstitialAvailable()) return true;
  return false;
}

namespace {
bool RewardedReady(const Advertiser& a) { return a.advertiserScript->IsRewardVideoAvailable(); }
bool InterstitialReady(const Advertiser& a) { return a.advertiserScript->IsInterstitialAvailable(); }
// A network already tried for the current request is left out, even if it still reports a banner.
// This is what makes the failover move on and finally end.
bool BannerReady(const Advertiser& a) {
  return a.advertiserScript->IsBannerAvailable() && !a.advertiserScript->BannerAlreadyUsed();
}
}  // namespace

// When no network is ready the call returns without invoking the callback, so a caller that waits
// for it should ask IsRewardVideoAvailable first. The other rewarded and interstitial overloads
// behave the same way.
void Advertisements::ShowRewardedVideo(RewardedCompleted onCompleted) {
  auto i = Pick(rewardedAdvertisers, SupportedAdTypes::Rewarded, rewardedMediation, RewardedReady);
  if (!i) return;
  DebugLine("Rewarded video loaded from " + rewardedAdvertisers[*i].advertiserScript->Description());
  rewardedAdvertisers[*i].advertiserScript->ShowRewardVideo(std::move(onCompleted));
}

// Differs from the first overload in the callback type alone: the adapter also passes the name of
// the network that served the video.
void Advertisements::ShowRewardedVideo(RewardedCompletedWithAdvertiser onCompleted) {
  auto i = Pick(rewardedAdvertisers, SupportedAdTypes::Rewarded, rewardedMediation, RewardedReady);
  if (!i) return;
  DebugLine("Rewarded video loaded from " + rewardedAdvertisers[*i].advertiserScript->Description());
  rewardedAdvertisers[*i].advertiserScript->ShowRewardVideo(std::move(onCompleted));
}

void Advertisements::ShowRewardedVideo(SupportedAdvertisers advertiser, RewardedCompleted onCompleted) {
  // A network the list does not hold is not an error of the caller: the normal pick serves it.
  auto i = Pick(rewardedAdvertisers, SupportedAdTypes::Rewarded, rewardedMediation, RewardedReady, advertiser);
  if (!i) return;
  rewardedAdvertisers[*i].advertiserScript->ShowRewardVideo(std::move(onCompleted));
}

void Advertisements::ShowInterstitial(InterstitialClosed onClosed) {
  // The names are joined only in debug mode, which spares normal requests the string work.
  if (debug) {
    std::string names;
    for (const Advertiser& a : interstitialAdvertisers) names += a.mediationSettings.advertiserName + ", ";
    DebugLine("TEEEEST Order: " + names);
  }
  auto i = Pick(interstitialAdvertisers, SupportedAdTypes::Interstitial, interstitialMediation, InterstitialReady);
  if (!i) return;
  DebugLine("Interstitial loaded from " + interstitialAdvertisers[*i].advertiserScript->Description());
  interstitialAdvertisers[*i].advertiserScript->ShowInterstitial(std::move(onClosed));
}

void Advertisements::ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) {
  auto i = Pick(interstitialAdvertisers, SupportedAdTypes::Interstitial, interstitialMediation, InterstitialReady);
  if (!i) return;
  DebugLine("Interstitial loaded from " + interstitialAdvertisers[*i].advertiserScript->Description());
  interstitialAdvertisers[*i].advertiserScript->ShowInterstitial(std::move(onClosed));
}

// The name is a preference, not a demand: if that network is absent or not ready, another ready
// one may show the ad.
void Advertisements::ShowInterstitial(SupportedAdvertisers advertiser, InterstitialClosed onClosed) {
  auto i = Pick(interstitialAdvertisers, SupportedAdTypes::Interstitial, interstitialMediation, InterstitialReady,
                advertiser);
  if (!i) return;
  interstitialAdvertisers[*i].advertiserScript->ShowInterstitial(std::move(onClosed));
}

void Advertisements::ShowBanner(BannerPosition position, BannerType bannerType) {
  if (!CanShowAds()) return;
  // Clears the marks of the previous request so that each network can be tried again. This and the
  // hideBanners reset must precede LoadBanner, since a failure report consults both.
  for (Advertiser& a : bannerAdvertisers) a.advertiserScript->ResetBannerUsage();
  hideBanners = false;
  LoadBanner(std::nullopt, position, bannerType);
}

void Advertisements::ShowBanner(SupportedAdvertisers advertiser, BannerPosition position, BannerType bannerType) {
  if (!CanShowAds()) return;
  for (Advertiser& a : bannerAdvertisers) a.advertiserScript->ResetBannerUsage();
  hideBanners = false;
  LoadBanner(advertiser, position, bannerType);
}

// Makes one attempt, either with the named network or with the one Pick returns. The failover
// calls it again without a name, so a named network gets one direct try and the rest follow the
// normal mediation.
void Advertisements::LoadBanner(std::optional<SupportedAdvertisers> named, BannerPosition position,
                                BannerType bannerType) {
  engine::Ref<Advertisements> self(this);
  // Holds a Ref instead of this, because the adapter keeps the callback until its SDK answers and
  // the layer may be gone by then.
  BannerDisplayed result = [self](bool success, BannerPosition p, BannerType t) {
    if (Advertisements* a = self.Get()) a->BannerDisplayedResult(success, p, t);
  };
  if (named) {
    for (Advertiser& a : bannerAdvertisers)
      if (a.advertiser == *named) {
        DebugLine("Specific banner loaded from " + a.advertiserScript->Description());
        // The named network is asked without checking BannerReady; if it cannot deliver, its
        // failure report starts the failover. Moving result here is fine for the code below
        // because this branch returns.
        a.advertiserScript->ShowBanner(position, bannerType, std::move(result));
        return;
      }
    DebugLine(AdvertiserName(*named) + " has no banner ads");
  }
  auto i = Pick(bannerAdvertisers, SupportedAdTypes::Banner, bannerMediation, BannerReady);
  if (!i) {
    // Also the end of a failover in which every listed network was tried or had no banner.
    isBannerOnScreen = false;
    DebugLine("No Banners Available");
    return;
  }
  DebugLine("Banner loaded from " + bannerAdvertisers[*i].advertiserScript->Description());
  bannerAdvertisers[*i].advertiserScript->ShowBanner(position, bannerType, std::move(result));
}

// Receives the adapter's answer together with the position and type, which are needed to repeat
// the same request elsewhere. With A and B listed, a failure of A leads to B; if B fails too, both
// are marked as used and LoadBanner reports that none is available. The loop relies on an adapter
// marking itself as used before it answers.
void Advertisements::BannerDisplayedResult(bool success, BannerPosition position, BannerType bannerType) {
  if (success) {
    isBannerOnScreen = true;
    DebugLine("Banner is on screen");
    return;
  }
  if (debug) {
    engine::Log::Info("Banner failed to load -> trying another advertiser");
    ScreenWriter::Write(std::string("Banner failed to load -> trying another advertiser hideBanners=") +
                        (hideBanners ? "True" : "False"));
  }
  // HideBanner was called while the banner was still loading, so a failure must not bring up
  // another network's banner.
  if (hideBanners) {
    DebugLine("Stop Loading Banners");
    return;
  }
  LoadBanner(std::nullopt, position, bannerType);
}

void Advertisements::HideBanner() {
  if (debug) {
    engine::Log::Info("Hide Banners");
    ScreenWriter::Write("Hide banners");
  }
  // Stays set until the next ShowBanner, so a load failure that arrives later stops the failover.
  hideBanners = true;
  // Goes through allAdvertisers rather than the banner list, so hiding does not depend on which
  // networks the banner mediation currently holds.
  for (Advertiser& a : allAdvertisers) a.advertiserScript->HideBanner();
  isBannerOnScreen = false;
}

// Ignores the used marks that BannerReady checks, because ShowBanner clears them before it picks.
bool Advertisements::IsBannerAvailable() {
  if (!CanShowAds()) return false;
  for (const Advertiser& a : bannerAdvertisers)
    if (a.advertiserScript->IsBannerAvailable()) return true;
  return false;
}

bool Advertisements::UserConsentWasSet() { return engine::Stores::Prefs().HasKey(kUserConsentKey); }
bool Advertisements::CCPAConsentWasSet() { return engine::Stores::Prefs().HasKey(kCcpaConsentKey); }
UserConsent Advertisements::GetUserConsent() { return StoredConsent(kUserConsentKey); }
UserConsent Advertisements::GetCCPAConsent() { return StoredConsent(kCcpaConsentKey); }

void Advertisements::SetUserConsent(bool accept) {
  // Stored before UpdateConsents, which reads the value back from the preferences. The numbers
  // must match those in StoredConsent.
  engine::Stores::Prefs().SetInt(kUserConsentKey, accept ? 1 : 2);
  UpdateConsents();
}

void Advertisements::SetCCPAConsent(bool accept) {
  engine::Stores::Prefs().SetInt(kCcpaConsentKey, accept ? 1 : 2);
  UpdateConsents();
}

void Advertisements::UpdateConsents() {
  // Before the start there are no adapters to tell; RunInitialization will read the stored values
  // itself.
  if (!started_) return;
  const UserConsent consent = GetUserConsent(), ccpa = GetCCPAConsent();
  for (Advertiser& a : allAdvertisers) a.advertiserScript->UpdateConsent(consent, ccpa);
}

// Stores 0 when ads are allowed again instead of deleting the key; CanShowAds treats both as
// allowed. Turning ads back on does not bring a hidden banner back, which takes a new ShowBanner.
void Advertisements::RemoveAds(bool remove) {
  engine::Stores::Prefs().SetInt(kRemoveAdsKey, remove ? 1 : 0);
  if (remove) HideBanner();
}

bool Advertisements::CanShowAds() {
  return !engine::Stores::Prefs().HasKey(kRemoveAdsKey) || engine::Stores::Prefs().GetInt(kRemoveAdsKey) == 0;
}

// Writes to the log whether or not debug is on, unlike DebugLine.
void Advertisements::DisplayAdvertisers(const std::vector<Advertiser>& list) const {
  for (const Advertiser& a : list)
    engine::Log::Info(a.mediationSettings.advertiserName + " banner order " +
                      std::to_string(a.mediationSettings.bannerSettings.Order()) + " interstitial order " +
                      std::to_string(a.mediationSettings.interstitialSettings.Order()) + " rewarded order " +
                      std::to_string(a.mediationSettings.rewardedSettings.Order()));
}

}  // namespace network
