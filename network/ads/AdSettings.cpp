/*
 * Turns the settings asset's JSON into an AdSettings and answers lookups on the result. Load
 * fetches the asset and hands it to FromJson, which walks the document with nested Readers, one
 * per JSON object, all reporting into the same error string. The helpers for ids, platforms and ad
 * types fill plain structs, and the finished settings replace the caller's only if no fault was
 * found. EnabledNetworks then joins the two lists, SDK use and mediation, into what the mediation
 * layer can create.
 */
#include "network/ads/AdSettings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/JsonObjectReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace network {

namespace {
using json = nlohmann::json;

// Reads the members of one JSON object; the first fault is kept, named by its full path.
class Reader : public engine::JsonObjectReader {
 public:
  using JsonObjectReader::JsonObjectReader;

  // An enumeration by name or by its number among names.
  template <typename E, std::size_t N>
  void Enum(const char* key, const std::array<std::string_view, N>& names, E& out) {
    // An absent member leaves out as it was, so the default set in the struct stands.
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
      // Names must match exactly, case included. The index found becomes the enumeration value, so
      // each name table has to keep the order of its enumeration.
      for (std::size_t i = 0; i < N; ++i)
        if (names[i] == v->get<std::string>()) {
          out = static_cast<E>(i);
          return;
        }
    } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() < std::int64_t(N)) {
      out = static_cast<E>(v->get<std::int64_t>());
      return;
    }
    // Lists the accepted names for the message, for example: one of "OrderMediation",
    // "PercentMediation". Numbers outside the table end here too: with three platforms, 2 is read
    // as Windows and 3 is a fault.
    std::string expected = "one of";
    for (std::size_t i = 0; i < N; ++i) expected += std::string(i ? ", \"" : " \"") + std::string(names[i]) + "\"";
    Fail(key, expected.c_str());
  }
  // Calls read(child reader, index) for each element of an array of objects.
  template <typename Read>
  void Objects(const char* key, Read&& read) {
    const json* v = Find(key);
    if (!v || v->is_null()) return;
    if (!v->is_array()) {
      Fail(key, "an array of objects");
      return;
    }
    // Stops at the first fault, so later elements cannot add to or replace its message.
    for (std::size_t i = 0; i < v->size() && ok(); ++i) {
      // Extends the path with the index, so a fault inside the second element is reported under
      // "mediationSettings[1]".
      std::string at = Path(key) + "[" + std::to_string(i) + "]";
      if (!(*v)[i].is_object()) {
        FailAt(at + " must be an object");
        return;
      }
      // The child gets this reader's error_, which is how a fault deep in the document reaches the
      // outermost reader's ok().
      Reader child((*v)[i], error_, at);
      read(child);
    }
  }
  template <typename Read>
  void Object(const char* key, Read&& read) {
    const json* v = Find(key);
    if (!v || v->is_null()) return;
    if (!v->is_object()) {
      Fail(key, "an object");
      return;
    }
    Reader child(*v, error_, Path(key));
    read(child);
  }
};

// Positions are cast to SupportedAdvertisers, so a new network's name goes at the index equal to
// its enumeration value.
constexpr std::array<std::string_view, 11> kAdvertisers = {"Admob",    "Vungle",   "AdColony", "Chartboost",
                                                           "Unity",    "Heyzap",   "AppLovin", "Facebook",
                                                           "MoPub",    "IronSource", "Pangle"};
constexpr std::array<std::string_view, 2> kMediations = {"OrderMediation", "PercentMediation"};
constexpr std::array<std::string_view, 3> kPlatforms = {"Android", "iOS", "Windows"};

void ReadId(Reader& r, const char* key, AdvertiserId& out) {
  r.Object(key, [&](Reader& c) {
    c.String("id", out.id);
    c.String("displayName", out.displayName);
    // An id without a display name counts as not required. This has to come after displayName is
    // read and before the explicit "notRequired", which overrides it.
    out.notRequired = out.displayName.empty();
    c.Bool("notRequired", out.notRequired);
  });
}

void ReadPlatform(Reader& r, PlatformSettings& p) {
  r.Enum("platform", kPlatforms, p.platform);
  r.Bool("enabled", p.enabled);
  ReadId(r, "appId", p.appId);
  ReadId(r, "idBanner", p.idBanner);
  ReadId(r, "idInterstitial", p.idInterstitial);
  ReadId(r, "idRewarded", p.idRewarded);
  r.Bool("hasBanner", p.hasBanner);
  r.Bool("hasInterstitial", p.hasInterstitial);
  r.Bool("hasRewarded", p.hasRewarded);
  r.Bool("directedForChildren", p.directedForChildren);
}

// The shared values are applied first and the per-platform ones after, whatever their order in the
// JSON. "order": 3 with "orderiOS": 0 therefore gives 3 on Android, 0 on iOS and 3 on Windows.
void ReadAdType(Reader& r, const char* key, AdTypeSettings& t) {
  r.Object(key, [&](Reader& c) {
    int v = 0;
    if (c.Int("order", v)) t.SetOrder(v);
    if (c.Int("weight", v)) t.SetWeight(v);
    if (c.Int("percent", v)) t.SetPercent(v);
    c.Int("orderAndroid", t.orderAndroid);
    c.Int("orderiOS", t.orderiOS);
    c.Int("orderWindows", t.orderWindows);
    c.Int("weightAndroid", t.weightAndroid);
    c.Int("weightiOS", t.weightiOS);
    c.Int("weightWindows", t.weightWindows);
    c.Int("percentAndroid", t.percentAndroid);
    c.Int("percentiOS", t.percentiOS);
    c.Int("percentWindows", t.percentWindows);
  });
}

}  // namespace

