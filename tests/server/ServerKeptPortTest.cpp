// A server that keeps its port takes the last start's port again while it is free, and a new
// free one (kept in turn) when another listener holds it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "server/Server.h"
#include "tests/support/ServerTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

// StartedPort runs a server just long enough to learn its port, so the data directory is all that
// links one start to the next. Each test gives its starts one directory, made by TempDir, and
// compares the ports that come back. PortHolder plays the other listener: while it lives, the kept
// port is taken.
server::ServerOptions KeepingOptions(const std::filesystem::path& dir) {
  server::ServerOptions options;
  options.dataDir = dir;
  options.keepPort = true;
  options.deployment = servertest::TestDeployment();
  options.controlApi = false;
  options.passwordIterations = 1000;
  options.workerThreads = 4;
  return options;
}

// The server is a local, so it is destroyed on return and the next call finds its port released.
int StartedPort(const std::filesystem::path& dir) {
  server::Server s(KeepingOptions(dir));
  std::string error;
  EXPECT_TRUE(s.Start(&error)) << error;
  return s.Port();
}

// Holds a loopback port open for the test's scope.
struct PortHolder {
  int fd = -1;
  explicit PortHolder(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True only when both calls succeed; a test must check it before relying on the port being
    // taken.
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 1) == 0;
  }
  ~PortHolder() { ::close(fd); }
  // This initializer runs before the constructor body although it stands below it, so it does not
  // undo the result set there.
  bool bound = false;
};

}  // namespace

TEST(ServerKeptPortTest, TheLastPortIsTakenAgainWhileFreeAndANewOneIsKeptWhenItIsNot) {
  vktest::TempDir dir;
  const int first = StartedPort(dir.Path());
  ASSERT_GT(first, 0);
  EXPECT_EQ(StartedPort(dir.Path()), first);
  int moved = 0;
  {
    PortHolder holder(first);
    ASSERT_TRUE(holder.bound);
    moved = StartedPort(dir.Path());
    EXPECT_GT(moved, 0);
    EXPECT_NE(moved, first);
  }
  // The holder is gone and the first port is free again, but the server stays on the moved one:
  // the last port used is kept, not the earliest.
  EXPECT_EQ(StartedPort(dir.Path()), moved);
}

TEST(ServerKeptPortTest, AnUnreadablePortFileGivesAFreePortAndIsReplaced) {
  vktest::TempDir dir;
  std::filesystem::create_directories(dir.Path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // server starts.
  std::ofstream(dir.Path() / "port") << "not a port";
  const int port = StartedPort(dir.Path());
  ASSERT_GT(port, 0);
  // Getting the same port twice shows that the bad text was replaced by a usable number.
  EXPECT_EQ(StartedPort(dir.Path()), port);
}

TEST(ServerKeptPortTest, WithoutKeepingEveryStartTakesAFreePortAndWritesNothing) {
  vktest::TempDir dir;
  auto options = KeepingOptions(dir.Path());
  options.keepPort = false;
  server::Server s(options);
  std::string error;
  ASSERT_TRUE(s.Start(&error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "port"));
}
