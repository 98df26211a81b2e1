// The server database's tables, created or brought up to date when the server opens it.
#pragma once

namespace server {

class Database;

inline constexpr int kSchemaVersion = 2;

// Creates every table of a new database; refuses (DatabaseError) a database written by a
// newer version of the server rather than misreading it.
void MigrateSchema(Database& db);

}  // namespace server
