// The app-analytics service stand-in: every call kept in order, in memory and in its journal,
// with the API key reduced to its last four characters and misuse flagged.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "tests/support/JsonLines.h"
#include "tests/support/TempDir.h"
#include "sdk/analytics/IAppAnalyticsService.h"
#include "sdk/analytics/StandInAppAnalyticsService.h"

using nlohmann::json;
using sdk::AppAnalyticsCallFlag;
using sdk::AppAnalyticsCallKind;
using sdk::StandInAppAnalyticsService;

namespace {
std::vector<json> Lines(const std::filesystem::path& file) { return vktest::ReadJsonLines(file); }

// Sets only some of the fields. The others keep the defaults of AppAnalyticsConfig, and the
// journal test relies on those for statisticsSending, firstActivationAsUpdate and crashReporting.
sdk::AppAnalyticsConfig Config(std::string key) {
  sdk::AppAnalyticsConfig config;
  config.apiKey = std::move(key);
  config.sessionTimeoutSeconds = 300;
  config.logs = true;
  config.locationTracking = false;
  return config;
}

// Each test runs with its own log sink and clock. The scopes are declared after the objects they
// install, so they are undone first when the test ends.
struct StandInTest : ::testing::Test {
  std::shared_ptr<engine::CaptureLogSink> log = std::make_shared<engine::CaptureLogSink>();
  engine::ScopedLogSink scopedLog{log};
  // A manual clock moves only when told to, so the journal's UTC text can be compared exactly.
  std::shared_ptr<engine::ManualClock> clock =
      std::make_shared<engine::ManualClock>(engine::UtcTime(std::chrono::seconds(1'798'761'600)));  // 2027-01-01
  engine::ScopedClock scopedClock{clock};
};
}  // namespace

TEST_F(StandInTest, KeepsEveryCallInOrderAndJournalsItWithTypedParameters) {
  vktest::TempDir dir;
  const auto file = dir / "analytics-service.jsonl";
  StandInAppAnalyticsService service(file);
  service.Activate(Config("secret-analytics-key-7f3a"));
  service.ResumeSession();
  // The C++ type of each value decides the type name in the journal, hence the explicit int32 and
  // the f suffix. 2.5 is exact in a float, so it still equals 2.5 when read back; a value such as
  // 0.1f would not equal 0.1.
  service.ReportEvent("level_start", {{"level_number", std::int32_t{3}},
                                      {"level_name", std::string("")},
                                      {"value", 2.5f},
                                      {"price", 0.99}});
  service.SendEventsBuffer();
  service.ReportError("Undefined", std::string("bad"));
  service.ReportError("Start", std::nullopt);
  service.PauseSession();

  const auto calls = service.Calls();
  std::vector<AppAnalyticsCallKind> kinds;
  for (const auto& c : calls) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<AppAnalyticsCallKind>{
                       AppAnalyticsCallKind::Activate, AppAnalyticsCallKind::ResumeSession,
                       AppAnalyticsCallKind::ReportEvent, AppAnalyticsCallKind::SendEventsBuffer,
                       AppAnalyticsCallKind::ReportError, AppAnalyticsCallKind::ReportError,
                       AppAnalyticsCallKind::PauseSession}));
  ASSERT_TRUE(calls[0].config);
  // The call kept in memory holds the whole key, while the journal line for the same call holds
  // only "7f3a".
  EXPECT_EQ(calls[0].config->apiKey, "secret-analytics-key-7f3a");  // in memory, for tests
  EXPECT_EQ(service.FlaggedCount(), 0u);

  const std::vector<json> lines = Lines(file);
  ASSERT_EQ(lines.size(), 7u);
  // The whole object is compared, so an extra or missing field fails the test as well as a wrong
  // value. The order of the keys does not matter.
  EXPECT_EQ(lines[0], json({{"call", "activate"}, {"utc", "2027-01-01T00:00:00Z"}, {"apiKeyLast4", "7f3a"},
                            {"sessionTimeoutSeconds", 300}, {"logs", true}, {"statisticsSending", true},
                            {"locationTracking", false}, {"firstActivationAsUpdate", false},
                            {"crashReporting", true}}));
  EXPECT_EQ(lines[1]["call"], "resumeSession");
  EXPECT_EQ(lines[2]["name"], "level_start");
  // Parameters are written as an array and not as an object, which keeps the order they were
  // passed in.
  EXPECT_EQ(lines[2]["params"], json::parse(R"([{"key":"level_number","type":"int32","value":3},
                                                 {"key":"level_name","type":"string","value":""},
                                                 {"key":"value","type":"float","value":2.5},
                                                 {"key":"price","type":"double","value":0.99}])"));
  EXPECT_EQ(lines[3]["call"], "sendEventsBuffer");
  EXPECT_EQ(lines[4]["condition"], "Undefined");
  EXPECT_EQ(lines[4]["stackTrace"], "bad");
  // A missing stack trace is written as an explicit null. The key has to be there, because [] on a
  // const json does not add one that is missing.
  EXPECT_TRUE(lines[5]["stackTrace"].is_null());
  EXPECT_EQ(lines[6]["call"], "pauseSession");
  for (const json& line : lines) EXPECT_FALSE(line.contains("flag")) << line;

