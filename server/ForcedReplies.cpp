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
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->path.empty() || it->path == lowerPath) {
      ForcedReply reply = std::move(*it);
      queue_.erase(it);
      return reply;
    }
  }
  return std::nullopt;
}

size_t ForcedReplies::Count() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool ForcedReplies::Sleep(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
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
