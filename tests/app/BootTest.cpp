// Runs the real program headless, as a player's machine would, over one data directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "engine/Stores.h"
#include "engine/FileIo.h"
#include "tests/support/TempDir.h"
#include "engine/TextureData.h"

using vktest::ProgramRun;
using vktest::RunProgram;


// The second launch reads what the first one saved, so the counters must grow while the install
// flag stays at 1.
TEST(BootTest, TwoHeadlessLaunchesBootToTheGameAndCountTheirLoads) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  for (int launch = 1; launch <= 2; ++launch) {
    ProgramRun run = RunProgram({"--headless", "--frames", "300", "--data-dir", data});
    EXPECT_EQ(run.exitCode, 0) << "launch " << launch;
    // A normal boot prints nothing, so any stray message fails here.
    EXPECT_EQ(run.output, "") << "launch " << launch;
    engine::SaveFile save(dir / "data" / "save.json");
    EXPECT_EQ(save.GetInt("Qelv_load_i"), launch);
    engine::PreferenceStore prefs(dir / "data" / "prefs.json");
    EXPECT_EQ(prefs.GetInt("com.qelv.core.analytics.app_installed_event_fired"), 1);
    // 300 frames count as 5 seconds, 60 frames to the second, and the total carries over: 5 after
    // the first launch, 10 after the second.
    EXPECT_EQ(prefs.GetInt("com.qelv.core.analytics.time_in_app"), 5 * launch);
  }
}

// Five frames end the run before the boot is done. The exit code alone tells the caller, as
// nothing is printed.
TEST(BootTest, TooFewFramesToFinishTheBootIsAFailure) {
  vktest::TempDir dir;
  ProgramRun run = RunProgram({"--headless", "--frames", "5", "--data-dir", (dir / "data").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
}

TEST(BootTest, HelpAndBadArguments) {
  ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  EXPECT_NE(help.output.find("--frames N"), std::string::npos);
  EXPECT_NE(help.output.find("--data-dir DIR"), std::string::npos);
  // A value that can't be read as a number gives exit code 2, distinct from the 1 of a run that
  // fails, and the message names the option.
  ProgramRun bad = RunProgram({"--frames", "many"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("--frames"), std::string::npos);
}

// The certificate and the database appear under the given data directory, so runs with separate
// directories don't share server state.
TEST(BootTest, StartsTheEmbeddedServerUnderTheDataDirectory) {
  vktest::TempDir dir;
  ProgramRun run = RunProgram({"--headless", "--frames", "300", "--data-dir", (dir / "data").string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "server" / "ca.pem"));
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "server" / "server.db"));
}

TEST(BootTest, RefusesAnotherServerThatIsNotHttps) {
  vktest::TempDir dir;
  ProgramRun run = RunProgram({"--headless", "--frames", "10", "--data-dir", (dir / "data").string(), "--server",
                               "http://127.0.0.1:1/"});
  // The code is 1, as for an unfinished boot, not the 2 of an unreadable option value.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("--server"), std::string::npos);
}

TEST(BootTest, ScreenshotRendersAFrameOffscreen) {
  vktest::TempDir dir;
  const auto shot = dir / "boot.png";
  // Neither --headless nor --frames is given: --screenshot by itself has to draw, write the file
  // and end the run.
  ProgramRun run = RunProgram({"--data-dir", (dir / "data").string(), "--screenshot", shot.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto file = engine::ReadWholeFile(shot);
  ASSERT_TRUE(file.Ok()) << file.error;
  std::string error;
  auto image = engine::DecodePng(file.data, error);
  ASSERT_TRUE(image) << error;
  // Cross-multiplied to stay exact in integers: 720 x 1280 would give 11520 on both sides.
  EXPECT_EQ(image->width * 16, image->height * 9);  // portrait 9:16
  // The mask drops the lowest byte, so a pixel that is nonzero only there still counts as black.
  std::uint32_t centre = image->PixelAt(image->width / 2, image->height / 2);
  EXPECT_NE(centre & 0xFFFFFF00u, 0u) << "a drawn frame, not a black one";
}
