// Sockets that connect and never speak: each holds a worker only for the idle time-out, the
// connections beyond the workers wait their turn, and a real call gets through in well under a
// second behind two hundred of them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/support/ServerTestSupport.h"

namespace {

class IdleSockets {
 public:
  IdleSockets(int port, int count) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) continue;
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        fds_.push_back(fd);
      } else {
        ::close(fd);
      }
    }
  }
  ~IdleSockets() {
    for (int fd : fds_) ::close(fd);
  }
  size_t Count() const { return fds_.size(); }
  // How many the server has closed (end of stream) within the wait.
  size_t ClosedWithin(std::chrono::milliseconds wait) const {
    std::vector<pollfd> polls;
    for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
    auto until = std::chrono::steady_clock::now() + wait;
    size_t closed = 0;
    std::vector<bool> seen(polls.size(), false);
    while (closed < polls.size() && std::chrono::steady_clock::now() < until) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (::poll(polls.data(), polls.size(), static_cast<int>(std::max<long long>(1, left.count()))) <= 0) break;
      for (size_t i = 0; i < polls.size(); ++i) {
        if (seen[i] || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char byte;
        if (::recv(polls[i].fd, &byte, 1, MSG_DONTWAIT) <= 0) {
          seen[i] = true;
          polls[i].events = 0;
          ++closed;
        }
      }
    }
    return closed;
  }

 private:
  std::vector<int> fds_;
};

TEST(ServerIdleSockets, TwoHundredSilentSocketsDelayARealCallByLessThanASecondAndAreClosed) {
  servertest::TestWorld world;
  // The production worker count and idle time-out.
  world.RestartServerWith([](server::ServerOptions& options) { options.workerThreads = 64; });
  servertest::TestClient warm;
  ASSERT_EQ(warm.Get("api/ServerStatus/status?gameId=vorlakin").kind, network::ServiceReply::Kind::Text);

  IdleSockets idle(world.Server().Port(), 200);
  ASSERT_EQ(idle.Count(), 200u);
  servertest::TestClient client;
  auto start = std::chrono::steady_clock::now();
  auto reply = client.Get("api/ServerStatus/status?gameId=vorlakin");
  auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("a real call behind 200 idle sockets took %lld ms\n", static_cast<long long>(delay.count()));
  RecordProperty("delay_ms", static_cast<int>(delay.count()));
  EXPECT_EQ(reply.kind, network::ServiceReply::Kind::Text);
  EXPECT_LT(delay, std::chrono::milliseconds(1000));
  // Closed by the server, not left to the client.
  EXPECT_EQ(idle.ClosedWithin(std::chrono::seconds(5)), 200u);
}

}  // namespace
