// A small RAII layer over one SQLite connection. Every value reaches SQL through bound
// parameters; statement text is always a constant of this program. One connection serves
// the whole server, so Transact() serialises all work on it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A failure of the database itself (not of the caller's input). Its text names the step
// that failed and SQLite's reason, never a bound value.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  DatabaseError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }
  bool IsConstraint() const;  // a UNIQUE, PRIMARY KEY or CHECK constraint refused a write

 private:
  int code_ = 0;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL's "?1".
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, bool value) { return Bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::optional<std::string>& text);
  Statement& BindBlob(int index, const std::vector<std::uint8_t>& bytes);
  Statement& BindNull(int index);

  // True while a row is available; false once the statement is done.
  bool Step();
  // Runs a statement that returns no rows; the number of rows it changed.
  int Run();

  bool IsNull(int column) const;
  std::int64_t Int64(int column) const;
  int Int(int column) const { return static_cast<int>(Int64(column)); }
  bool Bool(int column) const { return Int64(column) != 0; }
  std::string Text(int column) const;
  std::optional<std::string> OptionalText(int column) const;
  std::vector<std::uint8_t> Blob(int column) const;

 private:
  void Check(int rc, const char* step) const;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens (creating) the file with foreign keys on, write-ahead logging and a busy wait.
  // An empty path opens a private in-memory database.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fn inside one immediate transaction, holding the connection for the whole time: it
  // commits when fn returns and rolls back when fn throws (the exception goes on).
  template <typename Fn>
  auto Transact(Fn&& fn) -> decltype(fn()) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        Exec("COMMIT");
      } else {
        auto result = fn();
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      RollbackQuietly();
      throw;
    }
  }

  // Only inside Transact (or before the server starts).
  Statement Prepare(std::string_view sql);
  void Exec(std::string_view sql);  // constant SQL without parameters, possibly several statements
  std::int64_t LastInsertId() const;

 private:
  void RollbackQuietly() noexcept;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace server
