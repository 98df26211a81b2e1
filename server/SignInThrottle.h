// Wrong passwords per account: after kMaxFailures within kWindow, the account's password
// sign-ins are refused for kLockout of the server's clock, the password not even checked, so
// guessing goes no further. A correct password outside a lock forgets the failures. Kept in
// memory: a restart of the server forgets them. Thread-safe.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

namespace server {

class SignInThrottle {
 public:
  static constexpr int kMaxFailures = 10;
  static constexpr std::int64_t kWindowMs = 15 * 60 * 1000;
  static constexpr std::int64_t kLockoutMs = 15 * 60 * 1000;

  bool IsLocked(std::int64_t userId, std::int64_t nowMs);
  void Failed(std::int64_t userId, std::int64_t nowMs);
  void Succeeded(std::int64_t userId);

 private:
  struct Account {
    std::deque<std::int64_t> failures;  // within the window, oldest first
    std::int64_t lockedUntil = 0;
  };
  std::mutex mutex_;
  std::map<std::int64_t, Account> accounts_;
};

}  // namespace server
