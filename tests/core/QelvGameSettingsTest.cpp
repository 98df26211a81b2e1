/*
 * Checks how the settings struct is built from two JSON sources, how the deployment file is read,
 * and how the online services are tried and retried. The parsing tests go through a small helper
 * or call FromJson directly, while the engine tests run a simulated engine whose log holds the
 * errors they count. TimedServices stands in for the real services and notes the game time of a
 * call before passing it on. The service tests install it, start the routine, step the game clock
 * and put the previous services back before they assert.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/QelvDeploymentSettings.h"
#include "core/QelvGameSettings.h"
#include "core/QelvGameSettingsSo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "sdk/SimulatedOnlineServices.h"

using core::QelvGameSettings;
using core::QelvGameSettingsSo;
using engine::LogLevel;
using nlohmann::json;

namespace {
// Parses both sources and fails the calling test, with the parser's error text, when they are
// refused. EXPECT does not stop the test, so the settings are returned even after a failed parse.
QelvGameSettingsSo Read(const json& asset, const json& deployment) {
  QelvGameSettingsSo s;
  std::string error;
  EXPECT_TRUE(QelvGameSettingsSo::FromJson(asset, deployment, s, error)) << error;
  return s;
}
}  // namespace

// Two empty objects must parse, and none of the values checked here comes from the input.
TEST(QelvGameSettingsSoTest, DefaultsOfANewAsset) {
  QelvGameSettingsSo s = Read(json::object(), json::object());
  EXPECT_EQ(QelvGameSettingsSo::SplashScreenSceneName, "[Qelv]SplashScreen");
  EXPECT_TRUE(s.gameScenes.empty());
  EXPECT_EQ(s.splashScreenColor, (engine::Color{0, 0, 0, 0}));
  EXPECT_TRUE(s.debugConsoleInDebug);
  EXPECT_FALSE(s.debugConsoleInRelease);
  EXPECT_TRUE(s.fpsConsoleInDebug);
  EXPECT_FALSE(s.fpsConsoleInRelease);
  EXPECT_FALSE(s.qelvAnalyticsEnabled);
  EXPECT_TRUE(s.fpsConsoleTemplate.empty());
  EXPECT_EQ(s.urlRemoteKeySite, "qelv.url.site");
  EXPECT_EQ(s.urlRemoteKeyUpdateAndroid, "qelv.version.android.updateurl");
  EXPECT_EQ(s.urlRemoteKeyUpdateIos, "qelv.version.ios.updateurl");
  EXPECT_EQ(s.urlRemoteKeyInstagram, "qelv.url.instagram");
  EXPECT_TRUE(s.gameprefix.empty());
}

// The deployment gives a general publisher site and a Discord link of its own. Kinds without their
// own link fall back to the site, and values outside the enum, such as 99 and -1, behave like Site
// for both key and link.
TEST(QelvGameSettingsSoTest, GetUrlByKind) {
  QelvGameSettingsSo s = Read(json::object(), {{"publisherSite", "https://site.test/"}, {"urlDiscord", "https://chat.test/"}});
  using U = QelvGameSettingsSo::UrlType;
  struct Case {
    U type;
    const char* key;
    const char* link;
  };
  const Case cases[] = {
      {U::Site, "qelv.url.site", "https://site.test/"},
      {U::UpdateAndroid, "qelv.version.android.updateurl", "https://site.test/"},
      {U::UpdateIos, "qelv.version.ios.updateurl", "https://site.test/"},
      {U::Merch, "qelv.url.merch", "https://site.test/"},
      {U::YouTube, "qelv.url.youtube", "https://site.test/"},
      {U::Discord, "qelv.url.discord", "https://chat.test/"},
      {U::TicTok, "qelv.url.tiktok", "https://site.test/"},
      {U::Instagram, "qelv.url.instagram", "https://site.test/"},
      {static_cast<U>(99), "qelv.url.site", "https://site.test/"},
      {static_cast<U>(-1), "qelv.url.site", "https://site.test/"},
  };
  for (const Case& c : cases) {
    auto [key, link] = s.GetUrl(c.type);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(link, c.link);
  }
}

// Both sources carry appAnalyticsApiKey with different values, so the winner shows.
// attributionDevKey stands in the asset alone and must stay empty, and the site link comes from
// publisherSite although the asset has a urlSite.
TEST(QelvGameSettingsSoTest, KeysAndLinksComeOnlyFromTheDeployment) {
  json asset = {{"appAnalyticsApiKey", "from-asset"}, {"urlSite", "https://asset.test/"}, {"attributionDevKey", "x"}};
  QelvGameSettingsSo s = Read(asset, {{"appAnalyticsApiKey", "from-deployment"}, {"publisherSite", "https://d.test/"}});
  EXPECT_EQ(s.appAnalyticsApiKey, "from-deployment");
  EXPECT_EQ(s.urlSite, "https://d.test/");
  EXPECT_TRUE(s.attributionDevKey.empty());
}

// The first row refuses the asset as a whole. The others hold one bad member, and its quoted name
// must be in the error.
TEST(QelvGameSettingsSoTest, BadMembersAreNamed) {
  struct Case {
    json asset;
    json deployment;
    const char* error;
  };
  const Case cases[] = {
      {json::array(), json::object(), "the settings asset must be a JSON object"},
      {{{"qelvAnalyticsEnabled", 1}}, json::object(), "\"qelvAnalyticsEnabled\" must be a boolean"},
      {{{"gameScenes", {"a", 2}}}, json::object(), "\"gameScenes\" must be an array of strings"},
      {{{"splashScreenColor", {{"r", 2}}}}, json::object(), "\"splashScreenColor\" must be a colour with parts from 0 to 1"},
      {{{"splashScreenColor", "nope"}}, json::object(), "\"splashScreenColor\" must be a colour"},
      {json::object(), {{"appAnalyticsApiKey", 5}}, "\"appAnalyticsApiKey\" must be a string"},
  };
  for (const Case& c : cases) {
    QelvGameSettingsSo s;
    std::string error;
    EXPECT_FALSE(QelvGameSettingsSo::FromJson(c.asset, c.deployment, s, error));
    // Looks for a part of the message, so the parser may add text around it.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The hex form gives two digits to a channel, in the order red, green, blue, alpha: ff is 255,
  // so red is 1, and 80 is 128, so alpha is 128 / 255, about 0.502.
  QelvGameSettingsSo hex = Read({{"splashScreenColor", "#ff000080"}}, json::object());
  EXPECT_EQ(hex.splashScreenColor.r, 1);
  EXPECT_NEAR(hex.splashScreenColor.a, 128 / 255.0, 1e-6);
}

TEST(QelvGameSettingsTest, TheShippedAssetAndDeploymentLoad) {
  engine::TestEngine engine;
  auto settings = QelvGameSettings::LoadAsset();
  // The log may be empty when loading fails, so its first line is read only after that check.
  ASSERT_NE(settings, nullptr) << (engine.log().Lines().empty() ? "" : engine.log().Lines()[0].text);
  EXPECT_TRUE(settings->qelvAnalyticsEnabled);
  EXPECT_EQ(settings->fpsConsoleTemplate, "QelvFps");
  EXPECT_FALSE(settings->appAnalyticsApiKey.empty());
  // rfind with start position 0 can match only at the very beginning, which makes this a prefix
  // test: a port or path may follow.
  EXPECT_EQ(settings->urlSite.rfind("https://127.0.0.1", 0), 0u);
  EXPECT_EQ(QelvGameSettings::AppVersion(), "0.1.0");
  EXPECT_EQ(engine.log().Count(LogLevel::Error), 0u);
}

TEST(QelvDeploymentSettingsTest, AMalformedFileIsReportedWithoutItsContents) {
  engine::TestEngine engine;
  vktest::TempDir dir;
  // The bare word after the quoted value makes the text invalid JSON. The value is a marker that
  // must not turn up in the log.
  std::ofstream(dir / "network.json") << R"({"core": {"appAnalyticsApiKey": "s3cr3t-value" oops)";
  ::setenv("VORLAKIN_NETWORK_CONFIG", (dir / "network.json").c_str(), 1);
  // The variable must be set before this call and is removed right after it, so that later tests
  // do not read the temporary file.
  const json& core = core::QelvDeploymentSettings::Core();
  ::unsetenv("VORLAKIN_NETWORK_CONFIG");
  EXPECT_TRUE(core.empty());
  ASSERT_EQ(engine.log().Count(LogLevel::Error), 1u);
  EXPECT_TRUE(engine.log().Contains(LogLevel::Error, "network.json"));
  // An error that quoted the text around the failure would put the key in the log.
  EXPECT_FALSE(engine.log().Contains(LogLevel::Error, "s3cr3t"));
}

// ---------------------------------------------------------------- online services

namespace {
// Records the scaled game time of every call.
struct TimedServices : sdk::SimulatedOnlineServices {
  std::vector<std::pair<std::string, double>> timed;
  engine::Task<> InitializeAsync() override {
    // Noted before the call is passed on, so an attempt that then throws is still in the list.
    timed.emplace_back("Initialize", engine::Time::timeAsDouble());
    return SimulatedOnlineServices::InitializeAsync();
  }
  engine::Task<> SignInAnonymouslyAsync() override {
    timed.emplace_back("SignIn", engine::Time::timeAsDouble());
    return SimulatedOnlineServices::SignInAnonymouslyAsync();
  }
};
}  // namespace

TEST(OnlineServicesTest, TriesAndRetries) {
  using O = sdk::ServicesOutcome;
  struct Case {
    const char* name;
    std::vector<O> init, signIn;
    bool alreadySignedIn;
    std::vector<std::pair<std::string, double>> calls;  // at about these game times
    bool authorized;
    size_t exceptions;
  };
  // The first try comes 5 s in, then a frame and a second later; a retry 15 s after a failed try.
  const double first = 5 + 1.0 / 60 + 1, retry = 15 + 1.0 / 60 + 1;
  // With these constants the first try falls at about 6.017 s and a second at 6.017 + 16.017,
  // about 22.03 s. A failed initialisation is tried again, while a sign-in that throws is not.
  const Case cases[] = {
      {"first try", {}, {}, false, {{"Initialize", first}, {"SignIn", first}}, true, 0},
      {"already signed in", {}, {}, true, {{"Initialize", first}}, true, 0},
      {"init throws once", {O::Throw}, {}, false,
       {{"Initialize", first}, {"Initialize", first + retry}, {"SignIn", first + retry}}, true, 1},
      {"sign-in throws: the routine still ends", {}, {O::Throw}, false, {{"Initialize", first}, {"SignIn", first}}, false, 1},
      {"stays initialising: never started again", {O::StayInitializing}, {}, false, {{"Initialize", first}}, false, 0},
  };
  for (const Case& c : cases) {
    engine::TestEngine engine;
    auto services = std::make_shared<TimedServices>();
    for (O o : c.init) services->QueueInitialize(o);
    for (O o : c.signIn) services->QueueSignIn(o);
    services->SetSignedIn(c.alreadySignedIn);
    auto previous = sdk::OnlineServices::SetCurrent(services);
    QelvGameSettings::InitOnlineServices();
    // At 60 frames a second this is a minute of game time, enough for the retry at about 22 s and
    // for an unwanted further call to show up.
    engine.StepFrames(60 * 60);
    // Restored before the first ASSERT, which returns from the test at once and would otherwise
    // leave this row's services installed for later tests.
    sdk::OnlineServices::SetCurrent(previous);
    ASSERT_EQ(services->timed.size(), c.calls.size()) << c.name;
    for (size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(services->timed[i].first, c.calls[i].first) << c.name;
      // The tolerance is a little more than one frame, 1 / 60 or about 0.0167 s.
      EXPECT_NEAR(services->timed[i].second, c.calls[i].second, 0.02) << c.name << " call " << i;
    }
    EXPECT_EQ(QelvGameSettings::OnlineServicesInitializedAndAuthorized(), c.authorized) << c.name;
    EXPECT_EQ(engine.log().Count(LogLevel::Exception), c.exceptions) << c.name;
  }
}

TEST(OnlineServicesTest, AnInitialisationFinishedElsewhereIsPickedUpAtTheNextTry) {
  engine::TestEngine engine;
  auto services = std::make_shared<TimedServices>();
  services->QueueInitialize(sdk::ServicesOutcome::StayInitializing);
  auto previous = sdk::OnlineServices::SetCurrent(services);
  QelvGameSettings::InitOnlineServices();
  // Ten seconds take the clock past the first try at about 6 s but not to the next at about 22 s,
  // so the state changes between the two.
  engine.StepFrames(60 * 10);
  services->SetState(sdk::ServicesInitializationState::Initialized);
  engine.StepFrames(60 * 20);
  sdk::OnlineServices::SetCurrent(previous);
  ASSERT_EQ(services->timed.size(), 2u);
  EXPECT_EQ(services->timed[1].first, "SignIn");
  // 5 + 2 * 1.0167 + 15 is about 22.03 s: the change made at 10 s does not bring the next try
  // forward, and that try signs in without a second Initialize.
  EXPECT_NEAR(services->timed[1].second, 5 + 2 * (1.0 / 60 + 1) + 15, 0.02);
  EXPECT_TRUE(QelvGameSettings::OnlineServicesInitializedAndAuthorized());
}
