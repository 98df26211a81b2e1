/*
 * Keeps sign-in sessions in a table looked up by the hash of a random token. CreateSession hands
 * the token out once and SessionCookie wraps it; on later calls SessionTokensFromCookieHeader
 * picks out the candidates and FindSession hashes each to find its row. Use pushes the expiry
 * forward, and an expired row is removed when its token is presented again. The time comes in as
 * nowMs, so callers must pass readings of one clock.
 */
#include "server/Sessions.h"

#include <openssl/evp.h>

#include <cctype>

#include "engine/crypto/SecureRandom.h"
#include "server/Base64Url.h"
#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Refusal.h"

namespace server {

namespace {

constexpr size_t kTokenBytes = 32;
// 32 bytes are 256 bits, at 6 bits a character 42.67, hence 43. It must change with kTokenBytes,
// or LooksLikeToken drops the cookies CreateSession made.
constexpr size_t kTokenLength = 43;           // Base64 of 32 bytes without fill
constexpr std::int64_t kTouchEveryMs = 60'000;  // spares a write on every call

std::string Digest(std::string_view token) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(token.data(), token.size(), out, &n, EVP_sha256(), nullptr) != 1)
    throw DatabaseError("session: digest failed");
  return engine::ToHex(engine::ByteView(out, n));
}

// Judges the form alone, which spares a query for junk. The cast matters because isalnum is
// undefined for negative char values.
bool LooksLikeToken(std::string_view token) {
  if (token.size() != kTokenLength) return false;
  for (char c : token)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

std::vector<std::string> SessionTokensFromCookieHeader(std::string_view header) {
  std::vector<std::string> tokens;
  size_t pos = 0;
  // When the header ends in ';', pos equals its size; substr still accepts that and gives an empty
  // pair, and the loop ends.
  while (pos <= header.size()) {
    size_t end = header.find(';', pos);
    std::string_view pair = header.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookieName) {
      std::string_view value = pair.substr(eq + 1);
      // Repeated cookies of this name are all kept, since FindSession can pass over a dead one and
      // try the next.
      if (LooksLikeToken(value)) tokens.emplace_back(value);
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return tokens;
}

std::string SessionCookie(const std::string& token) {
  return std::string(kSessionCookieName) + "=" + token + "; Path=/; Max-Age=" +
         std::to_string(kSessionLifetimeMs / 1000) + "; Secure; HttpOnly; SameSite=Strict";
}

// Name and path must match SessionCookie's, or the browser would keep the old cookie beside this
// one.
std::string ExpiredSessionCookie() {
  return std::string(kSessionCookieName) + "=; Path=/; Max-Age=0; Secure; HttpOnly; SameSite=Strict";
}

std::string CreateSession(Database& db, std::int64_t userId, std::string_view loginProvider, std::string_view gameId,
                          std::int64_t nowMs) {
  auto bytes = engine::SecureRandomBytes(kTokenBytes);
  if (!bytes) throw DatabaseError("session: no random bytes");
  std::string token = Base64UrlEncode(*bytes);
  // Parameter 5 fills both created_at and last_seen_at.
  db.Prepare(
        "INSERT INTO sessions (token_hash, user_id, login_provider, game_id, created_at, last_seen_at, expires_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6)")
      .Bind(1, Digest(token))
      .Bind(2, userId)
      .Bind(3, loginProvider)
      .Bind(4, gameId)
      .Bind(5, nowMs)
      .Bind(6, nowMs + kSessionLifetimeMs)
      .Run();
  return token;
}

std::optional<Session> FindSession(Database& db, const std::vector<std::string>& tokens, std::int64_t nowMs) {
  for (const auto& token : tokens) {
    std::string hash = Digest(token);
    auto st = db.Prepare(
        "SELECT user_id, login_provider, game_id, last_seen_at, expires_at FROM sessions WHERE token_hash = ?1");
    st.Bind(1, hash);
    if (!st.Step()) continue;
    Session session{st.Int64(0), st.Text(1), st.Text(2)};
    std::int64_t lastSeen = st.Int64(3);
    // A session is over at expires_at itself. The search goes on, as a later token may still be
    // live.
    if (st.Int64(4) <= nowMs) {
      db.Prepare("DELETE FROM sessions WHERE token_hash = ?1").Bind(1, hash).Run();
      continue;
    }
    // Last seen at 100,000, a call at 159,999 writes nothing and one at 160,000 moves both times.
    // The 30 days may therefore count from just under a minute before the last use.
    if (nowMs - lastSeen >= kTouchEveryMs)
      db.Prepare("UPDATE sessions SET last_seen_at = ?2, expires_at = ?3 WHERE token_hash = ?1")
          .Bind(1, hash)
          .Bind(2, nowMs)
          .Bind(3, nowMs + kSessionLifetimeMs)
          .Run();
    return session;
  }
  return std::nullopt;
}

Session RequireSession(Database& db, const std::vector<std::string>& tokens, std::int64_t nowMs) {
  auto session = FindSession(db, tokens, nowMs);
  if (!session) throw Refusal(codes::USER_NOT_SIGNED_IN);
  return *session;
}

void DeleteSessions(Database& db, const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) db.Prepare("DELETE FROM sessions WHERE token_hash = ?1").Bind(1, Digest(token)).Run();
}

void DeleteUserSessions(Database& db, std::int64_t userId) {
  db.Prepare("DELETE FROM sessions WHERE user_id = ?1").Bind(1, userId).Run();
}

// Includes expired rows whose token has not been presented since.
int CountSessions(Database& db) {
  auto st = db.Prepare("SELECT COUNT(*) FROM sessions");
  return st.Step() ? st.Int(0) : 0;
}

}  // namespace server