const AdTypeSettings& MediationSettings::For(SupportedAdTypes type) const {
  switch (type) {
    case SupportedAdTypes::Interstitial: return interstitialSettings;
    case SupportedAdTypes::Rewarded: return rewardedSettings;
    case SupportedAdTypes::Banner: break;
  }
  // Serves Banner and also a value outside the enumeration, so a reference can be returned in
  // every case.
  return bannerSettings;
}

// The pointer leads into mediationSettings and is good only until that vector is changed or
// destroyed.
const MediationSettings* AdSettings::GetAdvertiserSettings(SupportedAdvertisers advertiser) const {
  for (const MediationSettings& m : mediationSettings)
    if (m.advertiser == advertiser) return &m;
  return nullptr;
}

// Returns a copy. The search ends at the first entry for the network, even when that entry's list
// is empty.
std::vector<PlatformSettings> AdSettings::GetPlaftormSettings(SupportedAdvertisers advertiser) const {
  for (const AdvertiserSettings& a : advertiserSettings)
    if (a.advertiser == advertiser) return a.platformSettings;
  return {};
}

std::vector<AdSettings::EnabledNetwork> AdSettings::EnabledNetworks() const {
  using A = SupportedAdvertisers;
  // This order decides the result, not the order in the asset; it differs from the name table,
  // with Pangle ahead of Facebook. A network missing from this list is never returned.
  static constexpr A kCreationOrder[] = {A::Admob,  A::Vungle,   A::AdColony, A::Chartboost, A::Unity,     A::Heyzap,
                                         A::AppLovin, A::Pangle, A::Facebook, A::MoPub,      A::IronSource};
  std::vector<EnabledNetwork> out;
  for (A advertiser : kCreationOrder) {
    const AdvertiserSettings* entry = nullptr;
    for (const AdvertiserSettings& a : advertiserSettings)
      if (a.advertiser == advertiser) {
        entry = &a;
        break;
      }
    // Only the first entry counts: if it has useSDK off, a later duplicate with it on does not
    // enable the network.
    if (!entry || !entry->useSDK) continue;
    const MediationSettings* mediation = GetAdvertiserSettings(advertiser);
    if (!mediation) {
      engine::Log::Error(std::string(kAssetName) + ": " + AdvertiserName(advertiser) +
                         " is enabled without mediation settings and is left out");
      continue;
    }
    // Settings and platforms are copied, so the result does not depend on this AdSettings staying
    // alive. The platforms' own enabled flags are not looked at here.
    out.push_back({advertiser, *mediation, entry->platformSettings});
  }
  return out;
}

bool AdSettings::FromJson(const json& asset, AdSettings& out, std::string& error) {
  error.clear();
  if (!asset.is_object()) {
    error = "AdSettingsData: the settings asset must be a JSON object";
    return false;
  }
  // Everything is read into a local object, which keeps out unchanged on failure. Members the
  // asset omits keep the defaults from the struct.
  AdSettings s;
  Reader a(asset, error, "");
  a.Objects("mediationSettings", [&](Reader& r) {
    MediationSettings m;
    // Without this check an entry lacking its network would silently count as Admob, the field's
    // default.
    if (!r.Has("advertiser")) {
      error = r.path() + ".advertiser is missing";
      return;
    }
    r.Enum("advertiser", kAdvertisers, m.advertiser);
    // Derived from the value just read, so the name is the same whether the asset used a name or a
    // number.
    m.advertiserName = AdvertiserName(m.advertiser);
    ReadAdType(r, "bannerSettings", m.bannerSettings);
    ReadAdType(r, "interstitialSettings", m.interstitialSettings);
    ReadAdType(r, "rewardedSettings", m.rewardedSettings);
    s.mediationSettings.push_back(m);
  });
  a.Objects("advertiserSettings", [&](Reader& r) {
    AdvertiserSettings adv;
    if (!r.Has("advertiser")) {
      error = r.path() + ".advertiser is missing";
      return;
    }
    r.Enum("advertiser", kAdvertisers, adv.advertiser);
    r.Bool("useSDK", adv.useSDK);
    r.String("preprocessorDirective", adv.preprocessorDirective);
    r.String("sdkLink", adv.sdkLink);
    r.Objects("platformSettings", [&](Reader& p) {
      PlatformSettings platform;
      ReadPlatform(p, platform);
      adv.platformSettings.push_back(platform);
    });
    s.advertiserSettings.push_back(adv);
  });
  a.Bool("debugMode", s.debugMode);
  a.Bool("enableATT", s.enableATT);
  a.String("nativePopupText", s.nativePopupText);
  a.Enum("bannerMediation", kMediations, s.bannerMediation);
  a.Enum("interstitialMediation", kMediations, s.interstitialMediation);
  a.Enum("rewardedMediation", kMediations, s.rewardedMediation);
  a.String("externalFileUrl", s.externalFileUrl);
  // One check after all reading is enough, since a faulty document's partial result in s is simply
  // dropped.
  if (!a.ok()) {
    error = "AdSettingsData: " + error;
    return false;
  }
  out = std::move(s);
  return true;
}

std::optional<AdSettings> AdSettings::Load() {
  // A failed load and a failed parse both end in a logged reason and an empty optional, so callers
  // need only test the result.
  engine::LoadResult<json> asset = engine::Resources::LoadJson(std::string("settings/") + kAssetName);
  if (!asset) {
    engine::Log::Error(asset.error);
    return std::nullopt;
  }
  AdSettings settings;
  std::string error;
  if (!FromJson(asset.value, settings, error)) {
    engine::Log::Error(error);
    return std::nullopt;
  }
  return settings;
}

}  // namespace network
