// Reading and writing accounts and their per-game data inside the caller's transaction, and
// turning them into the records the package reads.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/UserRecords.h"

namespace server {

class Database;

inline constexpr int kMaxEnergy = 20;
inline constexpr std::int64_t kEnergyRechargeMs = 6 * 3'600'000LL;

struct UserRow {
  std::int64_t id = 0;
  std::string email;  // as first given
  std::optional<std::string> passwordHash;
  std::string provider;  // how the account was created
  std::optional<std::string> username;
  std::optional<std::string> invitedBy;
  bool emailConfirmed = false;
  std::int64_t gamePoints = 0;
  int numberOfReferrals = 0;
  int adsWatched = 0;
  bool banned = false;
  std::optional<std::string> firstName, lastName;
  std::int64_t lastAdWatchedAt = 0;
  std::string referralCode;
  std::int64_t pingAt = 0;
  bool hasConnectedNewGame = false;
  bool guestPointsSynced = false;
  bool doubleBonusGranted = false;
  std::optional<std::string> notificationToken;
};

struct GameDataRow {
  int energy = kMaxEnergy;
  int pointsHeight = 0;
  std::int64_t rechargeAt = 0;
  bool bonus2x = false;
};

// E-mail addresses and user names are unique regardless of letter case (ASCII folding; the
// validators admit no other letters in names, and addresses compare as typed beyond ASCII).
std::string FoldKey(std::string_view text);

std::optional<UserRow> LoadUser(Database& db, std::int64_t id);
std::optional<UserRow> FindUserByEmail(Database& db, std::string_view email);
std::optional<UserRow> FindUserByUsername(Database& db, std::string_view username);
std::optional<std::int64_t> FindUserByIdentity(Database& db, std::string_view provider, std::string_view subject);
std::optional<std::string> IdentitySubject(Database& db, std::int64_t userId, std::string_view provider);
// The account's e-mail address equals this one regardless of letter case.
bool SameEmail(const UserRow& user, std::string_view email);

// A new account; USER_ALREADY_REGISTERED when the address is taken in any letter case.
std::int64_t CreateUser(Database& db, std::string_view email, const std::optional<std::string>& passwordHash,
                        std::string_view provider, std::int64_t nowMs);
void LinkIdentity(Database& db, std::int64_t userId, std::string_view provider, std::string_view subject,
                  std::int64_t nowMs);
void DeleteUser(Database& db, std::int64_t userId);
void SetGamePoints(Database& db, std::int64_t userId, std::int64_t points);  // clamped to 0..INT32_MAX
void TouchUser(Database& db, std::int64_t userId, std::int64_t nowMs);
std::vector<std::string> ConnectedGames(Database& db, std::int64_t userId);

// This game's data of the account, made on first use (full energy, the refill 6 hours on)
// and refilled when its refill time has come; the change is stored.
GameDataRow LoadGameData(Database& db, std::int64_t userId, std::string_view gameId, std::int64_t nowMs);
void SaveGameData(Database& db, std::int64_t userId, std::string_view gameId, const GameDataRow& data);

wire::GameUserData GameUserDataRecord(const GameDataRow& data);
wire::User UserRecord(Database& db, const UserRow& user, std::string_view gameId, std::string_view loginProvider,
                         std::int64_t nowMs);

}  // namespace server
