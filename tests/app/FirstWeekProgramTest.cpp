// The real program over a player's first week (scripts/first-week): four headless autoplay
// launches over one data directory at 0, 1, 3 and 7 days, the stand-in server told between
// them; the script checks each launch's log and UI dump and fails with what it missed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct ScriptRun {
  int exitCode = -1;
  std::string output;
};

ScriptRun RunScript(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"/bin/bash", script};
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
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  ScriptRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(FirstWeekProgramTest, NotificationsPromptsAndTheVersionGateOverFourLaunches) {
  const std::string source = VK_SOURCE_DIR;
  ASSERT_NE(std::getenv("VK_BIN_DIR"), nullptr);
  vktest::TempDir shots;
  ScriptRun run = RunScript(source + "/scripts/first-week", {shots.Path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("first-week: passed"), std::string::npos) << run.output;
  for (const char* file : {"notifications.png", "card.png", "day0-ui.json", "day7-ui.json"})
    EXPECT_TRUE(std::filesystem::exists(shots.Path() / file)) << file;
}
