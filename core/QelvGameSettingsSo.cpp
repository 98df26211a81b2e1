/*
 * Builds one settings record from two JSON objects. A first reader takes the switches, templates
 * and remote keys from the asset, then a second takes the links, keys and tokens from the
 * deployment object. Both fill a local record and report through the same error string, which is
 * judged once after each batch rather than after each member. The caller's record is replaced only
 * when both batches pass. GetUrl later pairs a link with the remote key that goes with it.
 */
#include "core/QelvGameSettingsSo.h"

#include <algorithm>
#include <initializer_list>

#include "engine/JsonObjectReader.h"

namespace core {

namespace {
using json = nlohmann::json;

// The settings asset's members; a fault names its member in quotes.
class Reader : public engine::JsonObjectReader {
 public:
  Reader(const json& source, std::string& error) : JsonObjectReader(source, error, {}, Naming::Quoted) {}

  // Replaces the list only with a complete, valid array; a missing or null member leaves the
  // default.
  void Strings(const char* key, std::vector<std::string>& out) {
    const json* v = Find(key);
    if (!v || v->is_null()) return;
    // One wrong element rejects the whole list, so ["Menu", 3] is a fault. An empty array passes,
    // since all_of is true for an empty range, and it empties the list.
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const json& e) { return e.is_string(); })) {
      Fail(key, "an array of strings");
      return;
    }
    out = v->get<std::vector<std::string>>();
  }
  // {"r":..,"g":..,"b":..,"a":..} with floats from 0 to 1, or "#rrggbb[aa]".
  void ColorValue(const char* key, engine::Color& out) {
    const json* v = Find(key);
    // Only an absent member is passed over. A null gets no exception here, as it does in Strings:
    // it is neither a string nor an object and so ends as a fault.
    if (!v) return;
    if (v->is_string()) {
      // Parsed into a local first, so a string that does not parse leaves the default colour in
      // place.
      engine::Color c;
      if (engine::Color::Parse(v->get<std::string>().c_str(), c)) out = c;
      else Fail(key, "a colour");
      return;
    }
    if (!v->is_object()) {
      Fail(key, "a colour");
      return;
    }
    // Parts left out stay 0, alpha included: {"r":1} gives red with zero alpha, which is invisible
    // where alpha is honoured.
    engine::Color c{0, 0, 0, 0};
    // The two arrays run in parallel: the member called names[i] is stored through parts[i], so
    // their orders must match.
    float* parts[] = {&c.r, &c.g, &c.b, &c.a};
    const char* names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
      auto it = v->find(names[i]);
      if (it == v->end()) continue;
      // Both ends are allowed: 0 and 1 pass, 1.5 does not. A fault in a later part discards the
      // earlier ones as well, because they were written only to the local colour.
      if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1) {
        Fail(key, "a colour with parts from 0 to 1");
        return;
      }
      *parts[i] = it->get<float>();
    }
    out = c;
  }
};
}  // namespace

std::pair<std::string, std::string> QelvGameSettingsSo::GetUrl(UrlType type) const {
  switch (type) {
    case UrlType::UpdateAndroid: return {urlRemoteKeyUpdateAndroid, urlUpdateAndroid};
    case UrlType::UpdateIos: return {urlRemoteKeyUpdateIos, urlUpdateIos};
    case UrlType::Merch: return {urlRemoteKeyMerch, urlMerch};
    case UrlType::YouTube: return {urlRemoteKeyYoutube, urlYoutube};
    case UrlType::Discord: return {urlRemoteKeyDiscord, urlDiscord};
    case UrlType::TicTok: return {urlRemoteKeyTikTok, urlTikTok};
    case UrlType::Instagram: return {urlRemoteKeyInstagram, urlInstagram};
    // Leaves the switch to share the final return with values outside the enumeration, so every
    // path returns a pair.
    case UrlType::Site: break;
  }
  return {urlRemoteKeySite, urlSite};
}

