/*
 * Builds the SQLite tables in numbered steps and records in the database itself which version it
 * has reached. A new database runs both steps, one at version 1 runs only the second. Tables such
 * as sessions, ledger and withdrawals hang off users with ON DELETE CASCADE, so deleting a user
 * removes those rows too, as long as the connection enforces foreign keys. The partial unique
 * indexes on withdrawals allow one pending row per user and per address, while finished rows may
 * pile up.
 */
#include "server/Schema.h"

#include <string>

#include "server/Database.h"

namespace server {

namespace {

// Times are Unix milliseconds. E-mail addresses and user names keep the spelling given and
// a folded key that carries the uniqueness regardless of letter case.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  provider TEXT NOT NULL CHECK (provider IN ('email', 'google', 'facebook')),
  username TEXT,
  username_key TEXT UNIQUE,
  invited_by TEXT,
  email_confirmed INTEGER NOT NULL DEFAULT 0,
  game_points INTEGER NOT NULL DEFAULT 0 CHECK (game_points >= 0),
  number_of_referrals INTEGER NOT NULL DEFAULT 0,
  ads_watched INTEGER NOT NULL DEFAULT 0,
  banned INTEGER NOT NULL DEFAULT 0,
  first_name TEXT,
  last_name TEXT,
  last_ad_watched_at INTEGER NOT NULL DEFAULT 0,
  referral_code TEXT NOT NULL UNIQUE,
  ping_at INTEGER NOT NULL DEFAULT 0,
  has_connected_new_game INTEGER NOT NULL DEFAULT 0,
  guest_points_synced INTEGER NOT NULL DEFAULT 0,
  double_bonus_granted INTEGER NOT NULL DEFAULT 0,
  notification_token TEXT,
  created_at INTEGER NOT NULL
);

CREATE TABLE identities (
  provider TEXT NOT NULL CHECK (provider IN ('google', 'facebook')),
  subject TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  linked_at INTEGER NOT NULL,
  PRIMARY KEY (provider, subject),
  UNIQUE (user_id, provider)
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  login_provider TEXT NOT NULL,
  game_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_user ON sessions(user_id);

CREATE TABLE email_codes (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('verification', 'reset')),
  secret_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, kind)
);

CREATE TABLE request_locks (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  last_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind)
);

CREATE TABLE outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  to_email TEXT NOT NULL,
  kind TEXT NOT NULL,
  secret TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE referrals (
  referred_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  referrer_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE games (
  game_id TEXT PRIMARY KEY COLLATE NOCASE,
  store_id TEXT NOT NULL,
  name TEXT NOT NULL,
  featured INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL,
  icon BLOB
);

CREATE TABLE game_settings (
  game_id TEXT PRIMARY KEY COLLATE NOCASE REFERENCES games(game_id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  record TEXT NOT NULL
);

CREATE TABLE notification_sets (
  game_id TEXT PRIMARY KEY COLLATE NOCASE REFERENCES games(game_id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  record TEXT NOT NULL
);

CREATE TABLE game_data (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL COLLATE NOCASE,
  energy INTEGER NOT NULL,
  points_height INTEGER NOT NULL DEFAULT 0,
  recharge_at INTEGER NOT NULL,
  bonus_2x INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, game_id)
);

CREATE TABLE connected_games (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL COLLATE NOCASE,
  connected_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, game_id)
);

CREATE TABLE ledger (
  sync_guid TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('register', 'pending', 'guest')),
  points INTEGER NOT NULL,
  survey_points INTEGER NOT NULL,
  credited INTEGER NOT NULL,
  ecpm TEXT NOT NULL,
  ads_provider TEXT,
  points_height INTEGER NOT NULL,
  doubled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX ledger_by_user ON ledger(user_id);

CREATE TABLE withdrawals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  withdraw_type TEXT NOT NULL,
  currency TEXT NOT NULL,
  address TEXT NOT NULL,
  address_key TEXT NOT NULL,
  total_credits INTEGER NOT NULL,
  estimated_cost TEXT NOT NULL,
  payout TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'succeeded', 'failed')),
  is_flagged INTEGER NOT NULL DEFAULT 0,
  flag_message TEXT,
  is_sent INTEGER NOT NULL DEFAULT 0,
  is_verified INTEGER NOT NULL DEFAULT 0,
  transaction_id TEXT,
  error_message TEXT,
  created_at INTEGER NOT NULL,
  completed_at INTEGER
);
CREATE UNIQUE INDEX one_pending_withdrawal_per_address ON withdrawals(address_key) WHERE status = 'pending';
CREATE UNIQUE INDEX one_pending_withdrawal_per_user ON withdrawals(user_id) WHERE status = 'pending';

CREATE TABLE withdraw_options (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// The energy budget of pending syncs, apart from the energy a client may be told.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE sync_budget (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id TEXT NOT NULL COLLATE NOCASE,
  units INTEGER NOT NULL,
  refill_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, game_id)
);
)sql";

// SQLite keeps this number in the database file and gives 0 where it was never set. A new file and
// a missing row therefore both read as 0, which makes MigrateSchema run its steps from the first.
int UserVersion(Database& db) {
  auto st = db.Prepare("PRAGMA user_version");
  return st.Step() ? st.Int(0) : 0;
}

}  // namespace

void MigrateSchema(Database& db) {
  // The tables and the version number change in one transaction, because user_version is
  // transactional in SQLite like the tables. Were they written apart, a stop in between could
  // leave the users table present with version 0, and the next start would fail at CREATE TABLE
  // users.
  db.Transact([&] {
    int version = UserVersion(db);
    // Tested before a step runs, so a newer file is refused with nothing written to it. With
    // kSchemaVersion at 2, a file at 3 throws here and Server::Start reports the message as its
    // error.
    if (version > kSchemaVersion)
      throw DatabaseError("database: written by a newer server (schema " + std::to_string(version) + ")");
    // The tests follow one another rather than exclude one another: version 0 runs both steps,
    // version 1 only the one that adds sync_budget, version 2 neither. Databases past a step do
    // not run it again, so a change to the tables needs a new step here and not an edit to an old
    // one.
    if (version < 1) db.Exec(kVersion1);
    if (version < 2) db.Exec(kVersion2);
    db.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  });
}

}  // namespace server
