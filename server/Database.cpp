/*
 * Wraps one SQLite connection and its prepared statements, turning SQLite's error codes into
 * DatabaseError. Database opens and configures the connection and hands out Statements, which keep
 * a raw pointer to it and so must be destroyed before it. On a Statement, parameters are bound
 * first, Step or Run then executes it, and columns are read while Step has a row.
 */
#include "server/Database.h"

#include <sqlite3.h>

namespace server {

namespace {

// sqlite3_errmsg describes the connection's latest call, so this must run before any other call on
// it. Without a handle only the code can be explained.
std::string Reason(sqlite3* db, const char* step, int rc) {
  std::string text = std::string("database: ") + step + " failed: ";
  text += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text;
}

}  // namespace

// An extended code keeps its primary code in the low byte: 2067, a UNIQUE failure, & 0xff is 19,
// SQLITE_CONSTRAINT.
bool DatabaseError::IsConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // A constructor that throws gets no destructor call, so the cleanup happens here; finalizing
    // null does nothing.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DatabaseError(Reason(db, "prepare", rc), rc);
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

void Statement::Check(int rc, const char* step) const {
  if (rc != SQLITE_OK) throw DatabaseError(Reason(db_, step, rc), rc);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
  Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
  return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
  return text ? Bind(index, std::string_view(*text)) : BindNull(index);
}

Statement& Statement::BindBlob(int index, const std::vector<std::uint8_t>& bytes) {
  Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The extended code tells a UNIQUE refusal from a full disk.
  int extended = sqlite3_extended_errcode(db_);
  throw DatabaseError(Reason(db_, "step", rc), extended ? extended : rc);
}

int Statement::Run() {
  while (Step()) {
  }
  return sqlite3_changes(db_);
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::Int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  // The text call comes before the byte count because it may convert the value, and the count must
  // be that of the converted text. NULL reads as an empty string; OptionalText keeps the two
  // apart.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Text(column);
}

std::vector<std::uint8_t> Statement::Blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return data ? std::vector<std::uint8_t>(data, data + n) : std::vector<std::uint8_t>();
}

Database::Database(const std::filesystem::path& file) {
  std::string name = file.empty() ? std::string(":memory:") : file.string();
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // The reason is read before the close, since a failed open can still leave a handle that holds
    // the message and must be released.
    std::string reason = Reason(db_, "open", rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(reason, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5000);
  // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set at
  // each open.
  Exec("PRAGMA foreign_keys = ON");
  if (!file.empty()) {
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = NORMAL");
  }
}

Database::~Database() { sqlite3_close(db_); }

Statement Database::Prepare(std::string_view sql) { return Statement(db_, sql); }

void Database::Exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string reason = std::string("database: exec failed: ") + (message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    throw DatabaseError(reason, rc);
  }
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// The result is ignored because Transact calls this while an exception is under way, and SQLite
// may already have rolled back by itself.
void Database::RollbackQuietly() noexcept {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace server
