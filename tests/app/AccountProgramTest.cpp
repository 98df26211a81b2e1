// The bot's round of the package's account pages in the real program: it signs up with an
// address of its own, verifies with the code the embedded server mailed, signs out and signs
// in again, then plays; the server keeps the account, verified, and the device is signed in.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <regex>

#include <nlohmann/json.hpp>

#include "app/AppNetwork.h"
#include "engine/Clock.h"
#include "engine/CommandLine.h"
#include "network/client/QuosaGamesConstants.h"
#include "server/Server.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {
// The embedded server's state, read again from the program's data directory.
nlohmann::json ServerState(const std::string& data) {
  auto previousClock = engine::Clock::Current();
  auto previousSettings = *network::QuosaGamesConstants::Settings();
  nlohmann::json dump;
  {
    engine::CommandLine cl("vorlakin");
    app::AddNetworkOptions(cl);
    EXPECT_TRUE(cl.Parse({"--server-control", "--data-dir", data}).Ok());
    std::string error;
    auto setup = app::StartNetwork(cl, error);
    EXPECT_TRUE(setup) << error;
    if (setup) {
      httplib::Client control("127.0.0.1", setup->embedded->ControlPort());
      auto state = control.Get("/control/state", httplib::Headers{{"X-Control-Token", setup->embedded->ControlToken()}});
      EXPECT_TRUE(state && state->status == 200);
      if (state && state->status == 200) dump = nlohmann::json::parse(state->body);
    }
  }
  engine::Clock::SetCurrent(previousClock);
  network::QuosaGamesConstants::Configure(previousSettings);
  return dump;
}
}  // namespace

TEST(AccountProgramTest, TheBotSignsUpVerifiesSignsOutAndSignsInThroughThePagesThenPlays) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  // Three attempts: as the signed-in account the lobby may offer the connect bonus in a pop-in,
  // which the bot closes as a person does, and plays on.
  auto run = vktest::RunProgram(
      {"--headless", "--autoplay", "--autoplay-account", "--levels", "3", "--seed", "4", "--data-dir", data},
      vktest::RunOptions().TimeLimit(std::chrono::seconds(150)));
  ASSERT_FALSE(run.timedOut) << run.output;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("account: signed up (\\S+)\n"))) << run.output;
  const std::string email = m[1].str();
  const std::string expected = "account: signed up " + email + "\naccount: read the verification code from the server's mail\n"
                               "account: verified\naccount: signed out\naccount: signed in " + email + "\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("attempt 1: level 1"), std::string::npos) << run.output;  // and then it played
  EXPECT_NE(run.output.find("attempt 3: level"), std::string::npos) << run.output;

  // The embedded server's state, read again from the program's data directory.
  auto previousClock = engine::Clock::Current();
  auto previousSettings = *network::QuosaGamesConstants::Settings();
  {
    engine::CommandLine cl("vorlakin");
    app::AddNetworkOptions(cl);
    ASSERT_TRUE(cl.Parse({"--server-control", "--data-dir", data}).Ok());
    std::string error;
    auto setup = app::StartNetwork(cl, error);
    ASSERT_TRUE(setup) << error;
    httplib::Client control("127.0.0.1", setup->embedded->ControlPort());
    auto state = control.Get("/control/state", httplib::Headers{{"X-Control-Token", setup->embedded->ControlToken()}});
    ASSERT_TRUE(state && state->status == 200);
    auto dump = nlohmann::json::parse(state->body);
    const nlohmann::json* account = nullptr;
    for (const auto& u : dump["users"])
      if (u["email"] == email) account = &u;
    ASSERT_NE(account, nullptr) << dump.dump(2);
    EXPECT_EQ((*account)["emailConfirmed"], true);
    EXPECT_EQ(dump["users"].size(), 1u);
  }
  engine::Clock::SetCurrent(previousClock);
  network::QuosaGamesConstants::Configure(previousSettings);
}

// With the survey round as well: the survey waits for the account round's end, is taken as the
// account signed in again, and the game's bot plays only once its registration has settled, so the
// reward is in the server's ledger under the account when the run ends.
TEST(AccountProgramTest, TheSurveyTakenAsTheSignedInAccountReachesTheServersLedger) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  auto run = vktest::RunProgram({"--headless", "--autoplay", "--autoplay-account", "--autoplay-survey", "--levels", "1",
                                 "--seed", "2", "--data-dir", data});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("account: signed in (\\S+)\n"))) << run.output;
  const std::string email = m[1].str();
  ASSERT_TRUE(std::regex_search(run.output, m, std::regex("survey: took \"[^\"]+\" for (\\d+) points\n"))) << run.output;
  const int reward = std::stoi(m[1].str());
  EXPECT_GT(reward, 0);
  EXPECT_TRUE(std::regex_search(run.output, std::regex("survey: points -?\\d+ before, \\d+ after \\(signed in\\)\n")))
      << run.output;
  EXPECT_EQ(run.output.find("not answered in time"), std::string::npos) << run.output;
  // The survey comes after the round's last sign-in and before the play.
  const auto took = run.output.find("survey: took");
  EXPECT_LT(run.output.find("account: signed in"), took) << run.output;
  const auto attempt = run.output.find("attempt 1: level 1");
  ASSERT_NE(attempt, std::string::npos) << run.output;
  EXPECT_LT(took, attempt) << run.output;

  const nlohmann::json state = ServerState(data);
  int surveyEntries = 0;
  for (const auto& entry : state["ledger"]) {
    if (entry["email"] != email || entry["surveyPoints"].get<int>() == 0) continue;
    ++surveyEntries;
    EXPECT_EQ(entry["kind"], "register") << entry.dump();
    EXPECT_EQ(entry["surveyPoints"], reward) << entry.dump();
    EXPECT_EQ(entry["credited"], reward) << entry.dump();
    EXPECT_EQ(entry["adsProvider"], "") << entry.dump();  // a survey names no ad network
  }
  EXPECT_EQ(surveyEntries, 1) << state["ledger"].dump(2);
}
