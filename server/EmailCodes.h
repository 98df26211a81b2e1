// E-mail verification codes and password-reset tokens, their 5-minute resend locks, and the
// outbox where the mails they would send are kept (the test-control API reads it). Secrets
// are stored only as SHA-256 digests; the outbox holds the mail as it would be sent. Every
// function runs inside the caller's transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

inline constexpr std::int64_t kResendLockMs = 5 * 60'000;
inline constexpr std::int64_t kVerificationCodeLifetimeMs = 30 * 60'000;
inline constexpr std::int64_t kResetTokenLifetimeMs = 60 * 60'000;
inline constexpr int kMaxCodeAttempts = 5;

enum class CodeKind { Verification, Reset };

// True while the last request of this kind lies less than 5 minutes back.
bool IsLocked(Database& db, std::int64_t userId, CodeKind kind, std::int64_t nowMs);
// Makes a new secret (six digits, or a reset token), replacing any earlier one, starts the
// lock and puts the mail into the outbox. Returns the secret.
std::string IssueCode(Database& db, std::int64_t userId, std::string_view toEmail, CodeKind kind, std::int64_t nowMs);

enum class CodeCheck { Accepted, Wrong, Missing };
// Accepted consumes the secret. A wrong try is counted, and the secret is dropped after the
// fifth, so six digits cannot be guessed by trying.
CodeCheck CheckCode(Database& db, std::int64_t userId, CodeKind kind, std::string_view secret, std::int64_t nowMs);
// The account whose reset token this is, consuming it; nothing when unknown or expired.
std::optional<std::int64_t> TakeResetToken(Database& db, std::string_view token, std::int64_t nowMs);

struct OutboxMail {
  std::string to;
  std::string kind;  // "verification" or "passwordReset"
  std::string secret;
  std::int64_t createdAt = 0;
};
std::vector<OutboxMail> ReadOutbox(Database& db, const std::optional<std::string>& toEmail);

}  // namespace server
