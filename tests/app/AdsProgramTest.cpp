// The real program, headless against its embedded server, played by the bot as a guest: the
// result screen's video offer is taken, the full-screen ad is watched and closed, and its
// priced points reach the guest bucket and the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Stores.h"
#include "network/client/AccountManager.h"
#include "network/client/NetworkConfig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

namespace {
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(AdsProgramTest, TheBotWatchesTheResultScreensVideoAndTheGuestKeepsItsPoints) {
  vktest::TempDir dir;
  const auto data = dir / "data", log = dir / "run.log";
  auto run = vktest::RunProgram({"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--data-dir",
                                 data.string(), "--log", log.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string lines = Read(log);
  // Each result screen offered a video; the first view's impression paid an eCPM of 3.2 as it
  // showed, so both are priced from it: 1000000 x 3.2 / 1000 x 0.4 = 1280.
  EXPECT_EQ(Count(lines, "ECPM: 3.2"), 2) << lines;
  EXPECT_EQ(Count(lines, "Result screen: +1280 Game Points"), 2) << lines;

  auto config = network::NetworkConfig::Load();
  ASSERT_TRUE(config);
  testsupport::ScopedNetworkSettings settings(*config);
  engine::TestEngine engine;
  ASSERT_TRUE(engine::Stores::Open(data));
  EXPECT_FALSE(network::AccountManager::hasLocalAccountData());
  EXPECT_EQ(network::AccountManager::GetLocalPoints().Points, 2560);
}
