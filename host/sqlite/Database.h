// Thin RAII layer over the SQLite C API: a connection, prepared statements with typed binding,
// transactions. The same classes serve a suite database on a PostgreSQL server
// (Database::Connect): the engine there (host/postgres/PgEngine.h) takes the same SQL with "?"
// parameters and reads columns back with SQLite's conversions. Failures raise the host's errors
// (host/Error.h) carrying SQLite's message and the statement: a statement that only reads raises
// ReadError, one that writes WriteError, and a database that stays locked beyond the busy timeout
// BusyError; a database that cannot be opened or created raises DatabaseError.
//
//   Database db(path);
//   Statement st = db.Prepare("SELECT name FROM branches WHERE branch_no = ?");
//   st.Bind(1, 7);
//   while (st.Step()) use(st.Text(0));
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "host/Error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vela::host::postgres {
class PgConnection;
class PgStatement;
}  // namespace vela::host::postgres

namespace vela::host::sqlite {

// A name as an SQL identifier in double quotes (an inner quote doubled), as both engines read it.
std::string QuoteIdentifier(std::string_view name);

// The suite database cannot be opened or created, or its schema is newer than this program.
class DatabaseError : public host::Error {
 public:
  using host::Error::Error;
};

// A value bound to or read from a statement: NULL, integer, real or text.
using Value = std::variant<std::monostate, int64_t, double, std::string>;

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  // A statement on a PostgreSQL connection; the Statement owns it.
  explicit Statement(postgres::PgStatement* pg) : pg_(pg) {}
  Statement(Statement&& o) noexcept { *this = std::move(o); }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binding is 1-based as in SQLite. Binding resets a statement that was stepped.
  Statement& Bind(int index, int64_t v);
  Statement& Bind(int index, int v) { return Bind(index, static_cast<int64_t>(v)); }
  Statement& Bind(int index, double v);
  Statement& Bind(int index, std::string_view v);
  Statement& Bind(int index, const char* v) { return Bind(index, std::string_view(v)); }
  Statement& Bind(int index, const std::string& v) { return Bind(index, std::string_view(v)); }
  Statement& Bind(int index, bool v) { return Bind(index, static_cast<int64_t>(v ? 1 : 0)); }
  Statement& BindNull(int index);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& BindValue(int index, const Value& v);
  int ParameterCount() const;
  // Marks a statement whose rows are many (a table reader): on a server it is read through a
  // cursor in batches rather than fetched whole. SQLite steps every statement so already.
  Statement& Stream();

  // Advances to the next row; false when done. Raises on error.
  bool Step();
  // Runs a statement that returns no rows (or ignores them) and resets it.
  void Run();
  void Reset();

  int ColumnCount() const;
  bool IsNull(int col) const;
  int64_t Int(int col) const;
  double Real(int col) const;
  std::string Text(int col) const;  // NULL reads as ""
  // The text without a copy; valid until the statement steps, resets or is read as another type.
  std::string_view View(int col) const;
  std::string Blob(int col) const;  // NULL reads as empty
  Value Get(int col) const;
  std::string ColumnName(int col) const;

  const char* Sql() const;
  bool Valid() const { return stmt_ != nullptr || pg_ != nullptr; }

 private:
  void Check(int rc, const char* what);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool stepped_ = false;
  postgres::PgStatement* pg_ = nullptr;
};

class Database {
 public:
  enum class Mode {
    kCreate,    // opens the file, creating it (owner-only) when missing
    kExisting,  // opens the file only when it is there
    kReadOnly,  // opens an existing file for reading; every write fails
  };
  // Opens the database file. A new file is created with owner-only permissions. Foreign keys on,
  // WAL journal, a busy timeout for a concurrent administration run. A missing file raises
  // DatabaseError unless the mode creates it. The connection serves one thread at a time (it is
  // opened without SQLite's own mutex).
  explicit Database(const std::filesystem::path& path, Mode mode = Mode::kCreate);
  // How long a statement waits for a database another process holds locked.
  static constexpr int kBusyTimeoutMs = 10000;
  // An in-memory database, for tests.
  static Database InMemory();
  // Connects to the suite database on a PostgreSQL server. description is a "postgresql://" URL
  // or a libpq connection string without a password (host/postgres/PgEngine.h); password is the
  // one to authenticate with ("" for none or a password file). Raises DatabaseError.
  static Database Connect(const std::string& description, const std::string& password);
  Database(Database&& o) noexcept
      : db_(std::exchange(o.db_, nullptr)),
        path_(std::move(o.path_)),
        pg_(std::exchange(o.pg_, nullptr)) {}
  Database& operator=(Database&&) = delete;
  Database(const Database&) = delete;
  ~Database();

  Statement Prepare(std::string_view sql);
  void Exec(std::string_view sql);  // one or more statements without parameters
  int64_t LastInsertId() const;
  int Changes() const;
  // Whether a transaction is open on this connection.
  bool InTransaction() const;
  const std::filesystem::path& Path() const { return path_; }
  sqlite3* Handle() { return db_; }
  // Whether this is a connection to a PostgreSQL server (its few dialect differences branch on
  // it), and that connection.
  bool IsPostgres() const { return pg_ != nullptr; }
  postgres::PgConnection* Postgres() { return pg_; }

  // Single-value helpers.
  std::optional<int64_t> QueryInt(std::string_view sql);

 private:
  Database() = default;
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  postgres::PgConnection* pg_ = nullptr;
};

// Begins a transaction (BEGIN IMMEDIATE on SQLite, so that it holds the write lock from the
// start; BEGIN on a server); rolls back in the destructor unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace vela::host::sqlite
