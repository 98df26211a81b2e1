// Runs the real program as a player's machine would: an argument vector (no shell), stdout and
// stderr collected together.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vktest {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Starts one of the built programs with an argument vector (no shell) and collects what it prints.
inline ProgramRun RunNamedProgram(const std::string& name, const std::vector<std::string>& args) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  EXPECT_NE(binDir, nullptr) << "VK_BIN_DIR names the folder holding the built programs";
  std::string program = std::string(binDir ? binDir : ".") + "/" + name;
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

// Starts the game's program.
inline ProgramRun RunProgram(const std::vector<std::string>& args) { return RunNamedProgram("vorlakin", args); }

}  // namespace vktest
