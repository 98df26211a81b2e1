/*
 * Issues and redeems one-time secrets, keeping at most one per user and kind in email_codes.
 * IssueCode stores a digest there, stamps request_locks and writes the plain secret to the outbox;
 * a verification code then comes back through CheckCode and a reset token through TakeResetToken,
 * which digest what they are given and compare. IssueCode does not consult IsLocked, so the caller
 * must ask first. None of these functions opens a transaction, so callers run them inside
 * Database::Transact to keep their several statements together.
 */
#include "server/EmailCodes.h"

#include <openssl/evp.h>

#include "engine/crypto/SecureRandom.h"
#include "server/Base64Url.h"
#include "server/Database.h"
#include "server/Users.h"

namespace server {

namespace {

const char* KindName(CodeKind kind) { return kind == CodeKind::Verification ? "verification" : "reset"; }

// The digest names the account too, so equal codes of two accounts do not match each other.
std::string Digest(std::int64_t userId, std::string_view secret) {
  // The colon keeps id and secret apart: without it, user 1 with "23" and user 12 with "3" would
  // both hash "123".
  std::string text = std::to_string(userId) + ":" + std::string(secret);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr) != 1)
    throw DatabaseError("codes: digest failed");
  return engine::ToHex(engine::ByteView(out, n));
}

std::string SixDigits() {
  // Rejection sampling keeps every code equally likely.
  while (true) {
    auto bytes = engine::SecureRandomBytes(4);
    if (!bytes) throw DatabaseError("codes: no random bytes");
    std::uint32_t n = (std::uint32_t{(*bytes)[0]} << 24) | (std::uint32_t{(*bytes)[1]} << 16) |
                      (std::uint32_t{(*bytes)[2]} << 8) | (*bytes)[3];
    // 32 bits reach 4,294,967,295, so without this limit the remainders 0 to 967,295 would come up
    // slightly more often than the rest.
    constexpr std::uint32_t kLimit = 4'294'000'000u;  // a multiple of 1,000,000
    if (n >= kLimit) continue;
    std::string code = std::to_string(n % 1'000'000);
    // Leading zeros are restored: a remainder of 42 becomes "000042".
    return std::string(6 - code.size(), '0') + code;
  }
}

std::string ResetToken() {
  auto bytes = engine::SecureRandomBytes(24);
  if (!bytes) throw DatabaseError("codes: no random bytes");
  return Base64UrlEncode(*bytes);
}

}  // namespace

bool IsLocked(Database& db, std::int64_t userId, CodeKind kind, std::int64_t nowMs) {
  auto st = db.Prepare("SELECT last_at FROM request_locks WHERE user_id = ?1 AND kind = ?2");
  st.Bind(1, userId).Bind(2, KindName(kind));
  // No row means no lock, and the lock ends once exactly kResendLockMs have passed. Each kind has
  // its own.
  return st.Step() && nowMs - st.Int64(0) < kResendLockMs;
}

std::string IssueCode(Database& db, std::int64_t userId, std::string_view toEmail, CodeKind kind, std::int64_t nowMs) {
  std::string secret = kind == CodeKind::Verification ? SixDigits() : ResetToken();
  std::int64_t lifetime = kind == CodeKind::Verification ? kVerificationCodeLifetimeMs : kResetTokenLifetimeMs;
  // A new secret overwrites the old one and resets the attempts, so an earlier mail's code stops
  // working at once. A reset token is digested with id 0 in place of the user's, because
  // TakeResetToken has to find the user from the token alone.
  db.Prepare(
        "INSERT INTO email_codes (user_id, kind, secret_hash, expires_at, attempts) VALUES (?1, ?2, ?3, ?4, 0) "
        "ON CONFLICT (user_id, kind) DO UPDATE SET secret_hash = ?3, expires_at = ?4, attempts = 0")
      .Bind(1, userId)
      .Bind(2, KindName(kind))
      .Bind(3, kind == CodeKind::Verification ? Digest(userId, secret) : Digest(0, secret))
      .Bind(4, nowMs + lifetime)
      .Run();
  db.Prepare(
        "INSERT INTO request_locks (user_id, kind, last_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (user_id, kind) DO UPDATE SET last_at = ?3")
      .Bind(1, userId)
      .Bind(2, KindName(kind))
      .Bind(3, nowMs)
      .Run();
  // The outbox needs the plain secret, since the stored digest cannot be turned back into it.
  db.Prepare("INSERT INTO outbox (to_email, kind, secret, created_at) VALUES (?1, ?2, ?3, ?4)")
      .Bind(1, toEmail)
      .Bind(2, kind == CodeKind::Verification ? "verification" : "passwordReset")
      .Bind(3, secret)
      .Bind(4, nowMs)
      .Run();
  return secret;
}

