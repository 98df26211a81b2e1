// The app-analytics adapter's registration, gates and activation, and the inert shells.
#include "AppAnalyticsTestSupport.h"
#include "analytics/reporters/QelvAnalyticsGame.h"
#include "analytics/service/QelvAttributionProvider.h"
#include "analytics/service/QelvSecondAnalyticsProvider.h"
#include "core/QelvLoader.h"

using analytics::QelvAnalytics;
using analytics::QelvAnalyticsApplication;
using analytics::QelvAnalyticsGame;
using analytics::QelvAppAnalyticsProvider;
using vktest::AppAnalyticsTest;
using CallList = std::vector<std::string>;

// Drives the adapter through activation and checks the clients made, the recorded calls and the
// adapter's static state. Start and Initialize are the two ways in: both lead to settings being
// read, a client being requested from the factory and the adapter subscribing to the event bus.
// The gate cases and the two failure cases stop that path at different points and check that the
// adapter stays unsubscribed. The last test runs two other providers that have no effect on the
// bus or the loader. The clientsMade counter is what separates an activation that was refused from
// one that was attempted.
TEST_F(AppAnalyticsTest, ActivatesTheAndroidClientOnceWithItsConfiguration) {
  Start();
  EXPECT_TRUE(QelvAppAnalyticsProvider::Subscribed());
  EXPECT_EQ(QelvAppAnalyticsProvider::AnalyticsService(), service);
  EXPECT_EQ(clientsMade, 1);
  const auto calls = service->Calls();
  // Asserted rather than expected, because the lines below index the first call and read through
  // its config.
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].config);
  const sdk::AppAnalyticsConfig& config = *calls[0].config;
  EXPECT_EQ(config.apiKey, "test-app-analytics-key-9c1e");
  EXPECT_EQ(config.sessionTimeoutSeconds, 300u);
  EXPECT_TRUE(config.logs);
  EXPECT_TRUE(config.statisticsSending);
  EXPECT_FALSE(config.locationTracking);
  EXPECT_FALSE(config.firstActivationAsUpdate);
  EXPECT_EQ(config.crashReporting, sdk::AppAnalyticsConfig{}.crashReporting);  // the service's own default

  // The client is kept: a later activation in the process does not make another.
  Start();
  EXPECT_EQ(clientsMade, 1);
}

TEST_F(AppAnalyticsTest, TheRegistrationHookAddsAFactoryOfNewAdapters) {
  QelvAppAnalyticsProvider::RegisterAtEarliestPhase();
  // The hook stores a factory, not an adapter; the test calls that factory twice itself to see
  // that the two results are different objects.
  const auto factories = core::QelvLoader::AnalyticsInitializeFuncList().Items();
  ASSERT_EQ(factories.size(), 1u);
  auto first = factories[0]();
  auto second = factories[0]();
  EXPECT_TRUE(std::dynamic_pointer_cast<QelvAppAnalyticsProvider>(first));
  EXPECT_NE(first, second);
  EXPECT_EQ(clientsMade, 0);  // nothing is activated before the loader starts analytics
}

namespace {
// One combination of inputs and whether it should activate; the name goes into the failure trace,
// while the test's own name is the index.
struct Gate {
  const char* name;
  bool consent;
  bool enabled;
  bool inEditor;
  bool activates;
};
class AppAnalyticsGateTest : public AppAnalyticsTest, public ::testing::WithParamInterface<Gate> {};
}  // namespace

// Two cases differ in the editor switch alone and both activate, so that switch has no influence.
// Taking away either consent or the enabled switch is enough to stop activation.
TEST_P(AppAnalyticsGateTest, OnlyConsentAndTheSwitchDecide) {
  const Gate& g = GetParam();
  SCOPED_TRACE(g.name);
  core::QelvGameSettingsSo asset = vktest::AnalyticsSettings(g.enabled);
  asset.appAnalyticsInEditor = g.inEditor;
  UseSettings(asset);
  QelvAppAnalyticsProvider provider;
  provider.Initialize(g.consent, App());
  // Both events are raised in the refused cases too, so the empty call list there means that
  // nothing was listening, not that nothing happened.
  QelvAnalyticsGame::LevelStart(3, 7, 2);
  QelvAnalyticsApplication::DispatchApplicationEvent(QelvAnalyticsApplication::EventType::Started).Forget();
  if (g.activates) {
    EXPECT_EQ(Calls(), (CallList{"activate", "level_start{level_number:i=3 level_name:s= level_count:i=7 "
                                             "level_attempt:i=2 level_loop:i=1 level_random:i=0}",
                                 "send", "resume", "send"}));
  } else {
    EXPECT_EQ(clientsMade, 0);
    EXPECT_FALSE(QelvAppAnalyticsProvider::Subscribed());
    EXPECT_EQ(QelvAppAnalyticsProvider::AnalyticsService(), nullptr);
    EXPECT_EQ(Calls(), CallList{});
  }
}

