// Crash injection on the server's database: a child process runs the server and registers
// points through it until the parent kills it with SIGKILL at a random point. After each kill
// the database passes SQLite's integrity check, holds every registration the child saw
// credited, and each user's balance equals the points the ledger credited to that user (no
// other call changes a balance in this test).
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "server/Database.h"
#include "tests/support/CrashChild.h"
#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kEmail = "crash@example.com";
constexpr const char* kChildTest = "ServerCrashChild.DISABLED_RegistersPoints";

// The child: a server on the directory, its clock six hours on per run so energy is refilled,
// one signed-in client registering points; "e ok" after each credited registration.
TEST(ServerCrashChild, DISABLED_RegistersPoints) {
  if (vktest::ChildSetting("VK_CRASH_CHILD").empty()) GTEST_SKIP() << "only run as a crash test's child";
  long long run = std::stoll(vktest::ChildSetting("VK_CRASH_RUN"));
  auto clock = std::make_shared<engine::ManualClock>(engine::UtcTime(std::chrono::seconds(1'800'000'000 + run * 6 * 3600)));
  server::ServerOptions options;
  options.dataDir = vktest::ChildSetting("VK_CRASH_DIR");
  options.deployment = servertest::TestDeployment();
  options.clock = clock;
  options.passwordIterations = 1000;
  options.workerThreads = 2;
  options.controlApi = false;
  server::Server server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  network::NetworkConfig config;
  config.passPhrase = servertest::kPassPhrase;
  config.productionServerUrl = server.BaseAddress();
  config.developmentServerUrl = server.BaseAddress();
  config.caFile = server.CaFile().string();
  network::QuosaGamesConstants::Configure(config);
  servertest::TestClient client;
  if (!servertest::SignIn(client, kEmail).Succeeded) {
    ASSERT_TRUE(servertest::SignUp(client, kEmail).Succeeded);
  }
  vktest::ChildSay("ready");
  std::mt19937 rng(vktest::CrashSeed() + static_cast<unsigned>(run));
  for (int i = 0;; ++i) {
    int points = 1 + static_cast<int>(rng() % 500);
    bool survey = rng() % 4 == 0;
    auto reply = client.PostRecord<wire::UserResponse>("api/user/RegisterPoints",
                                                       servertest::Batch(kEmail, points, survey, static_cast<int>(run * 1000 + i)));
    vktest::ChildSay(reply.Succeeded ? "e ok" : "e " + servertest::Code(reply.ErrorMessage));
  }
}

struct DatabaseCheck {
  std::string integrity;
  std::int64_t ledgerRows = 0;
  int usersOff = 0;  // users whose balance is not what the ledger credited them
};

DatabaseCheck Check(const fs::path& file) {
  DatabaseCheck check;
  server::Database db(file);
  auto integrity = db.Prepare("PRAGMA integrity_check");
  while (integrity.Step()) check.integrity += integrity.Text(0);
  auto rows = db.Prepare("SELECT COUNT(*) FROM ledger");
  if (rows.Step()) check.ledgerRows = rows.Int64(0);
  auto users = db.Prepare(
      "SELECT u.game_points, (SELECT COALESCE(SUM(l.credited), 0) FROM ledger l WHERE l.user_id = u.id) FROM users u");
  while (users.Step())
    if (users.Int64(0) != users.Int64(1)) ++check.usersOff;
  return check;
}

TEST(ServerCrashInjectionTest, KilledRegistrationsLeaveTheDatabaseWholeAndTheLedgerEqualToTheBalances) {
  vktest::TempDir dir;
  const unsigned seed = vktest::CrashSeed();
  const int kills = vktest::CrashKills(40);
  std::mt19937 rng(seed);
  std::int64_t credited = 0;
  int survived = 0, torn = 0;
  for (int run = 0; run < kills; ++run) {
    {
      vktest::CrashChild child(kChildTest, {{"VK_CRASH_DIR", dir.Path().string()},
                                            {"VK_CRASH_SEED", std::to_string(seed)},
                                            {"VK_CRASH_RUN", std::to_string(run)}});
      auto ready = child.ReadLine();
      ASSERT_EQ(ready.value_or("<ended>"), "ready") << "seed " << seed << ", run " << run;
      int replies = static_cast<int>(rng() % 8);
      for (int i = 0; i < replies; ++i) {
        auto line = child.ReadLine();
        ASSERT_TRUE(line) << "the child ended early, run " << run;
        if (*line == "e ok") ++credited;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
      child.Kill();
      while (auto line = child.ReadLine())
        if (*line == "e ok") ++credited;
    }
    auto check = Check(dir.Path() / "server.db");
    bool ok = check.integrity == "ok" && check.usersOff == 0 && check.ledgerRows >= credited;
    if (ok) ++survived; else ++torn;
    EXPECT_TRUE(ok) << "seed " << seed << ", after kill " << run << ": integrity \"" << check.integrity << "\", "
                    << check.usersOff << " balances off the ledger, " << check.ledgerRows << " ledger rows for "
                    << credited << " credited replies";
  }
  std::cout << "crash injection (server database), seed " << seed << ": kills survived " << survived << " of " << kills
            << ", torn " << torn << ", registrations credited " << credited << "\n";
  EXPECT_EQ(survived, kills);
}

}  // namespace
