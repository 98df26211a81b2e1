// A real HTTPS server on 127.0.0.1 for the request-layer tests, with a CA and certificate
// made for the test run in a temporary directory.
#pragma once
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/crypto/Certificates.h"
#include "engine/net/HttpClient.h"

namespace testsupport {

// The CA, a second unrelated CA and the server's certificate, made once per test program.
class TestTls {
 public:
  static const TestTls& Get() {
    static TestTls tls;
    return tls;
  }
  std::filesystem::path caFile, otherCaFile, certFile, keyFile, dir;

  ~TestTls() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

 private:
  TestTls() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vk-tls-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    auto ca = engine::CreateCertificateAuthority({"Vorlakin Test CA", 2, {}, {}});
    auto other = engine::CreateCertificateAuthority({"Unrelated CA", 2, {}, {}});
    if (!ca || !other) throw std::runtime_error("CA generation failed");
    auto server = engine::IssueServerCertificate(*ca, {"127.0.0.1", 2, {"127.0.0.1"}, {"localhost"}});
    if (!server) throw std::runtime_error("certificate generation failed");
    caFile = Write("ca.pem", ca->certificatePem);
    otherCaFile = Write("other-ca.pem", other->certificatePem);
    certFile = Write("server.pem", server->certificatePem);
    keyFile = Write("server.key", server->privateKeyPem);
  }
  std::filesystem::path Write(const char* name, const std::string& text) {
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// Holds handlers until the test opens it (bounded, so a failing test cannot hang the run).
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

class HttpsTestServer {
 public:
  // Replies go out at once: without TCP_NODELAY each one waits ~40 ms on delayed ACKs.
  HttpsTestServer() : server_(TestTls::Get().certFile.c_str(), TestTls::Get().keyFile.c_str()) {
    server_.set_tcp_nodelay(true);
  }
  ~HttpsTestServer() { Stop(); }

  httplib::SSLServer& Server() { return server_; }
  Gate& HoldGate() { return gate_; }

  // Binds a free loopback port; connections queue from here on, before the thread accepts.
  void Start() {
    if (!server_.is_valid()) throw std::runtime_error("TLS server setup failed");
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("bind failed");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void Stop() {
    gate_.Open();
    if (thread_.joinable()) {
      while (!server_.is_running() && !stopped_) std::this_thread::yield();
      server_.stop();
      thread_.join();
    }
    stopped_ = true;
  }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  int Port() const { return port_; }

 private:
  httplib::SSLServer server_;
  Gate gate_;
  std::thread thread_;
  int port_ = 0;
  bool stopped_ = false;
};

// A loopback port that is bound but not listening: connecting to it is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Polls with the transport's own bounded wait until done() holds or the limit passes.
template <typename Done>
bool PollUntil(engine::HttpClient& client, Done done, std::chrono::seconds limit = std::chrono::seconds(15)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    client.Poll(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testsupport
