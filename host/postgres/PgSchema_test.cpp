// The PostgreSQL schema is translated from the SQLite migrations. What the importer learns about
// a table (declared types, required fields, defaults, keys) must be the same on both: the type
// tables the translation fills are compared here with what SQLite itself reports for the same
// migrations.
#include "host/postgres/PgSchema.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "host/sqlite/Schema.h"

namespace vela::host::postgres {
namespace {

using sqlite::Database;
using sqlite::Statement;

using ColumnRow = std::tuple<int64_t, std::string, std::string, int64_t, std::string, int64_t>;
using Key = std::pair<std::vector<std::string>, std::vector<std::string>>;  // columns, collations

// The type-table rows of every migration, applied to an SQLite database that has the same tables.
Database CatalogueOfTranslation() {
  Database db = Database::InMemory();
  db.Exec(
      "CREATE TABLE vela_columns (table_name, cid, name, type, \"notnull\", dflt_value, pk);"
      "CREATE TABLE vela_unique_keys (table_name, key_name, seqno, column_name, coll);");
  for (int n = 1; n <= sqlite::SchemaVersion(); ++n) {
    std::istringstream lines(PostgresMigration(n));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("INSERT INTO vela_", 0) == 0) db.Exec(line);
  }
  return db;
}

std::vector<std::string> SuiteTables(Database& db) {
  std::vector<std::string> out;
  Statement st = db.Prepare(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
      "AND name NOT LIKE 'vela_%' ORDER BY name");
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

std::vector<ColumnRow> Columns(Database& db, const std::string& sql, const std::string& table) {
  std::vector<ColumnRow> out;
  Statement st = db.Prepare(sql);
  st.Bind(1, table);
  while (st.Step())
    out.emplace_back(st.Int(0), st.Text(1), st.Text(2), st.Int(3),
                     st.IsNull(4) ? "<null>" : st.Text(4), st.Int(5));
  return out;
}

// The unique keys SQLite knows: unique indexes without WHERE on plain columns, and the INTEGER
// PRIMARY KEY, which is the row id and has no index.
std::set<Key> SqliteKeys(Database& db, const std::string& table) {
  std::set<Key> keys;
  std::vector<std::string> indexes;
  Statement list =
      db.Prepare("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1 AND partial = 0");
  list.Bind(1, table);
  while (list.Step()) indexes.push_back(list.Text(0));
  for (const auto& index : indexes) {
    Statement xinfo = db.Prepare(
        "SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
    xinfo.Bind(1, index);
    Key k;
    bool plain = true;
    while (xinfo.Step()) {
      plain = plain && xinfo.Int(0) >= 0;
      k.first.push_back(xinfo.Text(1));
      k.second.push_back(xinfo.Text(2));
    }
    if (plain) keys.insert(k);
  }
  Statement pk = db.Prepare(
      "SELECT name FROM pragma_table_info(?) WHERE pk = 1 AND upper(type) = 'INTEGER' AND "
      "(SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0) = 1");
  pk.Bind(1, table).Bind(2, table);
  if (pk.Step()) keys.insert({{pk.Text(0)}, {"BINARY"}});
  return keys;
}

std::set<Key> TranslatedKeys(Database& db, const std::string& table) {
  std::map<std::string, Key> by_name;
  Statement st = db.Prepare(
      "SELECT key_name, column_name, coll FROM vela_unique_keys WHERE table_name = ? "
      "ORDER BY key_name, seqno");
  st.Bind(1, table);
  while (st.Step()) {
    Key& k = by_name[st.Text(0)];
    k.first.push_back(st.Text(1));
    k.second.push_back(st.Text(2));
  }
  std::set<Key> keys;
  for (auto& [name, k] : by_name) keys.insert(k);
  return keys;
}

TEST(PgSchema, TypeTablesSayWhatSqliteSaysOfEveryTable) {
  Database sqlite_db = Database::InMemory();
  sqlite::Migrate(sqlite_db);
  Database catalogue = CatalogueOfTranslation();

  const std::vector<std::string> tables = SuiteTables(sqlite_db);
  ASSERT_GT(tables.size(), 80u);
  std::vector<std::string> translated;
  Statement names = catalogue.Prepare("SELECT DISTINCT table_name FROM vela_columns ORDER BY 1");
  while (names.Step()) translated.push_back(names.Text(0));
  EXPECT_EQ(translated, tables);

  for (const auto& table : tables) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Columns(catalogue,
                      "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM vela_columns "
                      "WHERE table_name = ? ORDER BY cid",
                      table),
              Columns(sqlite_db,
                      "SELECT cid, name, upper(type), \"notnull\", dflt_value, pk "
                      "FROM pragma_table_info(?)",
                      table));
    EXPECT_EQ(TranslatedKeys(catalogue, table), SqliteKeys(sqlite_db, table));
  }
}

// What the translation must change for PostgreSQL, shown on the statements where it matters.
TEST(PgSchema, TranslationSpeaksPostgresql) {
  std::string all = PostgresPreamble();
  for (int n = 1; n <= sqlite::SchemaVersion(); ++n) all += PostgresMigration(n);
  struct Case {
    const char* text;
    bool present;
  } cases[] = {
      {"WITHOUT ROWID", false},
      {"AUTOINCREMENT", false},
      {"INSERT OR", false},
      {"COLLATE NOCASE", false},
      {" BLOB", false},
      {" INT16", false},
      {" DECIMAL", false},
      // "user" is the current role's name in PostgreSQL unless quoted.
      {"  \"user\" TEXT COLLATE \"C\" NOT NULL,", true},
      {"  seq BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,", true},
      // Explicit keys stay explicit.
      {"  id BIGINT NOT NULL PRIMARY KEY,", true},
      {"  program TEXT COLLATE vela_nocase NOT NULL,", true},
      {"ON CONFLICT DO NOTHING", true},
  };
  for (const auto& c : cases) EXPECT_EQ(all.find(c.text) != std::string::npos, c.present) << c.text;
  EXPECT_THROW(PostgresMigration(0), std::out_of_range);
  EXPECT_THROW(PostgresMigration(sqlite::SchemaVersion() + 1), std::out_of_range);
}

}  // namespace
}  // namespace vela::host::postgres
