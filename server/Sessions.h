// Sessions tie the calls after a sign-in to the signed-in user. The cookie holds 32 random
// bytes; the database keeps only their SHA-256, so a copy of the database opens no session.
// A session lasts 30 days from its last use and survives restarts. Every function here runs
// inside the caller's transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

inline constexpr const char* kSessionCookieName = "vk_session";
inline constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;

struct Session {
  std::int64_t userId = 0;
  std::string loginProvider;  // "email", "google" or "facebook"
  std::string gameId;         // the game that signed in
};

// The session cookie values of a Cookie header, in the order sent.
std::vector<std::string> SessionTokensFromCookieHeader(std::string_view header);

std::string SessionCookie(const std::string& token);  // the Set-Cookie value of a new session
std::string ExpiredSessionCookie();                   // the Set-Cookie value that clears it

// A new session's token (throws DatabaseError when no random bytes can be had).
std::string CreateSession(Database& db, std::int64_t userId, std::string_view loginProvider, std::string_view gameId,
                          std::int64_t nowMs);
// The first of the tokens that names a live session; an expired one is removed on the way.
std::optional<Session> FindSession(Database& db, const std::vector<std::string>& tokens, std::int64_t nowMs);
// As FindSession, refusing with USER_NOT_SIGNED_IN.
Session RequireSession(Database& db, const std::vector<std::string>& tokens, std::int64_t nowMs);
void DeleteSessions(Database& db, const std::vector<std::string>& tokens);
void DeleteUserSessions(Database& db, std::int64_t userId);
int CountSessions(Database& db);

}  // namespace server
