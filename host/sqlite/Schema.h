// The suite database's schema, as an ordered list of migrations. A database records the number
// of migrations applied (PRAGMA user_version) and Migrate() applies the missing ones, each in its
// own transaction. Migrations are append-only: never edit one that has shipped.
//
// Column types name the interchange types (see docs/suite-data.md) so that the importer can check
// a record against the table itself: INTEGER, INT16, TEXT, CHAR1, BOOL, DECIMAL, DATETEXT,
// TIMETEXT, DATETIMETEXT, TEXTLIST (a JSON array of strings). NOT NULL marks a required field.
#pragma once

#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// Number of migrations this program knows.
int SchemaVersion();

// The SQL of migration n (1-based), as SQLite applies it; the PostgreSQL schema is translated
// from it. Raises std::out_of_range for a number this program does not know.
const char* MigrationText(int n);

// Applies every missing migration. Raises when the database is newer than this program.
void Migrate(Database& db);
// The database's schema version; raises DatabaseError when it is newer than this program's.
int RefuseNewerSchema(Database& db);

}  // namespace vela::host::sqlite
