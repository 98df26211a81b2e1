// The real program, headless, played by its autoplay bot from a fresh data directory.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/JsonLines.h"
#include "tests/support/ProgramRun.h"
#include "engine/Stores.h"
#include "tests/support/TempDir.h"

using nlohmann::json;
using vktest::RunProgram;

namespace {
std::vector<json> Events(const std::filesystem::path& file) { return vktest::ReadJsonLines(file); }

// The node at a UI path in a dump, or null.
const json* Node(const json& node, const std::string& path) {
  if (node["path"] == path) return &node;
  for (const json& c : node["children"])
    if (const json* f = Node(c, path)) return f;
  return nullptr;
}

std::string Text(const json& dump, const std::string& path) {
  const json* n = Node(dump["canvases"][0], path);
  return n && n->contains("text") ? (*n)["text"].get<std::string>() : "";
}
}  // namespace

TEST(AutoplayProgramTest, FirstRunPlaysTheTutorialAndReportsTheLevelInOrder) {
  vktest::TempDir dir;
  const auto data = dir / "data", log = dir / "analytics.jsonl";
  auto run = RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--data-dir", data.string(),
                         "--analytics-log", log.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m,
                                std::regex(R"(attempt 1: level 1 (won|failed) shots (\d+) destroyed ([0-9.]+) coins (\d+))")))
      << run.output;
  const bool won = m[1] == "won";
  EXPECT_GE(std::stoi(m[2]), 2);  // the tutorial's projectile and at least one more

  engine::SaveFile save(data / "save.json");
  EXPECT_TRUE(save.GetBool("TutorialComplete"));

  std::vector<json> events = Events(log);
  std::vector<std::string> flow;
  for (const json& e : events) flow.push_back(e["category"].get<std::string>() + std::to_string(e["kind"].get<int>()));
  // Install and start, then the level's start (only after the tutorial), its end and its time.
  const std::vector<std::string> expected = {"Application0", "Application0", "Level1",
                                             won ? "Level2" : "Level3", "Custom2"};
  EXPECT_EQ(flow, expected);
  ASSERT_EQ(events.size(), 5u);
  const json& start = events[2];
  EXPECT_EQ(start["keys"], json({"missionID", "missionAttempt", "levelCount", "timeInApp", "timeStamp", "sequenceId"}));
  EXPECT_EQ(start["params"]["missionID"], "1");      // text
  EXPECT_EQ(start["params"]["missionAttempt"], 1);   // a number
  EXPECT_EQ(start["params"]["levelCount"], 1);
  EXPECT_EQ(events[3]["params"]["missionID"], "1");
  EXPECT_EQ(events[4]["params"]["message"], "Level_0001:Time:Level_0001");
  EXPECT_GT(events[4]["params"]["messageValue"].get<double>(), 1.0);
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]["params"]["sequenceId"], static_cast<int>(i));
}