bool QelvGameSettingsSo::FromJson(const json& asset, const json& deployment, QelvGameSettingsSo& out,
                                  std::string& error) {
  // Cleared first so that text left from an earlier call cannot end up in this call's message.
  error.clear();
  if (!asset.is_object()) {
    error = "the settings asset must be a JSON object";
    return false;
  }
  // Filled apart from out, so a false return leaves the caller's record as it was.
  QelvGameSettingsSo s;
  Reader a(asset, error);
  a.Strings("gameScenes", s.gameScenes);
  a.ColorValue("splashScreenColor", s.splashScreenColor);
  a.Bool("adEnabled", s.adEnabled);
  a.Bool("isPlaymodeNoCore", s.isPlaymodeNoCore);
  a.String("tempForEditorDevelop", s.tempForEditorDevelop);
  a.Bool("isStorePortalAndroid", s.isStorePortalAndroid);
  a.Bool("debugConsoleInRelease", s.debugConsoleInRelease);
  a.Bool("debugConsoleInDebug", s.debugConsoleInDebug);
  a.String("debugConsoleTemplate", s.debugConsoleTemplate);
  a.Bool("fpsConsoleInRelease", s.fpsConsoleInRelease);
  a.Bool("fpsConsoleInDebug", s.fpsConsoleInDebug);
  a.String("fpsConsoleTemplate", s.fpsConsoleTemplate);
  a.Bool("qelvAnalyticsEnabled", s.qelvAnalyticsEnabled);
  a.String("qelvAnalyticsTemplate", s.qelvAnalyticsTemplate);
  a.Bool("facebookEnabled", s.facebookEnabled);
  a.Bool("facebookInEditorEnabled", s.facebookInEditorEnabled);
  a.Bool("secondAnalyticsEnabled", s.secondAnalyticsEnabled);
  a.Bool("secondAnalyticsInEditorEnabled", s.secondAnalyticsInEditorEnabled);
  a.String("secondAnalyticsTemplate", s.secondAnalyticsTemplate);
  a.Bool("partnerAnalyticsEnabled", s.partnerAnalyticsEnabled);
  a.Bool("partnerAnalyticsInEditorEnabled", s.partnerAnalyticsInEditorEnabled);
  a.Bool("secondAttributionEnabled", s.secondAttributionEnabled);
  a.Bool("secondAttributionEnabledInEditor", s.secondAttributionEnabledInEditor);
  a.String("secondAttributionTemplate", s.secondAttributionTemplate);
  a.Bool("attributionEnabled", s.attributionEnabled);
  a.Bool("attributionEnabledInEditor", s.attributionEnabledInEditor);
  a.Bool("appAnalyticsEnabled", s.appAnalyticsEnabled);
  a.Bool("appAnalyticsInEditor", s.appAnalyticsInEditor);
  a.Bool("usageAnalyticsEnabled", s.usageAnalyticsEnabled);
  a.Bool("usageAnalyticsEnabledInEditor", s.usageAnalyticsEnabledInEditor);
  a.String("urlRemoteKeySite", s.urlRemoteKeySite);
  a.String("urlRemoteKeyUpdateAndroid", s.urlRemoteKeyUpdateAndroid);
  a.String("urlRemoteKeyUpdateIos", s.urlRemoteKeyUpdateIos);
  a.String("urlRemoteKeyMerch", s.urlRemoteKeyMerch);
  a.String("urlRemoteKeyYoutube", s.urlRemoteKeyYoutube);
  a.String("urlRemoteKeyDiscord", s.urlRemoteKeyDiscord);
  a.String("urlRemoteKeyTikTok", s.urlRemoteKeyTikTok);
  a.String("urlRemoteKeyInstagram", s.urlRemoteKeyInstagram);
  a.String("gameprefix", s.gameprefix);
  // Checked before the deployment is read, because both readers share the error string and the
  // prefix has to name the right source.
  if (!a.ok()) {
    error = "QelvGameSettings: " + error;
    return false;
  }

  // Every link defaults to the publisher's site; each may be given on its own.
  Reader d(deployment, error);
  // The order matters: the site is copied into all eight links first and the reads by name then
  // override it. With publisherSite A and urlDiscord B, Discord ends as B and the other seven as
  // A; copying afterwards would wipe B out. If neither is given, the links stay empty.
  std::string site;
  d.String("publisherSite", site);
  for (std::string* link : {&s.urlSite, &s.urlUpdateAndroid, &s.urlUpdateIos, &s.urlMerch, &s.urlYoutube, &s.urlDiscord,
                            &s.urlTikTok, &s.urlInstagram})
    *link = site;
  d.String("urlSite", s.urlSite);
  d.String("urlUpdateAndroid", s.urlUpdateAndroid);
  d.String("urlUpdateIos", s.urlUpdateIos);
  d.String("urlMerch", s.urlMerch);
  d.String("urlYoutube", s.urlYoutube);
  d.String("urlDiscord", s.urlDiscord);
  d.String("urlTikTok", s.urlTikTok);
  d.String("urlInstagram", s.urlInstagram);
  // Keys and tokens have no shared fallback; a missing one stays empty and is not a fault.
  d.String("secondAttributionIOSToken", s.secondAttributionIOSToken);
  d.String("secondAttributionAndroidToken", s.secondAttributionAndroidToken);
  d.String("attributionDevKey", s.attributionDevKey);
  d.String("attributionAppID", s.attributionAppID);
  d.String("attributionUWPAppID", s.attributionUWPAppID);
  d.String("appAnalyticsApiKey", s.appAnalyticsApiKey);
  d.String("usageAnalyticsIosApiKey", s.usageAnalyticsIosApiKey);
  d.String("usageAnalyticsAndroidApiKey", s.usageAnalyticsAndroidApiKey);
  if (!d.ok()) {
    error = "deployment settings \"core\": " + error;
    return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace core
