/*
 * Translates the suite's SQLite migrations into PostgreSQL DDL and applies them to a server.
 * Statements tokenises a migration's text, and a Translator turns each statement (CREATE TABLE,
 * CREATE INDEX, ALTER TABLE ADD COLUMN, INSERT and INSERT OR IGNORE) into PostgreSQL text, keeping
 * a record of tables in tables_ across migrations so that later statements find the tables earlier
 * ones made. Each migration's output ends with INSERT rows that describe its columns and unique
 * keys in vela_columns and vela_unique_keys, which PostgresPreamble creates. All migrations are
 * translated once, on first use. MigratePostgres runs the preamble and then applies one migration
 * per transaction under an advisory lock, and SyncIdentities moves identity sequences past the
 * stored rows.
 */
#include "host/postgres/PgSchema.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "host/sqlite/Schema.h"

namespace vela::host::postgres {

using sqlite::Database;
using sqlite::DatabaseError;
using sqlite::QuoteIdentifier;
using sqlite::Statement;
using sqlite::Transaction;

namespace {

// The migrations are written in the subset of SQLite's DDL the schema uses; the translation reads
// them as tokens and refuses any statement it does not know, so that a new migration using
// something new fails the schema test instead of reaching a database half translated.

struct Token {
  // kWord is a bare identifier or keyword, kQuoted a "..." identifier, kString a '...' literal,
  // kNumber a run of digits and dots, and kPunct an operator of one or two characters.
  enum Kind { kWord, kQuoted, kString, kNumber, kPunct } kind;
  std::string text;  // as written (quoted identifiers and strings with their quotes)
};

// Each char is cast to unsigned char before toupper, because passing a negative char is undefined;
// Lower below does the same.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits text into statements at ';' tokens, skipping whitespace and "--" comments up to the
// line's end. A ';' inside quotes never splits, because quoted consumes the whole quoted text. The
// result starts with one empty statement that tokens are appended to.
std::vector<std::vector<Token>> Statements(std::string_view sql) {
  std::vector<std::vector<Token>> out(1);
  size_t i = 0;
  // Scans from the opening quote at i to its closing quote, reading a doubled quote as an escaped
  // one. For 'it''s' it returns all seven characters with both quotes and moves i past the last
  // one. Text that ends before the closing quote raises logic_error.
  auto quoted = [&](char q) {
    size_t j = i + 1;
    for (;;) {
      if (j >= sql.size()) throw std::logic_error("schema: unterminated quote");
      if (sql[j] == q) {
        if (j + 1 < sql.size() && sql[j + 1] == q) {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    std::string text(sql.substr(i, j + 1 - i));
    i = j + 1;
    return text;
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '\'') {
      out.back().push_back({Token::kString, quoted('\'')});
    } else if (c == '"') {
      out.back().push_back({Token::kQuoted, quoted('"')});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // A word starts with a letter or '_' and continues over letters, digits and '_'.
      size_t j = i;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
        ++j;
      out.back().push_back({Token::kWord, std::string(sql.substr(i, j - i))});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Digits and dots form one token, so "1.5" stays whole; a leading '-' is a separate kPunct
      // token, which ColumnDef joins back for defaults.
      size_t j = i;
      while (j < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '.'))
        ++j;
      out.back().push_back({Token::kNumber, std::string(sql.substr(i, j - i))});
      i = j;
    } else if (c == ';') {
      // A ';' opens the next statement; several ';' in a row leave empty statements behind.
      out.emplace_back();
      ++i;
    } else {
      // Two-character operators stay together.
      std::string op(1, c);
      // Operators such as "<=", "<>", "!=" and "||" stay whole; anything else, including "(", ")"
      // and ",", becomes a token of one character.
      if (i + 1 < sql.size() && std::string_view("<>=!|").find(c) != std::string_view::npos &&
          std::string_view("<>=|").find(sql[i + 1]) != std::string_view::npos)
        op += sql[i + 1];
      out.back().push_back({Token::kPunct, op});
      i += op.size();
    }
  }
  // Drops empty statements, such as the one after a final ';' or one holding only comments.
  std::erase_if(out, [](const auto& s) { return s.empty(); });
  return out;
}

// Compares case-insensitively, so word must be given in upper case. Only kWord tokens match, so a
// quoted "PRIMARY" is never taken for a keyword.
bool Is(const Token& t, std::string_view word) {
  return t.kind == Token::kWord && Upper(t.text) == word;
}

// Matches a punctuation token exactly.
bool IsPunct(const Token& t, std::string_view p) {
  return t.kind == Token::kPunct && t.text == p;
}

// A column or table name as the catalogue keeps it: without quotes.
std::string Name(const Token& t) {
  // A bare name is returned as written, case kept. For a quoted one the outer quotes are dropped
  // and each doubled quote is kept once: "a""b" gives a"b, because the index skips the second
  // quote of the pair.
  if (t.kind != Token::kQuoted) return t.text;
  std::string out;
  for (size_t i = 1; i + 1 < t.text.size(); ++i) {
    out += t.text[i];
    if (t.text[i] == '"') ++i;
  }
  return out;
}

// Makes a SQL string literal by doubling single quotes: O'Brien becomes 'O''Brien'.
std::string Literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Words PostgreSQL reserves that a column of ours may be called ("user" would otherwise read
// as the current role's name).
bool Reserved(std::string_view lower) {
  // Expects a lower-case word. The std::less<> comparator lets contains look up the string_view
  // without building a std::string.
  static const std::set<std::string, std::less<>> kReserved = {"all",
                                                               "analyse",
                                                               "analyze",
                                                               "and",
                                                               "any",
                                                               "array",
                                                               "as",
                                                               "asc",
                                                               "asymmetric",
                                                               "authorization",
                                                               "binary",
                                                               "both",
                                                               "case",
                                                               "cast",
                                                               "check",
                                                               "collate",
                                                               "collation",
                                                               "column",
                                                               "concurrently",
                                                               "constraint",
                                                               "create",
                                                               "cross",
                                                               "current_catalog",
                                                               "current_date",
                                                               "current_role",
                                                               "current_schema",
                                                               "current_time",
                                                               "current_timestamp",
                                                               "current_user",
                                                               "default",
                                                               "deferrable",
                                                               "desc",
                                                               "distinct",
                                                               "do",
                                                               "else",
                                                               "end",
                                                               "except",
                                                               "false",
                                                               "fetch",
                                                               "for",
                                                               "foreign",
                                                               "freeze",
                                                               "from",
                                                               "full",
                                                               "grant",
                                                               "group",
                                                               "having",
                                                               "ilike",
                                                               "in",
                                                               "initially",
                                                               "inner",
                                                               "intersect",
                                                               "into",
                                                               "is",
                                                               "isnull",
                                                               "join",
                                                               "lateral",
                                                               "leading",
                                                               "left",
                                                               "like",
                                                               "limit",
                                                               "localtime",
                                                               "localtimestamp",
                                                               "natural",
                                                               "not",
                                                               "notnull",
                                                               "null",
                                                               "offset",
                                                               "on",
                                                               "only",
                                                               "or",
                                                               "order",
                                                               "outer",
                                                               "overlaps",
                                                               "placing",
                                                               "primary",
                                                               "references",
                                                               "returning",
                                                               "right",
                                                               "select",
                                                               "session_user",
                                                               "similar",
                                                               "some",
                                                               "symmetric",
                                                               "table",
                                                               "tablesample",
                                                               "then",
                                                               "to",
                                                               "trailing",
                                                               "true",
                                                               "union",
                                                               "unique",
                                                               "user",
                                                               "using",
                                                               "variadic",
                                                               "verbose",
                                                               "when",
                                                               "where",
                                                               "window",
                                                               "with"};
  return kReserved.contains(lower);
}

// A column's catalogue entry, holding the fields ColumnRow writes to vela_columns. pk is 0 for a
// column outside the primary key, otherwise its 1-based position in that key; coll is BINARY
// unless COLLATE names another.
struct Column {
  std::string name, type;  // declared interchange type, upper case
  bool not_null = false;
  std::optional<std::string> dflt;
  int pk = 0;
  std::string coll = "BINARY";
};

// keys pairs a key's name ("pk" for the primary key, "u1", "u2", ... for table-level UNIQUE) with
// its columns, and key_colls holds the collations of those columns at the same index. names is the
// set of column names Render checks when deciding what to quote.
struct Table {
  std::vector<Column> columns;
  std::vector<std::pair<std::string, std::vector<std::string>>> keys;  // name, columns
  std::vector<std::vector<std::string>> key_colls;
  std::set<std::string> names;
};

// Tokens joined back into SQL; words that name a column of the table and that PostgreSQL
// reserves are quoted.
std::string Render(const std::vector<Token>& tokens, size_t from, size_t to,
                   const std::set<std::string>& columns) {
  // Joins tokens with single spaces, except before ',' or ')' and after '(': PRIMARY KEY ( a , b )
  // gives "PRIMARY KEY (a, b)". A word is quoted only when it matches a column name exactly as
  // written and is reserved. Quoted tokens and strings keep their quotes.
  std::string out;
  const Token* prev = nullptr;
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    const bool tight = IsPunct(t, ",") || IsPunct(t, ")") || (prev && IsPunct(*prev, "("));
    if (!out.empty() && !tight) out += ' ';
    if (t.kind == Token::kWord && columns.contains(t.text) && Reserved(Lower(t.text)))
      out += QuoteIdentifier(t.text);
    else
      out += t.text;
    prev = &t;
  }
  return out;
}

// The parts of a list in parentheses, split at its own commas: [open+1, close) into ranges.
std::vector<std::pair<size_t, size_t>> Parts(const std::vector<Token>& t, size_t open,
                                             size_t& close) {
  // Counts depth from the '(' at open and splits only at commas of depth 1, so CHECK (x IN (1, 2))
  // stays one part. For the tokens ( a , b ) with open 0 it returns [1,2) and [3,4) and sets close
  // to 4. An empty list () gives one empty part, and a list that never closes raises logic_error.
  std::vector<std::pair<size_t, size_t>> parts;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < t.size(); ++i) {
    if (IsPunct(t[i], "(")) {
      ++depth;
    } else if (IsPunct(t[i], ")")) {
      if (--depth == 0) {
        parts.emplace_back(start, i);
        close = i;
        return parts;
      }
    } else if (depth == 1 && IsPunct(t[i], ",")) {
      parts.emplace_back(start, i);
      start = i + 1;
    }
  }
  throw std::logic_error("schema: unbalanced parentheses");
}

// Takes each part's first token as the name and ignores the rest, so "a COLLATE NOCASE" gives a.
// An empty part raises.
std::vector<std::string> NameList(const std::vector<Token>& t, size_t open, size_t& close) {
  std::vector<std::string> names;
  for (auto [a, b] : Parts(t, open, close)) {
    if (a == b) throw std::logic_error("schema: empty name in a list");
    names.push_back(Name(t[a]));
  }
  return names;
}

// The interchange types stored as PostgreSQL TEXT, which must have a collation that ColumnDef
// accepts.
bool IsTextType(std::string_view type) {
  return type == "TEXT" || type == "CHAR1" || type == "DATETEXT" || type == "TIMETEXT" ||
         type == "DATETIMETEXT" || type == "TEXTLIST" || type == "IMAGEFILETEXT";
}

// One column definition [a, b) of table: its PostgreSQL text, and its catalogue entry added.
std::string ColumnDef(const std::vector<Token>& t, size_t a, size_t b, Table& table,
                      const std::string& table_name) {
  // The definition must begin with a name and a type word, as in "id INTEGER ...".
  if (b - a < 2 || t[a + 1].kind != Token::kWord)
    throw std::logic_error("schema: column without a type in " + table_name);
  Column c;
  c.name = Name(t[a]);
  c.type = Upper(t[a + 1].text);
  table.names.insert(c.name);
  bool autoincrement = false;
  std::vector<Token> rest;
  // AUTOINCREMENT and COLLATE with its name are consumed and not copied, since the column's type
  // and collation come from the mapping below. Every other token goes into rest and is written
  // after the PostgreSQL type.
  for (size_t i = a + 2; i < b; ++i) {
    if (Is(t[i], "AUTOINCREMENT")) {
      autoincrement = true;
      continue;
    }
    if (Is(t[i], "COLLATE") && i + 1 < b) {
      c.coll = Upper(t[i + 1].text);
      ++i;
      continue;
    }
    // NOT NULL and PRIMARY set flags but stay in rest, so they also appear in the output.
    if (Is(t[i], "NOT") && i + 1 < b && Is(t[i + 1], "NULL")) c.not_null = true;
    if (Is(t[i], "PRIMARY")) c.pk = 1;
    // The default is recorded the way SQLite reports dflt_value: DEFAULT -1 gives "-1", DEFAULT
    // (0) gives "(0)", and DEFAULT 'x' gives "'x'" with its quotes. The tokens are still copied
    // into rest on later turns of the loop, because i is not advanced here.
    if (Is(t[i], "DEFAULT") && i + 1 < b) {
      // A literal, a signed number or an expression in parentheses, as SQLite reports it.
      size_t j = i + 1;
      std::string text;
      if (IsPunct(t[j], "-") && j + 1 < b) {
        text = "-" + t[j + 1].text;
      } else if (IsPunct(t[j], "(")) {
        // Parts is called only to find the matching ')'; its list of parts is not used.
        size_t close = j;
        Parts(t, j, close);
        text = Render(t, j, close + 1, {});
      } else {
        text = t[j].text;
      }
      c.dflt = text;
    }
    rest.push_back(t[i]);
  }
  // AUTOINCREMENT is accepted only on an INTEGER primary-key column. It is then dropped, because
  // the identity numbering below covers it.
  if (autoincrement && !(c.type == "INTEGER" && c.pk))
    throw std::logic_error("schema: AUTOINCREMENT outside an INTEGER PRIMARY KEY");
  // An INTEGER PRIMARY KEY that may be left out is numbered by the database, as SQLite's row id.
  const bool identity = c.type == "INTEGER" && c.pk && !c.not_null;
  std::string type;
  if (identity) {
    type = "BIGINT GENERATED BY DEFAULT AS IDENTITY";
  } else if (c.type == "INTEGER" || c.type == "INT16" || c.type == "BOOL") {
    type = "BIGINT";
  } else if (c.type == "DECIMAL") {
    type = "NUMERIC";
  } else if (c.type == "REAL") {
    type = "DOUBLE PRECISION";
  } else if (c.type == "BLOB") {
    type = "BYTEA";
  } else if (IsTextType(c.type)) {
    // NOCASE maps to vela_nocase from the preamble and BINARY to the byte order of "C"; any other
    // collation is refused.
    if (c.coll == "NOCASE")
      type = "TEXT COLLATE vela_nocase";
    else if (c.coll == "BINARY")
      type = "TEXT COLLATE \"C\"";
    else
      throw std::logic_error("schema: unknown collation " + c.coll);
  } else {
    throw std::logic_error("schema: unknown column type " + c.type + " in " + table_name);
  }
  if (c.coll != "BINARY" && !IsTextType(c.type))
    throw std::logic_error("schema: a collation on a column that is not text");
  std::set<std::string> names = table.names;
  // The name is quoted when it is reserved or was written quoted: user gives
  // QuoteIdentifier("user").
  std::string out =
      (Reserved(Lower(c.name)) || t[a].kind == Token::kQuoted ? QuoteIdentifier(c.name) : c.name) +
      " " + type;
  // rest is rendered with the table's column names, so reserved column names in a CHECK or DEFAULT
  // are quoted as well.
  if (!rest.empty()) out += " " + Render(rest, 0, rest.size(), names);
  // A column-level primary key becomes the single-column key "pk" for vela_unique_keys.
  if (c.pk) {
    table.keys.push_back({"pk", {c.name}});
    table.key_colls.push_back({c.coll});
  }
  table.columns.push_back(std::move(c));
  return out;
}

// The constructor translates migrations 1 through SchemaVersion() in order, and the order matters
// because tables_ accumulates across them. Any statement that is not understood throws from the
// constructor.
class Translator {
 public:
  Translator() {
    for (int n = 1; n <= sqlite::SchemaVersion(); ++n) migrations_.push_back(Translate(n));
  }
  // n is 1-based; migration n sits at index n - 1.
  const std::string& Migration(int n) const {
    if (n < 1 || n > static_cast<int>(migrations_.size()))
      throw std::out_of_range("no schema migration " + std::to_string(n));
    return migrations_[static_cast<size_t>(n - 1)];
  }