  // The raw text is searched as well as the parsed lines, so the key would be found in whatever
  // field it turned up. The extra parentheses below keep the declaration from being read as a
  // function.
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("secret-analytics"), std::string::npos);
}

// Flagged calls are still kept and journalled: five calls give five lines, of which two come
// before the activation and one is the repeated activation, so three are flagged.
TEST_F(StandInTest, FlagsCallsBeforeTheActivationAndEverySecondActivation) {
  vktest::TempDir dir;
  const auto file = dir / "service.jsonl";
  StandInAppAnalyticsService service(file);
  service.ReportEvent("early", {});
  service.SendEventsBuffer();
  service.Activate(Config("key-abcd"));
  service.ResumeSession();
  // The same key is used again, so it is the repetition that is flagged and not a change of
  // configuration.
  service.Activate(Config("key-abcd"));

  std::vector<AppAnalyticsCallFlag> flags;
  for (const auto& c : service.Calls()) flags.push_back(c.flag);
  EXPECT_EQ(flags, (std::vector<AppAnalyticsCallFlag>{AppAnalyticsCallFlag::BeforeActivation,
                                                       AppAnalyticsCallFlag::BeforeActivation,
                                                       AppAnalyticsCallFlag::None, AppAnalyticsCallFlag::None,
                                                       AppAnalyticsCallFlag::SecondActivation}));
  EXPECT_EQ(service.FlaggedCount(), 3u);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["flag"], "before activation");
  EXPECT_EQ(lines[1]["flag"], "before activation");
  EXPECT_FALSE(lines[2].contains("flag"));
  EXPECT_EQ(lines[4]["flag"], "second activation");
  // Each flagged call logs one warning, so this count matches FlaggedCount.
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 3u);
}

// The last four characters of a four-character key would be the whole key, so the journal shows
// them only from five characters up: "abcd" gives an empty text and "abcde" gives "bcde".
TEST_F(StandInTest, AShortKeyIsLeftOutOfTheJournalWhole) {
  for (const std::string key : {"", "abcd", "abcde"}) {
    // The line is built straight from a call, without a service or a file.
    sdk::AppAnalyticsCall call;
    call.kind = AppAnalyticsCallKind::Activate;
    call.config = Config(key);
    EXPECT_EQ(sdk::AppAnalyticsJournalLine(call)["apiKeyLast4"], key.size() > 4 ? "bcde" : "") << key;
  }
}

TEST_F(StandInTest, AJournalThatCannotBeOpenedIsLoggedAndTheCallsAreStillKept) {
  vktest::TempDir dir;
  // The directory "missing" is never created, so opening the journal fails.
  StandInAppAnalyticsService service(dir / "missing" / "service.jsonl");
  service.Activate(Config("key-abcd"));
  service.SendEventsBuffer();
  EXPECT_EQ(service.Calls().size(), 2u);
  // Two calls were made but only one error is logged, so the failure is not reported again for
  // each call.
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "cannot open its journal"));
}

TEST_F(StandInTest, ClientsComeFromTheInstalledFactoryAndAppendToTheJournal) {
  vktest::TempDir dir;
  {
    auto mine = std::make_shared<StandInAppAnalyticsService>();
    // The scopes nest: the inner one replaces this factory, and at the end of the block they are
    // undone in reverse order, which brings the default back for the checks below.
    sdk::ScopedAppAnalyticsFactory scoped([mine] { return mine; });
    EXPECT_EQ(sdk::AppAnalyticsClients::CreateAndroidClient(), mine);
    sdk::ScopedAppAnalyticsFactory none([] { return std::shared_ptr<sdk::IAppAnalyticsService>(); });
    // A null client from the factory is passed on as it is; no default takes its place.
    EXPECT_EQ(sdk::AppAnalyticsClients::CreateAndroidClient(), nullptr);
  }
  // The default makes in-memory stand-ins.
  auto plain = std::dynamic_pointer_cast<StandInAppAnalyticsService>(sdk::AppAnalyticsClients::CreateAndroidClient());
  // The cast gives null for any other kind of service, so this also proves the type of the
  // default.
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->Journal().empty());

  const auto file = dir / "service.jsonl";
  // SetFactory hands back the factory it replaces, and it is put back after the loop. No ASSERT
  // may come in between, since its early return would leave the journalling setup in place for
  // later tests.
  auto previous = sdk::AppAnalyticsClients::SetFactory(nullptr);
  sdk::AppAnalyticsClients::UseJournal(file);
  // Each turn makes a new client on the same file and drops it at the end, as two launches would.
  // Two calls in each of two turns make four lines.
  for (int launch = 0; launch < 2; ++launch) {
    auto client = sdk::AppAnalyticsClients::CreateAndroidClient();
    client->Activate(Config("key-abcd"));
    client->SendEventsBuffer();
  }
  sdk::AppAnalyticsClients::SetFactory(previous);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 4u);  // appended, not replaced; each client activates once
  EXPECT_EQ(lines[2]["call"], "activate");
  EXPECT_FALSE(lines[2].contains("flag"));
}
