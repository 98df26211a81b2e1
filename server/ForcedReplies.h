// Replies the test-control API has scripted for the next calls: a refusal code, an empty
// body, "{}", a body that is not JSON, or a delay before the normal reply (to outlast the
// client's time-out), or the normal work done (committed) with its reply lost to an unreadable
// body, or the normal work done (committed) with its reply held for a delay (past the
// client's time-out, so the client never learns that it was done). Each is used once, by the first call to its path (or to any path).
// Thread-safe.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace server {

struct ForcedReply {
  enum class Mode { Error, EmptyBody, EmptyObject, Garbage, Delay, CommitThenGarbage, CommitThenHold };
  Mode mode = Mode::Error;
  std::string path;       // lower-case; empty: any call of the web API
  std::string errorCode;  // Error: the code (upper case letters, digits, "_" and ".")
  int status = 0;         // Error: the HTTP status (0: the code's usual one); other modes 200
  std::chrono::milliseconds delay{0};
};

class ForcedReplies {
 public:
  void Push(ForcedReply reply);
  void Clear();
  std::optional<ForcedReply> Take(const std::string& lowerPath);
  size_t Count() const;

  // Waits out a delay; returns early (false) once Interrupt() has been called, so that a
  // stopping server never waits on a scripted delay.
  bool Sleep(std::chrono::milliseconds delay);
  void Interrupt();
  void Resume();

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ForcedReply> queue_;
  bool interrupted_ = false;
};

}  // namespace server