 private:
  // Writes each statement followed by ";\n", then the catalogue rows collected while translating,
  // so a migration's rows follow all of its DDL.
  std::string Translate(int n) {
    std::string out;
    std::vector<std::string> catalogue;
    for (const auto& st : Statements(sqlite::MigrationText(n))) {
      out += Statement(st, catalogue) + ";\n";
    }
    for (const auto& row : catalogue) out += row + ";\n";
    return out;
  }

  // Dispatches on the leading words, after checking the token count so that the words it tests
  // exist.
  std::string Statement(const std::vector<Token>& t, std::vector<std::string>& catalogue) {
    if (t.size() > 2 && Is(t[0], "CREATE") && Is(t[1], "TABLE")) return CreateTable(t, catalogue);
    if (t.size() > 2 && Is(t[0], "CREATE") && (Is(t[1], "INDEX") || Is(t[1], "UNIQUE")))
      return CreateIndex(t, catalogue);
    if (t.size() > 5 && Is(t[0], "ALTER") && Is(t[1], "TABLE") && Is(t[3], "ADD") &&
        Is(t[4], "COLUMN"))
      return AlterAdd(t, catalogue);
    // A plain INSERT is copied as written, with reserved column names of its table quoted.
    if (t.size() > 2 && Is(t[0], "INSERT") && Is(t[1], "INTO")) {
      auto it = tables_.find(Name(t[2]));
      if (it == tables_.end()) throw std::logic_error("schema: insert into an unknown table");
      return Render(t, 0, t.size(), it->second.names);
    }
    // Rows that may be there already: PostgreSQL says it after the values.
    if (t.size() > 4 && Is(t[0], "INSERT") && Is(t[1], "OR") && Is(t[2], "IGNORE") &&
        Is(t[3], "INTO")) {
      // INSERT OR IGNORE INTO t ... is rendered from INTO onward as "INSERT INTO t ... ON CONFLICT
      // DO NOTHING".
      auto it = tables_.find(Name(t[4]));
      if (it == tables_.end()) throw std::logic_error("schema: insert into an unknown table");
      return "INSERT " + Render(t, 3, t.size(), it->second.names) + " ON CONFLICT DO NOTHING";
    }
    // The message shows at most the first six tokens of the statement.
    throw std::logic_error("schema: a statement the translation does not know: " +
                           Render(t, 0, std::min<size_t>(t.size(), 6), {}));
  }

