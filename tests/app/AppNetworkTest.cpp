// The program's embedded server: on the program's clock, and with its control API open only
// when --server-control asks for it.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "app/AppNetwork.h"
#include "engine/Clock.h"
#include "tests/support/TempDir.h"
#include "network/client/QuosaGamesConstants.h"
#include "wire/JsonRecord.h"
#include "server/Server.h"

namespace {

// Each test starts the network in its own temporary data directory through Start. The clock and
// the network settings are process-wide, so the fixture keeps the earlier ones and puts them back
// for the tests that follow.
class AppNetworkTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the earlier clock is current again while
  // commandLine_ still exists.
  ~AppNetworkTest() override {
    engine::Clock::SetCurrent(previousClock_);
    network::QuosaGamesConstants::Configure(previousSettings_);
  }
  // Returns null with the reason in error when the network can't start. The command line is a
  // member because it has to outlive this call; a second Start in one test replaces it.
  std::unique_ptr<app::NetworkSetup> Start(std::vector<std::string> args, std::string& error) {
    commandLine_ = std::make_unique<engine::CommandLine>("vorlakin");
    app::AddNetworkOptions(*commandLine_);
    args.insert(args.end(), {"--data-dir", (dir_ / "data").string()});
    EXPECT_TRUE(commandLine_->Parse(args).Ok());
    // The clock goes in before the network starts, so that the embedded server comes up on the
    // shifted time.
    commandLine_->InstallClock();
    return app::StartNetwork(*commandLine_, error);
  }

  vktest::TempDir dir_;
  std::unique_ptr<engine::CommandLine> commandLine_;
  // Taken while the fixture is constructed, before a test body can call Start and change the
  // clock.
  std::shared_ptr<engine::IClock> previousClock_ = engine::Clock::Current();
  network::NetworkConfig previousSettings_ = *network::QuosaGamesConstants::Settings();
};

}  // namespace

TEST_F(AppNetworkTest, TheEmbeddedServerRunsOnTheProgramsClock) {
  std::string error;
  auto setup = Start({"--clock-offset", "86400", "--server-control"}, error);
  ASSERT_TRUE(setup) << error;
  ASSERT_TRUE(setup->embedded);
  ASSERT_GT(setup->embedded->ControlPort(), 0);
  httplib::Client control("127.0.0.1", setup->embedded->ControlPort());
  auto state = control.Get("/control/state", httplib::Headers{{"X-Control-Token", setup->embedded->ControlToken()}});
  ASSERT_TRUE(state && state->status == 200);
  auto nowMs = nlohmann::json::parse(state->body)["nowMs"].get<std::int64_t>();
  auto programMs = std::chrono::duration_cast<std::chrono::milliseconds>(engine::Clock::UtcNow().time_since_epoch()).count();
  auto systemMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LT(std::llabs(nowMs - programMs), 60'000);
  // The offset of 86400 s is 86,400,000 ms, so this bound leaves 400 s of slack.
  EXPECT_GT(nowMs - systemMs, 86'000'000);  // a day ahead of the system, like the program
}

TEST_F(AppNetworkTest, TheControlApiIsClosedUnlessAskedFor) {
  std::string error;
  auto setup = Start({}, error);
  ASSERT_TRUE(setup) << error;
  EXPECT_EQ(setup->embedded->ControlPort(), 0);
  EXPECT_EQ(setup->embedded->ControlToken(), "");
  // The first setup has to go before the second Start, which replaces its command line and uses
  // the same data directory.
  setup.reset();
  auto refused = Start({"--server", "https://127.0.0.1:1/", "--server-control"}, error);
  EXPECT_FALSE(refused);
  // The refusal must name --server-control, which shows that the combination with --server was
  // turned down.
  EXPECT_NE(error.find("--server-control"), std::string::npos);
}

TEST_F(AppNetworkTest, TheDevelopmentSwitchIsKeptAndUsesTheServerInUse) {
  // setup is local to the loop body, so the first server is gone before the second starts over the
  // same directory.
  for (bool development : {false, true}) {
    SCOPED_TRACE(development);
    auto config = network::NetworkConfig::Load();
    ASSERT_TRUE(config);
    config->isDevelopment = development;
    const auto file = dir_ / (development ? "development.json" : "production.json");
    std::ofstream(file) << wire::ToJson(*config);
    ::setenv(network::NetworkConfig::kEnvironmentVariable, file.c_str(), 1);
    std::string error;
    auto setup = Start({}, error);
    ::unsetenv(network::NetworkConfig::kEnvironmentVariable);
    // Checked only after the variable is cleared, since a failed assertion returns at once and
    // would leave it set for later tests.
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(network::QuosaGamesConstants::isDevelopment(), development);
    // The address comes from the server just started, not from the settings file written above.
    EXPECT_EQ(network::QuosaGamesConstants::SERVER_URL_BASE(), setup->baseAddress);
    EXPECT_EQ(network::QuosaGamesConstants::REQUEST_TIMEOUT(), development ? 100 : 10);
  }
}

TEST(AppNetworkProgramTest, ServerControlPrintsTheAddressAndToken) {
  vktest::TempDir dir;
  vktest::ProgramRun run =
      vktest::RunProgram({"--headless", "--frames", "300", "--server-control", "--data-dir", (dir / "data").string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // regex_match needs the whole output to fit, so one extra printed line fails the test as surely
  // as a missing token.
  EXPECT_TRUE(std::regex_match(run.output, std::regex(R"(vorlakin: server control http://127\.0\.0\.1:\d+/ control-token=[0-9a-f]{64}\n)")))
      << run.output;
}
