/*
 * Keeps accounts, their linked identities and their per-game data in SQL tables, and builds the
 * client's records from them. Lookups of a whole account go through QueryUser, which pairs a fixed
 * column list with ReadUser. Names and addresses are matched by folded keys stored beside the
 * original text, so writers and readers must fold alike. UserRecord gathers the row, identities,
 * connected games and game data into one reply. Game data is refilled when it is read, so building
 * that record can also write; nothing here opens a transaction, that is left to the caller.
 */
#include "server/Users.h"

#include <algorithm>
#include <climits>

#include "engine/crypto/SecureRandom.h"
#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Refusal.h"
#include "server/Times.h"

namespace server {

namespace {

// ReadUser reads these columns by position, from id at 0 to notification_token at 19. Add new ones
// at the end and extend ReadUser with them; a change in the middle shifts every later field.
constexpr const char* kUserColumns =
    "id, email, password_hash, provider, username, invited_by, email_confirmed, game_points, number_of_referrals, "
    "ads_watched, banned, first_name, last_name, last_ad_watched_at, referral_code, ping_at, has_connected_new_game, "
    "guest_points_synced, double_bonus_granted, notification_token";

UserRow ReadUser(const Statement& st) {
  UserRow u;
  u.id = st.Int64(0);
  u.email = st.Text(1);
  u.passwordHash = st.OptionalText(2);
  u.provider = st.Text(3);
  u.username = st.OptionalText(4);
  u.invitedBy = st.OptionalText(5);
  u.emailConfirmed = st.Bool(6);
  u.gamePoints = st.Int64(7);
  u.numberOfReferrals = st.Int(8);
  u.adsWatched = st.Int(9);
  u.banned = st.Bool(10);
  u.firstName = st.OptionalText(11);
  u.lastName = st.OptionalText(12);
  u.lastAdWatchedAt = st.Int64(13);
  u.referralCode = st.Text(14);
  u.pingAt = st.Int64(15);
  u.hasConnectedNewGame = st.Bool(16);
  u.guestPointsSynced = st.Bool(17);
  u.doubleBonusGranted = st.Bool(18);
  u.notificationToken = st.OptionalText(19);
  return u;
}

// The condition is pasted into the SQL as it stands, so it must be a constant from this code;
// values go in through bind as parameters. Only the first matching row is read, so conditions
// should name a unique column.
std::optional<UserRow> QueryUser(Database& db, const std::string& where, const auto& bind) {
  auto st = db.Prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE " + where);
  bind(st);
  if (!st.Step()) return std::nullopt;
  return ReadUser(st);
}

std::string NewReferralCode() {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // no look-alikes
  auto bytes = engine::SecureRandomBytes(8);
  if (!bytes) throw DatabaseError("users: no random bytes");
  std::string code;
  // The alphabet has 32 characters and 256 is a multiple of 32, so each character is equally
  // likely. A byte of 200 gives index 8, which is 'J'. Changing the alphabet's length means
  // changing the modulus and rechecking that evenness.
  for (auto b : *bytes) code += kAlphabet[b % 32];
  return code;
}

// Caps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would turn it
// negative.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

// The results are stored in email_key and username_key, so a change to the folding would leave
// existing rows unfindable until their keys are rewritten. Bytes outside A to Z pass through
// unchanged, which keeps UTF-8 text intact.
std::string FoldKey(std::string_view text) {
  std::string key(text);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::optional<UserRow> LoadUser(Database& db, std::int64_t id) {
  return QueryUser(db, "id = ?1", [&](Statement& st) { st.Bind(1, id); });
}

std::optional<UserRow> FindUserByEmail(Database& db, std::string_view email) {
  return QueryUser(db, "email_key = ?1", [&](Statement& st) { st.Bind(1, FoldKey(email)); });
}

std::optional<UserRow> FindUserByUsername(Database& db, std::string_view username) {
  return QueryUser(db, "username_key = ?1", [&](Statement& st) { st.Bind(1, FoldKey(username)); });
}

std::optional<std::int64_t> FindUserByIdentity(Database& db, std::string_view provider, std::string_view subject) {
  auto st = db.Prepare("SELECT user_id FROM identities WHERE provider = ?1 AND subject = ?2");
  st.Bind(1, provider).Bind(2, subject);
  if (!st.Step()) return std::nullopt;
  return st.Int64(0);
}

std::optional<std::string> IdentitySubject(Database& db, std::int64_t userId, std::string_view provider) {
  auto st = db.Prepare("SELECT subject FROM identities WHERE user_id = ?1 AND provider = ?2");
  st.Bind(1, userId).Bind(2, provider);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

bool SameEmail(const UserRow& user, std::string_view email) { return FoldKey(user.email) == FoldKey(email); }

std::int64_t CreateUser(Database& db, std::string_view email, const std::optional<std::string>& passwordHash,
                        std::string_view provider, std::int64_t nowMs) {
  // Checked before the insert so that a taken address gets its own refusal, and so that the retry
  // loop below is not spent on a clash that a new referral code cannot cure.
  if (FindUserByEmail(db, email)) throw Refusal(codes::USER_ALREADY_REGISTERED);
  // Makes at most five inserts, attempts 0 to 4, each with a newly drawn code. A constraint
  // failure on the fifth is rethrown, as is any other database error at once.
  for (int attempt = 0;; ++attempt) {
    try {
      db.Prepare(
            "INSERT INTO users (email, email_key, password_hash, provider, referral_code, ping_at, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)")
          .Bind(1, email)
          .Bind(2, FoldKey(email))
          .Bind(3, passwordHash)
          .Bind(4, provider)
          .Bind(5, NewReferralCode())
          .Bind(6, nowMs)
          .Run();
      return db.LastInsertId();
    } catch (const DatabaseError& e) {
      // Only a clash of the random referral code is worth another try.
      if (!e.IsConstraint() || attempt >= 4) throw;
    }
  }
}

void LinkIdentity(Database& db, std::int64_t userId, std::string_view provider, std::string_view subject,
                  std::int64_t nowMs) {
  db.Prepare("INSERT INTO identities (provider, subject, user_id, linked_at) VALUES (?1, ?2, ?3, ?4)")
      .Bind(1, provider)
      .Bind(2, subject)
      .Bind(3, userId)
      .Bind(4, nowMs)
      .Run();
}

void DeleteUser(Database& db, std::int64_t userId) {
  db.Prepare("DELETE FROM users WHERE id = ?1").Bind(1, userId).Run();
}

// Takes the new balance, not a difference, so a caller that adds points must have read the old
// balance in the same transaction. Out-of-range values are adjusted silently: -5 is stored as 0.
void SetGamePoints(Database& db, std::int64_t userId, std::int64_t points) {
  db.Prepare("UPDATE users SET game_points = ?2 WHERE id = ?1")
      .Bind(1, userId)
      .Bind(2, std::clamp<std::int64_t>(points, 0, INT_MAX))
      .Run();
}

void TouchUser(Database& db, std::int64_t userId, std::int64_t nowMs) {
  db.Prepare("UPDATE users SET ping_at = ?2 WHERE id = ?1").Bind(1, userId).Bind(2, nowMs).Run();
}

std::vector<std::string> ConnectedGames(Database& db, std::int64_t userId) {
  // The second sort key keeps the order stable when two games were connected at the same
  // millisecond.
  auto st = db.Prepare("SELECT game_id FROM connected_games WHERE user_id = ?1 ORDER BY connected_at, game_id");
  st.Bind(1, userId);
  std::vector<std::string> games;
  while (st.Step()) games.push_back(st.Text(0));
  return games;
}

GameDataRow LoadGameData(Database& db, std::int64_t userId, std::string_view gameId, std::int64_t nowMs) {
  auto st = db.Prepare(
      "SELECT energy, points_height, recharge_at, bonus_2x FROM game_data WHERE user_id = ?1 AND game_id = ?2");
  st.Bind(1, userId).Bind(2, gameId);
  GameDataRow data;
  bool changed = false;
  if (st.Step()) {
    data = {st.Int(0), st.Int(1), st.Int64(2), st.Bool(3)};
  } else {
    // The first use keeps the struct's defaults, full energy among them, and only sets the refill
    // time. That time lies ahead of nowMs, so the refill below does not run as well.
    data.rechargeAt = nowMs + kEnergyRechargeMs;
    changed = true;
  }
  // No timer does the refill; it happens on the first read at or after the due time. The next one
  // counts from that read, so missed periods do not add up: due at 12:00 and read at 15:00, energy
  // goes to 20 and the next refill is at 21:00. Height and bonus stay as they were.
  if (nowMs >= data.rechargeAt) {
    data.energy = kMaxEnergy;
    data.rechargeAt = nowMs + kEnergyRechargeMs;
    changed = true;
  }
  if (changed) SaveGameData(db, userId, gameId, data);
  return data;
}

// Inserts or overwrites the whole row, so pass a complete GameDataRow, normally one from
// LoadGameData. Energy is clamped only on its way into the table: a caller holding 25 stores 20
// but still has 25 in its own copy.
void SaveGameData(Database& db, std::int64_t userId, std::string_view gameId, const GameDataRow& data) {
  db.Prepare(
        "INSERT INTO game_data (user_id, game_id, energy, points_height, recharge_at, bonus_2x) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT (user_id, game_id) DO UPDATE SET energy = ?3, points_height = ?4, recharge_at = ?5, bonus_2x = ?6")
      .Bind(1, userId)
      .Bind(2, gameId)
      .Bind(3, std::clamp(data.energy, 0, kMaxEnergy))
      .Bind(4, data.pointsHeight)
      .Bind(5, data.rechargeAt)
      .Bind(6, data.bonus2x)
      .Run();
}

wire::GameUserData GameUserDataRecord(const GameDataRow& data) {
  wire::GameUserData record;
  record.EnergyCount = data.energy;
  record.PointsHeight = data.pointsHeight;
  record.RechargeTimestamp = MsToUtc(data.rechargeAt);
  record.Bonus2XCollected = data.bonus2x;
  return record;
}

// Copies the account fields from the row it is given without reloading them, so pass a row read
// after the last update. Identities, connected games and game data are queried here.
wire::User UserRecord(Database& db, const UserRow& user, std::string_view gameId, std::string_view loginProvider,
                         std::int64_t nowMs) {
  wire::User record;
  record.Email = user.email;
  record.Username = user.username;
  record.GoogleProviderId = IdentitySubject(db, user.id, "google");
  record.FacebookProviderId = IdentitySubject(db, user.id, "facebook");
  record.GamePoints = ClampToInt(user.gamePoints);
  record.NumberOfRefferals = user.numberOfReferrals;
  record.AdsWatched = user.adsWatched;
  record.Banned = user.banned;
  record.InvitedBy = user.invitedBy;
  record.EmailConfirmed = user.emailConfirmed;
  record.FirstName = user.firstName;
  record.LastName = user.lastName;
  record.LastAdWatchedTimestamp = user.lastAdWatchedAt;
  record.ReferralCode = user.referralCode;
  record.PingTimestamp = user.pingAt;
  record.provider = user.provider;
  record.ConnectedGameIDs = ConnectedGames(db, user.id);
  record.HasConnectedNewGame = user.hasConnectedNewGame;
  record.currentLoginProvider = std::string(loginProvider);
  // May refill energy and store it, using the same nowMs that the caller passes in.
  record.gameData = GameUserDataRecord(LoadGameData(db, user.id, gameId, nowMs));
  return record;
}

}  // namespace server