  // Starts after CREATE TABLE and skips IF NOT EXISTS (three tokens). A table name may be created
  // only once across all migrations.
  std::string CreateTable(const std::vector<Token>& t, std::vector<std::string>& catalogue) {
    size_t i = 2;
    if (Is(t[i], "IF")) i += 3;
    const std::string name = Name(t[i]);
    if (tables_.contains(name)) throw std::logic_error("schema: table " + name + " twice");
    Table& table = tables_[name];
    size_t open = i + 1, close = open;
    if (open >= t.size() || !IsPunct(t[open], "("))
      throw std::logic_error("schema: table " + name + " without columns");
    const auto parts = Parts(t, open, close);
    // Column names first, so that constraints before a column's definition see them too.
    for (auto [a, b] : parts) {
      if (a < b && !(Is(t[a], "PRIMARY") || Is(t[a], "UNIQUE") || Is(t[a], "CHECK") ||
                     Is(t[a], "FOREIGN") || Is(t[a], "CONSTRAINT")))
        table.names.insert(Name(t[a]));
    }
    std::vector<std::string> defs;
    int unique_no = 0;
    // Second pass, in written order. Key columns are looked up in the columns defined so far, and
    // their collations are taken from those columns.
    for (auto [a, b] : parts) {
      if (a == b) throw std::logic_error("schema: empty definition in " + name);
      if (Is(t[a], "PRIMARY") || Is(t[a], "UNIQUE")) {
        const bool pk = Is(t[a], "PRIMARY");
        // PRIMARY KEY ( skips two tokens to reach '(' and UNIQUE ( skips one. PRIMARY KEY (x, y)
        // gives x a pk of 1 and y a pk of 2.
        size_t lo = a + (pk ? 2 : 1), hi = lo;
        std::vector<std::string> cols = NameList(t, lo, hi);
        std::vector<std::string> colls;
        for (size_t k = 0; k < cols.size(); ++k) {
          Column* c = Find(table, cols[k]);
          if (!c) throw std::logic_error("schema: key on an unknown column " + cols[k]);
          if (pk) c->pk = static_cast<int>(k + 1);
          colls.push_back(c->coll);
        }
        // Table-level unique keys are named u1, u2, ... in the order they are written.
        table.keys.push_back({pk ? "pk" : "u" + std::to_string(++unique_no), cols});
        table.key_colls.push_back(colls);
        defs.push_back(Render(t, a, b, table.names));
      } else if (Is(t[a], "CHECK")) {
        defs.push_back(Render(t, a, b, table.names));
      } else if (Is(t[a], "FOREIGN") || Is(t[a], "CONSTRAINT")) {
        throw std::logic_error("schema: table constraints of this kind are not translated");
      } else {
        defs.push_back(ColumnDef(t, a, b, table, name));
      }
    }
    // After the parentheses only SQLite's WITHOUT ROWID may follow; PostgreSQL has no row ids.
    for (size_t k = close + 1; k < t.size(); ++k) {
      if (!(Is(t[k], "WITHOUT") || Is(t[k], "ROWID")))
        throw std::logic_error("schema: unknown table option after " + name);
    }
    // Each definition goes on its own line, separated by commas.
    std::string out = "CREATE TABLE " + QuoteIdentifier(name) + " (\n  ";
    for (size_t k = 0; k < defs.size(); ++k) out += (k ? ",\n  " : "") + defs[k];
    out += "\n)";
    // Emits one vela_columns row per column, with cid equal to its position, then one
    // vela_unique_keys row per column of each key.
    for (size_t k = 0; k < table.columns.size(); ++k)
      catalogue.push_back(ColumnRow(name, table, k));
    for (size_t k = 0; k < table.keys.size(); ++k)
      for (const auto& row :
           KeyRows(name, table.keys[k].first, table.keys[k].second, table.key_colls[k]))
        catalogue.push_back(row);
    return out;
  }

