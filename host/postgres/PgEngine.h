// The PostgreSQL engine beneath the suite database's connection and statement classes
// (host/sqlite/Database.h): a Database opened on a PostgreSQL server hands its work to a
// PgConnection, and each of its Statements to a PgStatement, so that the services' SQL and their
// calls stay the same on both engines.
//
// A statement keeps SQLite's conventions: parameters are written "?" (numbered "$n" for the
// server outside literals and comments) and sent as untyped text so that the server infers their
// types; columns read back with SQLite's conversions (NULL as ""/0, numbers from text, bytea as
// bytes). Statements are prepared once per connection and SQL text. A streamed statement (a
// table reader) runs as a cursor fetched in growing batches, so a reader of a million rows holds
// one batch in memory; any other statement fetches its rows at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/sqlite/Database.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vela::host::postgres {

// A connection description from the suite's configuration: a "postgresql://" URL or a libpq
// "key=value" string. It never holds a password; the password's secret is named apart from it.
struct ConnectionDescription {
  std::string conninfo;    // what libpq is given, without the secret's name
  std::string secret_key;  // the secret store's key of the password ("" when none is named)
};

// Splits the secret's name ("vela_secret" in a URL's query or as a key) off a description.
// Raises InvalidInput when the description holds a password or libpq cannot read it; the text of
// the error never repeats the description.
ConnectionDescription ParseConnectionDescription(std::string_view description);

// SQL with SQLite's "?" and "?NNN" parameters rewritten as "$1", "$2", ... outside string
// literals, quoted identifiers and comments; count receives SQLite's number of parameters (the
// largest), slots (when given) each one's number on the server, 0 for one that occurs nowhere.
std::string NumberParameters(std::string_view sql, int* count, std::vector<int>* slots = nullptr);

class PgConnection {
 public:
  // Connects; raises DatabaseError with the server's reason (never the password).
  PgConnection(const std::string& conninfo, const std::string& password);
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;
  ~PgConnection();

  void Exec(std::string_view sql);  // one or more statements without parameters
  int64_t LastInsertId();
  int Changes() const { return changes_; }
  bool InTransaction() const;
  // Whether the session is up (a broken one is opened again by the next statement).
  bool Healthy() const;
  // The server process serving this connection (tests end it to cut the connection).
  int BackendPid() const;

  // Internal to the engine: the server-side name of a prepared statement for sql (already
  // numbered), preparing it on first use; raises as a failing statement does.
  const std::string& PreparedName(const std::string& sql, int params);
  PGconn* Conn();  // reconnects a connection that broke outside a transaction
  uint64_t Generation() const { return generation_; }
  // Raises the host error for a failed result (and clears it): BusyError for lock conflicts,
  // ReadError or WriteError by what the statement does.
  [[noreturn]] void Fail(PGresult* res, std::string_view what, std::string_view sql, bool reads);
  // Takes note of a command's outcome: its row count for Changes(), whether it inserted.
  void Completed(PGresult* res);
  std::string NextCursorName() { return "vela_c" + std::to_string(++cursor_counter_); }

 private:
  PGconn* conn_ = nullptr;
  uint64_t generation_ = 1;
  uint64_t cursor_counter_ = 0;
  int changes_ = 0;
  bool inserted_ = false;
  // The connection broke while a transaction was open: everything fails until it is rolled back,
  // so nothing runs outside the transaction its caller began.
  bool lost_in_transaction_ = false;
  bool was_in_transaction_ = false;
  std::unordered_map<std::string, std::string> prepared_;  // numbered SQL -> server name
};

class PgStatement {
 public:
  // Prepares sql (with "?" parameters) on the server; raises as SQLite's prepare does.
  PgStatement(PgConnection& conn, std::string_view sql);
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;
  ~PgStatement();

  void Bind(int index, int64_t v);
  void Bind(int index, double v);
  void Bind(int index, std::string_view v);
  void BindNull(int index);
  void BindBlob(int index, std::string_view bytes);
  int ParameterCount() const { return params_; }
  void Stream() { streamed_ = true; }

  bool Step();
  void Run();
  void Reset();

  int ColumnCount();
  bool IsNull(int col) const;
  int64_t Int(int col) const;
  double Real(int col) const;
  std::string Text(int col) const;
  std::string_view View(int col) const;
  std::string Blob(int col) const;
  sqlite::Value Get(int col) const;
  std::string ColumnName(int col);
  const char* Sql() const { return original_.c_str(); }

 private:
  // kNumeric reads as SQLite's NUMERIC affinity stores: whole numbers as integers.
  enum class Kind { kText, kInteger, kReal, kNumeric, kBytes, kBool };
  PGconn* Ready();
  void Execute();
  void FetchBatch();
  void CloseCursor() noexcept;
  void SetResult(PGresult* res);
  Kind ColumnKind(int col) const;
  std::string_view Raw(int col) const;
  int Slot(int index);

  PgConnection& conn_;
  std::string original_;
  std::string sql_;  // numbered
  std::string name_;
  uint64_t generation_ = 0;
  int params_ = 0;         // as SQLite counts them: the largest number
  int server_params_ = 0;  // those that occur in the text
  std::vector<int> slots_;
  bool reads_ = true;
  bool streamed_ = false;

  std::vector<std::string> values_;
  std::vector<char> null_;
  std::vector<int> formats_;

  PGresult* result_ = nullptr;
  int row_ = -1;
  int rows_ = 0;
  bool executed_ = false;
  bool done_ = false;
  std::string cursor_;
  int batch_ = 0;
  std::vector<Kind> kinds_;
  mutable std::vector<std::string> scratch_;  // converted texts that View hands out
};

}  // namespace vela::host::postgres
