// The suite database's schema on PostgreSQL: the same append-only migrations as on SQLite
// (host/sqlite/Schema.cpp), translated statement by statement into PostgreSQL's dialect, so that
// both databases always have the same tables, columns and keys.
//
// The translation maps the interchange types (INTEGER, INT16, BOOL → bigint; DECIMAL → numeric;
// every text type → text in byte order, COLLATE "C"; BLOB → bytea), makes an INTEGER PRIMARY KEY
// that the database fills (no NOT NULL) a bigint identity, case-insensitive names (NOCASE) a
// case-insensitive collation, and drops SQLite's WITHOUT ROWID. The declared interchange types,
// which SQLite answers through PRAGMA table_info, are kept in two tables of the schema:
//   vela_columns(table_name, cid, name, type, "notnull", dflt_value, pk)
//   vela_unique_keys(table_name, key_name, seqno, column_name, coll)
// (the primary key, UNIQUE constraints and unique indexes without WHERE, coll "BINARY" or
// "NOCASE" as SQLite names them). The version is kept in vela_schema_version.
#pragma once

#include <string>

#include "host/sqlite/Database.h"

namespace vela::host::postgres {

// What every PostgreSQL suite has before migration 1: the collation, the version and the two
// type tables.
std::string PostgresPreamble();

// Migration n (1-based, as on SQLite) in PostgreSQL's dialect, with the rows of the type tables
// it adds. Raises std::out_of_range for a number this program does not know.
std::string PostgresMigration(int n);

// The database's schema version (0 for an empty database); raises DatabaseError when it is newer
// than this program's.
int RefuseNewerPostgresSchema(sqlite::Database& db);

// Applies every missing migration, each in its own transaction with the new version. Two
// processes migrating at once are serialised by an advisory lock held for the migration.
void MigratePostgres(sqlite::Database& db);

// Moves every identity column's sequence past the largest value stored, after rows were written
// with explicit keys (an import or a copy), so that the next row the database numbers does not
// collide with them.
void SyncIdentities(sqlite::Database& db);

}  // namespace vela::host::postgres
