// Replies the test-control API has scripted for the next calls: a refusal code, an empty
// body, "{}", a body that is not JSON, or a delay before the normal reply (to outlast the
// client's time-out), or the normal work done (committed) with its reply lost to an unreadable
// body, or the normal work done (committed) with its reply held for a delay (past the
// client's time-out, so the client never learns that it was done). Each is used once, by the first call to its path (or to any path).
// Besides those, random faults may hit a share of the calls to some paths: each such call
// draws from a generator seeded by the test, so a run's sequence of faults is the same for
// the same sequence of calls. Scripted replies come first. Thread-safe.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace server {

struct ForcedReply {
  enum class Mode { Error, EmptyBody, EmptyObject, Garbage, Delay, CommitThenGarbage, CommitThenHold };
  Mode mode = Mode::Error;
  std::string path;       // lower-case; empty: any call of the web API
  std::string errorCode;  // Error: the code (upper case letters, digits, "_" and ".")
  int status = 0;         // Error: the HTTP status (0: the code's usual one); other modes 200
  std::chrono::milliseconds delay{0};
};

// Off while rate is 0. Each call to one of the paths is hit with the probability rate, by
// one of the kinds picked evenly: Error (errorCode, nothing done), CommitThenHold (done, the
// reply held for hold), Garbage (nothing done, an unreadable reply) or Delay (delay, then
// done and answered).
struct RandomFaults {
  double rate = 0;
  std::vector<ForcedReply::Mode> kinds;
  std::uint64_t seed = 0;
  std::vector<std::string> paths;  // lower-case
  std::string errorCode = "INTERNAL_ERROR";
  std::chrono::milliseconds delay{2000};
  std::chrono::milliseconds hold{11000};
};

class ForcedReplies {
 public:
  static const char* ModeName(ForcedReply::Mode mode);
  void SetRandomFaults(RandomFaults faults);
  // Calls to the paths seen, and faults injected by kind ("calls" holds the first).
  std::map<std::string, std::uint64_t> RandomFaultCounts() const;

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
  RandomFaults random_;
  std::mt19937_64 rng_;
  std::map<std::string, std::uint64_t> randomCounts_;
};

}  // namespace server
