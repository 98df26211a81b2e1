// Runs the real program headless, as a player's machine would, over one data directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Stores.h"
#include "engine/FileIo.h"
#include "engine/TempDir.h"
#include "engine/TextureData.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Starts the program with an argument vector (no shell) and collects what it prints.
ProgramRun RunProgram(const std::vector<std::string>& args) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  EXPECT_NE(binDir, nullptr) << "VK_BIN_DIR names the folder holding the built programs";
  std::string program = std::string(binDir ? binDir : ".") + "/vorlakin";
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(BootTest, TwoHeadlessLaunchesBootToTheGameAndCountTheirLoads) {
  vktest::TempDir dir;
  const std::string data = (dir / "data").string();
  for (int launch = 1; launch <= 2; ++launch) {
    ProgramRun run = RunProgram({"--headless", "--frames", "300", "--data-dir", data});
    EXPECT_EQ(run.exitCode, 0) << "launch " << launch;
    EXPECT_EQ(run.output, "") << "launch " << launch;
    engine::SaveFile save(dir / "data" / "save.json");
    EXPECT_EQ(save.GetInt("Qelv_load_i"), launch);
    engine::PreferenceStore prefs(dir / "data" / "prefs.json");
    EXPECT_EQ(prefs.GetInt("com.qelv.core.analytics.app_installed_event_fired"), 1);
    EXPECT_EQ(prefs.GetInt("com.qelv.core.analytics.time_in_app"), 5 * launch);
  }
}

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
  ProgramRun bad = RunProgram({"--frames", "many"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("--frames"), std::string::npos);
}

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
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("--server"), std::string::npos);
}

TEST(BootTest, ScreenshotRendersAFrameOffscreen) {
  vktest::TempDir dir;
  const auto shot = dir / "boot.png";
  ProgramRun run = RunProgram({"--data-dir", (dir / "data").string(), "--screenshot", shot.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto file = engine::ReadWholeFile(shot);
  ASSERT_TRUE(file.Ok()) << file.error;
  std::string error;
  auto image = engine::DecodePng(file.data, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width * 16, image->height * 9);  // portrait 9:16
  std::uint32_t centre = image->PixelAt(image->width / 2, image->height / 2);
  EXPECT_NE(centre & 0xFFFFFF00u, 0u) << "a drawn frame, not a black one";
}