CodeCheck CheckCode(Database& db, std::int64_t userId, CodeKind kind, std::string_view secret, std::int64_t nowMs) {
  auto st = db.Prepare("SELECT secret_hash, expires_at, attempts FROM email_codes WHERE user_id = ?1 AND kind = ?2");
  st.Bind(1, userId).Bind(2, KindName(kind));
  if (!st.Step()) return CodeCheck::Missing;
  std::string hash = st.Text(0);
  std::int64_t expiresAt = st.Int64(1);
  int attempts = st.Int(2);
  auto remove = [&] {
    db.Prepare("DELETE FROM email_codes WHERE user_id = ?1 AND kind = ?2").Bind(1, userId).Bind(2, KindName(kind)).Run();
  };
  // A code whose expiry equals nowMs is already dead. It gets the same answer as a code that was
  // never issued.
  if (expiresAt <= nowMs || attempts >= kMaxCodeAttempts) {
    remove();
    return CodeCheck::Missing;
  }
  if (Digest(userId, secret) == hash) {
    // Removing the row makes the code good for one use.
    remove();
    return CodeCheck::Accepted;
  }
  // The guess that reaches the limit deletes the code: with a limit of 5, the fifth wrong guess
  // still returns Wrong and a sixth returns Missing.
  if (attempts + 1 >= kMaxCodeAttempts)
    remove();
  else
    db.Prepare("UPDATE email_codes SET attempts = attempts + 1 WHERE user_id = ?1 AND kind = ?2")
        .Bind(1, userId)
        .Bind(2, KindName(kind))
        .Run();
  return CodeCheck::Wrong;
}

std::optional<std::int64_t> TakeResetToken(Database& db, std::string_view token, std::int64_t nowMs) {
  auto st = db.Prepare("SELECT user_id, expires_at FROM email_codes WHERE kind = 'reset' AND secret_hash = ?1");
  st.Bind(1, Digest(0, token));
  if (!st.Step()) return std::nullopt;
  std::int64_t userId = st.Int64(0);
  bool live = st.Int64(1) > nowMs;
  // The row goes before the expiry result is acted on, so an expired token is cleared as well as a
  // used one.
  db.Prepare("DELETE FROM email_codes WHERE user_id = ?1 AND kind = 'reset'").Bind(1, userId).Run();
  if (!live) return std::nullopt;
  return userId;
}

std::vector<OutboxMail> ReadOutbox(Database& db, const std::optional<std::string>& toEmail) {
  auto st = db.Prepare(
      "SELECT to_email, kind, secret, created_at FROM outbox WHERE ?1 IS NULL OR lower(to_email) = lower(?1) "
      "ORDER BY id");
  // An absent address binds NULL, which makes the first condition true for every row and returns
  // the whole outbox.
  st.Bind(1, toEmail);
  std::vector<OutboxMail> mails;
  while (st.Step()) mails.push_back({st.Text(0), st.Text(1), st.Text(2), st.Int64(3)});
  return mails;
}

}  // namespace server
