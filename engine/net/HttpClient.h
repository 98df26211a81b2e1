// HTTPS client over libcurl's multi interface, stepped by the frame loop: no thread per
// request. Send() queues a request and returns at once; Poll() (once per frame on the main
// thread) moves the transfers on and runs the callbacks of those that finished, inside the
// call. Certificates are always checked (against the request's CA file, else the client's,
// else the system's trust); cookies live in one in-memory jar shared by every request of the
// client; nothing is followed, retried or logged with its address or body.
// Not thread-safe: use one client from one thread. libcurl's global start-up is the process's,
// done once; each run has its own client (Instance()).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpTypes.h"

namespace engine {

using HttpRequestId = std::uint64_t;

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  HttpClient();
  ~HttpClient();  // drops every transfer without calling back
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The current run's client, polled by each of its frames; its transfers end with the run.
  static HttpClient& Instance();

  // Starts a request. The callback runs once, in a later Poll(), unless the owner has expired
  // by then or the request is cancelled; a request whose owner expires is dropped.
  HttpRequestId Send(HttpRequest request, std::weak_ptr<void> owner, Callback callback);
  bool Cancel(HttpRequestId id);  // true when it was still pending; no callback follows
  void CancelAll();

  // Moves transfers on and calls back those that finished. With a wait, first blocks up to
  // that long for network activity (tests use this instead of sleeping). A nested call from
  // inside a callback does nothing.
  void Poll(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  size_t Pending() const;

  void SetDefaultCaFile(std::filesystem::path caFile);
  const std::filesystem::path& DefaultCaFile() const;
  // Replies longer than this fail with TooLarge (default 16 MiB).
  void SetMaxResponseBytes(size_t bytes);
  // Forgets every cookie the jar holds.
  void ClearCookies();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