  std::string CreateIndex(const std::vector<Token>& t, std::vector<std::string>& catalogue) {
    // Covers CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON table ( ... ).
    size_t i = 1;
    const bool unique = Is(t[i], "UNIQUE");
    if (unique) ++i;
    if (!Is(t[i], "INDEX")) throw std::logic_error("schema: unknown CREATE statement");
    ++i;
    if (Is(t[i], "IF")) i += 3;
    const std::string index = Name(t[i]);
    if (!Is(t[i + 1], "ON")) throw std::logic_error("schema: index " + index + " without ON");
    const std::string name = Name(t[i + 2]);
    auto it = tables_.find(name);
    if (it == tables_.end()) throw std::logic_error("schema: index on an unknown table " + name);
    Table& table = it->second;
    size_t open = i + 3, close = open;
    const auto parts = Parts(t, open, close);
    // Any token after the closing parenthesis, such as WHERE, makes the index partial. Only a full
    // unique index whose parts all start with a column of the table is recorded as a unique key,
    // under the index's name; one on an expression records nothing.
    const bool partial = close + 1 < t.size();
    if (unique && !partial) {
      std::vector<std::string> cols, colls;
      bool plain = true;
      for (auto [a, b] : parts) {
        Column* c = (t[a].kind == Token::kWord || t[a].kind == Token::kQuoted)
                        ? Find(table, Name(t[a]))
                        : nullptr;
        if (!c) {
          plain = false;
          break;
        }
        // The index's own COLLATE overrides the column's collation: "name COLLATE NOCASE" on a
        // BINARY column records NOCASE.
        std::string coll = c->coll;
        for (size_t k = a + 1; k + 1 < b; ++k)
          if (Is(t[k], "COLLATE")) coll = Upper(t[k + 1].text);
        cols.push_back(c->name);
        colls.push_back(coll);
      }
      if (plain)
        for (const auto& row : KeyRows(name, index, cols, colls)) catalogue.push_back(row);
    }
    // A collation named in the index is SQLite's; PostgreSQL's column collations already apply.
    std::vector<Token> copy;
    // COLLATE NOCASE is rewritten as COLLATE vela_nocase, and any other collation as COLLATE "C".
    for (size_t k = 0; k < t.size(); ++k) {
      if (Is(t[k], "COLLATE") && k + 1 < t.size()) {
        const std::string coll = Upper(t[k + 1].text);
        copy.push_back({Token::kWord, "COLLATE"});
        copy.push_back({Token::kWord, coll == "NOCASE" ? "vela_nocase" : "\"C\""});
        ++k;
        continue;
      }
      copy.push_back(t[k]);
    }
    return Render(copy, 0, copy.size(), table.names);
  }