INSTANTIATE_TEST_SUITE_P(Gates, AppAnalyticsGateTest,
                         ::testing::Values(Gate{"on", true, true, true, true},
                                           Gate{"never in the editor, so its switch is not asked", true, true, false, true},
                                           Gate{"no consent", false, true, true, false},
                                           Gate{"switched off", true, false, true, false},
                                           Gate{"switched off everywhere", true, false, false, false}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(AppAnalyticsTest, NoClientIsADefinedErrorThatLeavesTheAdapterUnsubscribed) {
  // Replaces the fixture's factory for this scope: it counts the request and then hands back a
  // null client.
  sdk::ScopedAppAnalyticsFactory none([this] {
    ++clientsMade;
    return std::shared_ptr<sdk::IAppAnalyticsService>();
  });
  QelvAppAnalyticsProvider provider;
  EXPECT_THROW(provider.Initialize(true, App()), analytics::AppAnalyticsUnavailableError);
  EXPECT_FALSE(QelvAppAnalyticsProvider::Subscribed());

  // Through the analytics application: logged, the next provider starts, the events go on.
  struct Probe : analytics::IAnalyticsProvider {
    // Points at a counter in the test, which stays readable after the provider has been handed
    // over.
    int* started;
    explicit Probe(int* s) : started(s) {}
    void Initialize(bool, engine::Component&) override { ++*started; }
  };
  int started = 0;
  // The probe stands second in the list, so a count of 1 shows that the first provider's exception
  // was caught and did not end the loop.
  QelvAnalyticsApplication::Initialize(
      true, {std::make_shared<QelvAppAnalyticsProvider>(), std::make_shared<Probe>(&started)});
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(QelvAppAnalyticsProvider::Subscribed());
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Exception, "no app-analytics service client could be made"));
  // One attempt from the direct Initialize and one from the application; a failed attempt is not
  // remembered.
  EXPECT_EQ(clientsMade, 2);  // each activation tries again
  EXPECT_EQ(service->Calls().size(), 0u);
}

TEST_F(AppAnalyticsTest, WithoutTheSettingsAssetActivationFailsClearly) {
  // Takes away the asset that Initialize reads its settings from, while the settings singleton
  // itself remains.
  core::QelvGameSettings::Instance()->qelvGameSettingsSo.reset();
  QelvAppAnalyticsProvider provider;
  // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
  try {
    provider.Initialize(true, App());
    ADD_FAILURE() << "no failure";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("settings asset is not loaded"), std::string::npos);
  }
  // Zero shows that the settings are looked up before a client is requested.
  EXPECT_EQ(clientsMade, 0);
  EXPECT_FALSE(QelvAppAnalyticsProvider::Subscribed());
}

TEST_F(AppAnalyticsTest, TheShellsDoNothingAndRegisterNothing) {
  // Taken first so the later check is relative and holds whatever listeners the bus already has.
  const size_t listeners = QelvAnalytics::ListenerCount();
  analytics::QelvAttributionProvider::RegisterAtEarliestPhase();
  analytics::QelvSecondAnalyticsProvider::RegisterAtEarliestPhase();
  analytics::QelvAttributionProvider attribution;
  analytics::QelvSecondAnalyticsProvider second;
  attribution.Initialize(true, App());
  second.Initialize(true, App());
  analytics::QelvAttributionProvider::RegisterEvents();
  analytics::QelvSecondAnalyticsProvider::RegisterEvents();
  attribution.OnConversionDataSuccess("{}");
  analytics::QelvAttributionProvider::OnLogEvent(vktest::MakeEvent(analytics::QelvAnalyticsEventType::Level));
  analytics::QelvSecondAnalyticsProvider::SendProgressionEvent(vktest::MakeEvent(analytics::QelvAnalyticsEventType::Level));
  EXPECT_EQ(attribution.Token(), "");
  EXPECT_EQ(QelvAnalytics::ListenerCount(), listeners);
  EXPECT_TRUE(core::QelvLoader::AnalyticsInitializeFuncList().Empty());
  EXPECT_EQ(clientsMade, 0);
}
