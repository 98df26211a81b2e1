// Runs the real program (or one of the repository's scripts) as a player's machine would: an
// argument vector (no shell), stdout and stderr collected together, optionally with extra
// environment and a real-time cap, so a hung child fails its test instead of the whole run.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vktest {

struct ProgramRun {
  int exitCode = -1;
  std::string output;     // stdout and stderr together
  bool timedOut = false;  // stopped at the time cap (exitCode is then -1)
};

struct RunOptions {
  // What to start: empty for the built vorlakin (VK_BIN_DIR), else a path; args follow it.
  std::string program;
  // "NAME=value" entries set for the child on top of the test's own environment.
  std::vector<std::string> environment;
  // Zero: no cap. Past it the child and everything it started get SIGTERM, then SIGKILL a few
  // seconds later if still there.
  std::chrono::seconds timeLimit{0};

  // Chained setters, so a call reads RunOptions().Program(p).TimeLimit(s).
  RunOptions& Program(std::string path) { program = std::move(path); return *this; }
  RunOptions& Environment(std::vector<std::string> entries) { environment = std::move(entries); return *this; }
  RunOptions& TimeLimit(std::chrono::seconds cap) { timeLimit = cap; return *this; }
};

inline std::string BuiltProgram(const std::string& name) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  EXPECT_NE(binDir, nullptr) << "VK_BIN_DIR names the folder holding the built programs";
  return std::string(binDir ? binDir : ".") + "/" + name;
}

// Starts the program with an argument vector (no shell) and collects what it prints.
inline ProgramRun RunProgram(const std::vector<std::string>& args, const RunOptions& options = {}) {
  std::string program = options.program.empty() ? BuiltProgram("vorlakin") : options.program;
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The environment is made here: between fork and exec only async-signal-safe calls are safe
  // (program tests start children from several threads at once).
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e, name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& extra : options.environment) replaced = replaced || extra.substr(0, extra.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool capped = options.timeLimit.count() > 0;

  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    // Its own process group, so the cap reaches what a script starts as well.
    if (capped) ::setpgid(0, 0);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (capped) ::setpgid(pid, pid);  // also from here, so no kill can come before the child's own call
  ProgramRun run;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options.timeLimit;
  auto killAt = Clock::time_point::max();
  char buffer[4096];
  for (;;) {
    int wait = -1;
    if (capped) {
      const auto now = Clock::now();
      if (!run.timedOut && now >= deadline) {
        run.timedOut = true;
        ::kill(-pid, SIGTERM);
        killAt = now + std::chrono::seconds(5);
      } else if (run.timedOut && now >= killAt) {
        ::kill(-pid, SIGKILL);
        killAt = Clock::time_point::max();
      }
      const auto next = run.timedOut ? killAt : deadline;
      wait = next == Clock::time_point::max()
                 ? -1
                 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
      if (wait < 0) wait = 0;
    }
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, wait);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vktest