  // Expects ALTER TABLE t ADD COLUMN followed by a definition; the new column's cid is its
  // position, the last one.
  std::string AlterAdd(const std::vector<Token>& t, std::vector<std::string>& catalogue) {
    const std::string name = Name(t[2]);
    auto it = tables_.find(name);
    if (it == tables_.end()) throw std::logic_error("schema: alter of an unknown table " + name);
    Table& table = it->second;
    const std::string def = ColumnDef(t, 5, t.size(), table, name);
    // A key column added by ALTER is refused.
    if (table.columns.back().pk) throw std::logic_error("schema: a key added by ALTER TABLE");
    catalogue.push_back(ColumnRow(name, table, table.columns.size() - 1));
    return "ALTER TABLE " + QuoteIdentifier(name) + " ADD COLUMN " + def;
  }

  // Linear search by exact, case-sensitive name.
  static Column* Find(Table& table, const std::string& name) {
    for (auto& c : table.columns)
      if (c.name == name) return &c;
    return nullptr;
  }

  // Writes the values in vela_columns order. Column id INTEGER PRIMARY KEY at k 0 of table t gives
  // VALUES ('t', 0, 'id', 'INTEGER', 0, NULL, 1).
  static std::string ColumnRow(const std::string& table_name, const Table& table, size_t k) {
    const Column& c = table.columns[k];
    return "INSERT INTO vela_columns VALUES (" + Literal(table_name) + ", " + std::to_string(k) +
           ", " + Literal(c.name) + ", " + Literal(c.type) + ", " + (c.not_null ? "1" : "0") +
           ", " + (c.dflt ? Literal(*c.dflt) : "NULL") + ", " + std::to_string(c.pk) + ")";
  }

