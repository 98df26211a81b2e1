// The vorlakin-server program: it announces its address and CA once ready, serves, and stops
// cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/support/ServerTestSupport.h"

// POSIX leaves it to the program to declare this. It is passed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

namespace {

// Reads one line from fd within the limit; empty when none came.
std::string ReadLine(int fd, std::chrono::seconds limit) {
  std::string line;
  // One deadline covers the whole line, so a child that writes slowly cannot extend the wait with
  // each byte.
  auto until = std::chrono::steady_clock::now() + limit;
  while (line.empty() || line.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    // Zero means the time ran out and a negative value an error. Both give an empty line.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    // Reads a single byte at a time, so nothing after the newline is taken from the pipe.
    char c = 0;
    // A read of 0 means the writer has closed the pipe, for instance because the server exited
    // early. The part read so far is dropped.
    if (::read(fd, &c, 1) != 1) return {};
    line += c;
  }
  return line;
}

TEST(ServerProgramTest, AnnouncesServesAndStopsOnSigterm) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  if (!binDir) GTEST_SKIP() << "VK_BIN_DIR is set by ctest";
  vktest::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the server starts.
  std::ofstream(dir / "network.json") << R"({"passPhrase": ")" << servertest::kPassPhrase << R"("})";
  std::string program = std::string(binDir) + "/vorlakin-server";
  std::string dataDir = (dir / "data").string(), config = (dir / "network.json").string();
  std::vector<std::string> args = {program, "--data-dir", dataDir, "--config", config};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn. The
  // list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe, and the child drops the read
  // end, which it does not need.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // After the spawn the parent also closes its own write end. If it stayed open, ReadLine would
  // see no end of file when the server dies and would wait out its full 20 seconds.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns an error number and does not set errno, so the value is kept and checked
  // after the clean-up.
  ASSERT_EQ(spawned, 0);

  std::string line = ReadLine(out[0], std::chrono::seconds(20));
  // The matches point into line, so line must stay alive and unchanged while m is used.
  std::smatch m;
  // Group 1 is the address, 2 its port, 3 the CA file, 4 the control port and 5 the token.
  bool announced = std::regex_search(
      line, m,
      std::regex(R"(ready (https://127\.0\.0\.1:(\d+)/) ca=(\S+) control=http://127\.0\.0\.1:(\d+)/ control-token=([0-9a-f]{64})\n)"));
  if (announced) {
    EXPECT_EQ(m[3].str(), (dir / "data" / "ca.pem").string());
    network::NetworkConfig config;
    config.passPhrase = servertest::kPassPhrase;
    // Both addresses are set to the announced one, so the client reaches this server whichever it
    // picks.
    config.productionServerUrl = config.developmentServerUrl = m[1].str();
    config.caFile = m[3].str();
    // The settings are shared by the whole process, so a copy is taken here and put back after the
    // call. Otherwise later tests would be sent to a server that has stopped.
    auto previous = *network::QuosaGamesConstants::Settings();
    network::QuosaGamesConstants::Configure(config);
    servertest::TestClient client;
    auto reply = client.GetRecord<wire::AuthenticationResponse>("api/ServerStatus/status?gameId=vorlakin");
    EXPECT_TRUE(reply.Succeeded);
    network::QuosaGamesConstants::Configure(previous);
    // The control API answers the announced token only.
    httplib::Client control("127.0.0.1", std::stoi(m[4].str()));
    auto refused = control.Get("/control/state");
    auto served = control.Get("/control/state", httplib::Headers{{"X-Control-Token", m[5].str()}});
    EXPECT_TRUE(refused && refused->status == 401);
    EXPECT_TRUE(served && served->status == 200);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(out[0]);
  // Checked after the server has been stopped and waited for, because a fatal failure any earlier
  // would leave the process running.
  ASSERT_TRUE(announced) << "announced: " << line;
  // True if the program ended by itself. A process killed by an unhandled SIGTERM would fail here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ServerProgramTest, RefusesBadArguments) {
  const char* binDir = std::getenv("VK_BIN_DIR");
  if (!binDir) GTEST_SKIP() << "VK_BIN_DIR is set by ctest";
  std::string program = std::string(binDir) + "/vorlakin-server";
  // No arguments, an option without its value, a port above 65535 and an unknown option.
  for (std::vector<std::string> args : {std::vector<std::string>{program}, {program, "--data-dir"},
                                        {program, "--data-dir", "/tmp/x", "--port", "70000"},
                                        {program, "--data-dir", "/tmp/x", "--bogus"}}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards what the program writes to standard error, so the expected complaints do not
    // clutter the test output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exact status 2 tells a refusal from a crash or another failure. The printed size
    // identifies the row: 1, 2, 5 or 4.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args.size();
  }
}

}  // namespace
