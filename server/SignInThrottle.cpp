/*
 * Keeps each account's recent failure times and lock end under one mutex. A caller asks IsLocked
 * before checking a password, then reports the result through Failed or Succeeded.
 */
#include "server/SignInThrottle.h"

namespace server {

bool SignInThrottle::IsLocked(std::int64_t userId, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = accounts_.find(userId);
  if (it == accounts_.end()) return false;
  if (nowMs < it->second.lockedUntil) return true;
  if (it->second.lockedUntil != 0) accounts_.erase(it);  // a lock that ran out starts afresh
  return false;
}

void SignInThrottle::Failed(std::int64_t userId, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Account& account = accounts_[userId];
  account.failures.push_back(nowMs);
  while (!account.failures.empty() && nowMs - account.failures.front() >= kWindowMs) account.failures.pop_front();
  // The tenth failure in the window locks; one exactly 15 minutes old has already been dropped.
  if (static_cast<int>(account.failures.size()) >= kMaxFailures) {
    account.lockedUntil = nowMs + kLockoutMs;
    account.failures.clear();
  }
}

void SignInThrottle::Succeeded(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  accounts_.erase(userId);
}

}  // namespace server