  // Writes one row per key column, with seqno as its position in the key.
  static std::vector<std::string> KeyRows(const std::string& table_name, const std::string& key,
                                          const std::vector<std::string>& cols,
                                          const std::vector<std::string>& colls) {
    std::vector<std::string> rows;
    for (size_t k = 0; k < cols.size(); ++k)
      rows.push_back("INSERT INTO vela_unique_keys VALUES (" + Literal(table_name) + ", " +
                     Literal(key) + ", " + std::to_string(k) + ", " + Literal(cols[k]) + ", " +
                     Literal(colls[k]) + ")");
    return rows;
  }

  // Keyed by the unquoted table name, as Name returns it.
  std::map<std::string, Table> tables_;
  std::vector<std::string> migrations_;
};

// Built on the first call; a static local is initialised once even with several threads, and if
// its constructor throws, the next call tries again.
const Translator& Translation() {
  static const Translator translator;
  return translator;
}

// Serialises migrations of concurrent processes (an arbitrary constant of this program).
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7361542019)";

}  // namespace

// Every statement is idempotent, so it runs safely on each migration. vela_nocase is an ICU
// nondeterministic collation that compares at level 2, which ignores case. "notnull" is quoted
// because PostgreSQL reserves it. The version row with 0 is inserted only into an empty table, so
// it holds exactly one row.
std::string PostgresPreamble() {
  return R"SQL(
CREATE COLLATION IF NOT EXISTS vela_nocase
  (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
CREATE TABLE IF NOT EXISTS vela_schema_version (version BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS vela_columns (
  table_name TEXT COLLATE "C" NOT NULL,
  cid BIGINT NOT NULL,
  name TEXT COLLATE "C" NOT NULL,
  type TEXT COLLATE "C" NOT NULL,
  "notnull" BIGINT NOT NULL,
  dflt_value TEXT COLLATE "C",
  pk BIGINT NOT NULL,
  PRIMARY KEY (table_name, cid)
);
CREATE TABLE IF NOT EXISTS vela_unique_keys (
  table_name TEXT COLLATE "C" NOT NULL,
  key_name TEXT COLLATE "C" NOT NULL,
  seqno BIGINT NOT NULL,
  column_name TEXT COLLATE "C" NOT NULL,
  coll TEXT COLLATE "C" NOT NULL,
  PRIMARY KEY (table_name, key_name, seqno)
);
INSERT INTO vela_schema_version SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM vela_schema_version);
)SQL";
}

