// A child process for crash tests: this test program run again, one disabled test selected,
// with its settings in the environment and a pipe on descriptor 3 for its progress lines, so
// the parent can kill it with SIGKILL at a point of its choosing and look at what it left.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vktest {

// In the child: a line to the parent (nothing when not run as a crash child).
inline void ChildSay(const std::string& line) {
  static const bool isChild = std::getenv("VK_CRASH_CHILD") != nullptr;
  if (!isChild) return;
  std::string text = line + "\n";
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(3, p, left);
    if (n <= 0) std::_Exit(3);  // the parent has gone
    p += n;
    left -= static_cast<size_t>(n);
  }
}

inline std::string ChildSetting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class CrashChild {
 public:
  // Runs the disabled test `test` ("Suite.DISABLED_Name") of this program with env added.
  CrashChild(const std::string& test, const std::map<std::string, std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.emplace_back("VK_CRASH_CHILD=1");
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=" + test, disabled = "--gtest_also_run_disabled_tests",
                brief = "--gtest_brief=1";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), brief.data(), nullptr};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      ::execve("/proc/self/exe", argv, envp.data());
      std::_Exit(127);
    }
    ::close(fds[1]);
    in_ = ::fdopen(fds[0], "r");
  }
  ~CrashChild() {
    Kill();
    if (in_) std::fclose(in_);
  }
  CrashChild(const CrashChild&) = delete;
  CrashChild& operator=(const CrashChild&) = delete;

  // The child's next line; nothing once it has closed the pipe (ended or died).
  std::optional<std::string> ReadLine() {
    std::string line;
    int c;
    while ((c = std::fgetc(in_)) != EOF) {
      if (c == '\n') return line;
      line.push_back(static_cast<char>(c));
    }
    return std::nullopt;
  }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  // Waits for the child's end; its exit status, or -1 when a signal ended it.
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  FILE* in_ = nullptr;
};

// How many kills a crash test runs: VK_CRASH_KILLS, else its short default.
inline int CrashKills(int shortDefault) {
  const char* text = std::getenv("VK_CRASH_KILLS");
  if (!text) return shortDefault;
  int n = std::atoi(text);
  return n > 0 ? n : shortDefault;
}

inline unsigned CrashSeed() {
  const char* text = std::getenv("VK_CRASH_SEED");
  return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261227u;
}

}  // namespace vktest