TEST(AutoplayProgramTest, CoinsUpgradesAndSkinsSurviveTheNextRuns) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  // 1. A failed first attempt (seed 3 breaks a good part of the tower and fails): its coins
  // and skin progress are kept.
  auto first = RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "3", "--data-dir", data});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_NE(first.output.find("attempt 1: level 1 failed"), std::string::npos) << first.output;
  int coins = 0;
  float skinProgress = 0;
  {
    engine::SaveFile save(dir / "data" / "save.json");
    coins = save.GetInt("CointsValueKey");
    skinProgress = save.GetJson("ProgressSkin")["Progress"][1].get<float>();
  }
  EXPECT_GT(coins, 100);
  EXPECT_GT(skinProgress, 0);

  // 2. The next run shops in the lobby and ends there: the upgrades are bought and saved, and
  // the shop it looked into showed the skin's progress.
  const auto shopDump = dir / "shop.json";
  auto second = RunProgram({"--headless", "--autoplay", "--levels", "0", "--seed", "3", "--data-dir", data,
                            "--dump-ui", shopDump.string()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  {
    json dump = json::parse(std::ifstream(shopDump));
    const json* picture = Node(dump["canvases"][0], "MainCanvas/Shop/Panel/Skin1/Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR((*picture)["fill"].get<float>(), skinProgress, 1e-4);
  }
  int left = 0;
  float accuracy = 0;
  {
    engine::SaveFile save(dir / "data" / "save.json");
    left = save.GetInt("CointsValueKey");
    accuracy = save.GetFloat("_accuracy");
  }
  EXPECT_LT(left, coins);
  EXPECT_GT(accuracy, 0);

  // 3. A plain run shows all of it in the lobby and the shop.
  const auto dumpFile = dir / "ui.json";
  auto third = RunProgram({"--headless", "--frames", "400", "--data-dir", data, "--dump-ui", dumpFile.string()});
  ASSERT_EQ(third.exitCode, 0) << third.output;
  json dump = json::parse(std::ifstream(dumpFile));
  EXPECT_EQ(Text(dump, "MainCanvas/Lobby/Coins/CoinsText"), std::to_string(left));
  EXPECT_EQ(Text(dump, "MainCanvas/Lobby/LevelText"), "LvL 1");
  // Aim is bought first; its price follows the steps bought: 100, then 15 more a step.
  const int steps = static_cast<int>(std::lround(accuracy / 1.5f));
  EXPECT_EQ(Text(dump, "MainCanvas/Lobby/Upgrades/UpgradeAIM/Price"), steps >= 10 ? "MAX" : std::to_string(100 + 15 * steps) + "$");
  const json* lobby = Node(dump["canvases"][0], "MainCanvas/Lobby");
  ASSERT_NE(lobby, nullptr);
  EXPECT_TRUE((*lobby)["active"].get<bool>());
}

TEST(AutoplayProgramTest, WritesScreenshotsOfTheLobbyAShotAndAResult) {
  vktest::TempDir dir;
  const auto shots = dir / "shots";
  auto run = RunProgram({"--headless", "--autoplay", "--levels", "1", "--seed", "4", "--data-dir",
                         (dir / "data").string(), "--shots", shots.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* name : {"lobby.png", "shot.png", "result.png"})
    EXPECT_GT(std::filesystem::file_size(shots / name), 5000u) << name;
}

// The bot against every shipped level, seeds 1 to 5, each seed a program of its own, all at
// once: each of the eight levels is won within 5 attempts. A win empties the wallet and resets
// the upgrades, so every level is played up from the slingshot's first stats.
TEST(AutoplayProgramTest, EveryLevelIsWonWithinFiveAttempts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "minutes of play under the sanitizers; the release build runs it";
#endif
  std::vector<vktest::TempDir> dirs(5);
  std::vector<std::future<vktest::ProgramRun>> runs;
  for (int seed = 1; seed <= 5; ++seed) {
    const std::string data = (dirs[static_cast<size_t>(seed - 1)] / "data").string();
    runs.push_back(std::async(std::launch::async, [seed, data] {
      return RunProgram({"--headless", "--autoplay", "--levels", "40", "--seed", std::to_string(seed), "--data-dir", data});
    }));
  }
  for (int seed = 1; seed <= 5; ++seed) {
    vktest::ProgramRun run = runs[static_cast<size_t>(seed - 1)].get();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::map<int, int> attempts;
    std::map<int, bool> won;
    std::regex line(R"(level (\d+) (won|failed))");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it) {
      const int level = std::stoi((*it)[1]);
      if (won[level]) continue;
      ++attempts[level];
      won[level] = (*it)[2] == "won";
    }
    for (int level = 1; level <= 8; ++level) {
      EXPECT_TRUE(won[level]) << "seed " << seed << " level " << level << "\n" << run.output;
      EXPECT_LE(attempts[level], 5) << "seed " << seed << " level " << level;
    }
  }
}