std::string PostgresMigration(int n) {
  return Translation().Migration(n);
}

// to_regclass gives NULL for a missing table, so a fresh database reads as version 0 instead of
// failing; an empty version table also gives 0.
int RefuseNewerPostgresSchema(Database& db) {
  const int64_t present =
      db.QueryInt("SELECT CASE WHEN to_regclass('vela_schema_version') IS NULL THEN 0 ELSE 1 END")
          .value_or(0);
  const int current =
      present ? static_cast<int>(
                    db.QueryInt("SELECT max(version) FROM vela_schema_version").value_or(0))
              : 0;
  if (current > sqlite::SchemaVersion()) {
    throw DatabaseError("the suite database has schema version " + std::to_string(current) +
                        ", newer than this program (" + std::to_string(sqlite::SchemaVersion()) +
                        ")");
  }
  return current;
}

// Each turn is one transaction: the advisory lock is held until commit, so a concurrent process
// waits and then sees the version committed here. One migration is applied per turn: from version
// 2 with SchemaVersion 5, three turns apply 3, 4 and 5, and a fourth finds 5 and only commits.
void MigratePostgres(Database& db) {
  for (;;) {
    Transaction tx(db);
    db.Exec(kMigrationLock);
    db.Exec(PostgresPreamble());
    const int current = RefuseNewerPostgresSchema(db);
    if (current >= sqlite::SchemaVersion()) {
      tx.Commit();
      return;
    }
    db.Exec(PostgresMigration(current + 1));
    db.Exec("UPDATE vela_schema_version SET version = " + std::to_string(current + 1));
    tx.Commit();
  }
}

// Collects the identity columns of the current schema; the query's statement goes out of scope
// before any setval runs.
void SyncIdentities(Database& db) {
  std::vector<std::pair<std::string, std::string>> identities;
  {
    Statement st = db.Prepare(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE is_identity = 'YES' AND table_schema = current_schema() "
        "ORDER BY table_name, column_name");
    while (st.Step()) identities.emplace_back(st.Text(0), st.Text(1));
  }
  for (const auto& [table, column] : identities) {
    const std::string t = QuoteIdentifier(table), c = QuoteIdentifier(column);
    // The third argument of setval is is_called. With a maximum of 41 the next id is 42; for an
    // empty table it is setval(..., 1, false), so the next id is 1. The table is passed as a
    // quoted identifier inside a literal, the column as plain text.
    db.Exec("SELECT setval(pg_get_serial_sequence(" + Literal(t) + ", " + Literal(column) +
            "), COALESCE((SELECT max(" + c + ") FROM " + t + "), 1), (SELECT max(" + c + ") FROM " +
            t + ") IS NOT NULL)");
  }
}

}  // namespace vela::host::postgres
