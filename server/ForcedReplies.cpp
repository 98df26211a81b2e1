/*
 * Decides for each incoming call whether its reply is to be tampered with. Take looks through the
 * scripted queue first and turns to the seeded random faults only when nothing there matches. One
 * mutex guards the queue, the generator, the counters and the interrupt flag, so a draw and its
 * count stay together.
 */
#include "server/ForcedReplies.h"

namespace server {

void ForcedReplies::Push(ForcedReply reply) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(reply));
}

void ForcedReplies::Clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

std::optional<ForcedReply> ForcedReplies::Take(const std::string& lowerPath) {
  std::lock_guard lock(mutex_);
  // The oldest match wins, so an entry with an empty path can be used up ahead of a later one
  // naming this path.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->path.empty() || it->path == lowerPath) {
      ForcedReply reply = std::move(*it);
      queue_.erase(it);
      return reply;
    }
  }
  if (random_.rate <= 0 || random_.kinds.empty()) return std::nullopt;
  bool listed = false;
  for (const auto& path : random_.paths) listed = listed || path == lowerPath;
  if (!listed) return std::nullopt;
  ++randomCounts_["calls"];
  // Whole numbers only, so that the draws are the same on every standard library.
  constexpr std::uint64_t kScale = 1'000'000;
  const auto threshold = static_cast<std::uint64_t>(random_.rate * static_cast<double>(kScale));
  // Both numbers are drawn before the hit is decided, so each counted call moves the generator on
  // by two and later draws don't depend on earlier hits. With rate 0.25 the threshold is 250000,
  // and draws 0 to 249999 hit.
  const std::uint64_t draw = rng_() % kScale;
  const std::uint64_t pick = rng_() % random_.kinds.size();
  if (draw >= threshold) return std::nullopt;
  ForcedReply reply;
  reply.mode = random_.kinds[pick];
  reply.path = lowerPath;
  reply.errorCode = random_.errorCode;
  reply.delay = reply.mode == ForcedReply::Mode::CommitThenHold ? random_.hold : random_.delay;
  ++randomCounts_[ModeName(reply.mode)];
  return reply;
}

const char* ForcedReplies::ModeName(ForcedReply::Mode mode) {
  switch (mode) {
    case ForcedReply::Mode::Error: return "error";
    case ForcedReply::Mode::EmptyBody: return "empty";
    case ForcedReply::Mode::EmptyObject: return "emptyObject";
    case ForcedReply::Mode::Garbage: return "garbage";
    case ForcedReply::Mode::Delay: return "delay";
    case ForcedReply::Mode::CommitThenGarbage: return "commitThenGarbage";
    case ForcedReply::Mode::CommitThenHold: return "commitThenHold";
  }
  return "";
}

void ForcedReplies::SetRandomFaults(RandomFaults faults) {
  std::lock_guard lock(mutex_);
  random_ = std::move(faults);
  // Reseeding restarts the sequence even when the same settings are given again.
  rng_.seed(random_.seed);
  randomCounts_.clear();
}

std::map<std::string, std::uint64_t> ForcedReplies::RandomFaultCounts() const {
  std::lock_guard lock(mutex_);
  return randomCounts_;
}

size_t ForcedReplies::Count() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool ForcedReplies::Sleep(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  // The wait releases the mutex, so other calls go on meanwhile. Once interrupted, later sleeps
  // also return false at once, until Resume.
  return !wake_.wait_for(lock, delay, [&] { return interrupted_; });
}

void ForcedReplies::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

void ForcedReplies::Resume() {
  std::lock_guard lock(mutex_);
  interrupted_ = false;
}

}  // namespace server
