// A test's record of what became of every point: each registration's outcome (where its
// points went, what a cap cut, or why nothing was granted), each points request as it is
// sent and as its reply settles it, each bucket taken into the outbox and each bucket dropped
// with a removed account, one JSON line each, so that a long run's points can be accounted
// for against the server's ledger. Off unless a file is opened (the program's
// --points-journal). It holds amounts, e-mails, identifiers and codes, never a secret.
// Lines are flushed as they are written, so a killed run keeps what it had done.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <variant>

namespace network {

class PointsJournal {
 public:
  struct Field {
    const char* name;
    std::variant<std::string, std::int64_t, bool> value;
    Field(const char* n, std::string v) : name(n), value(std::move(v)) {}
    Field(const char* n, const char* v) : name(n), value(std::string(v)) {}
    Field(const char* n, std::int64_t v) : name(n), value(v) {}
    Field(const char* n, int v) : name(n), value(static_cast<std::int64_t>(v)) {}
    Field(const char* n, bool v) : name(n), value(v) {}
  };

  // Appends to the file; false when it cannot be opened.
  static bool Open(const std::filesystem::path& file);
  static void Close();
  static bool IsOpen();
  // {"event": event, fields...}; nothing while no file is open.
  static void Write(const char* event, std::initializer_list<Field> fields);
  // The account a line names: its e-mail, or "guest".
  static std::string Account(const std::string& email) { return email.empty() ? "guest" : email; }
};

}  // namespace network
