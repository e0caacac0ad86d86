#include "host/sqlite/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "host/postgres/PgEngine.h"
#include "platform/Text.h"

namespace vela::host::sqlite {

// Each inner double quote is doubled and the whole is wrapped in quotes: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// Whether a failing statement was a read or a write decides the error class callers see.
enum class Access { kRead, kWrite };

// Builds "what: message [sql]". Without a connection handle the message comes from the result code
// alone. The statement part is left out when sql is null.
[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view what, const char* sql, Access access) {
  std::string msg(what);
  msg += ": ";
  msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (sql) {
    msg += " [";
    msg += sql;
    msg += "]";
  }
  // The busy handler has waited already; what remains is another process holding the lock.
  const int primary = rc & 0xff;
  // Extended result codes are on, so the primary code sits in the low byte: SQLITE_BUSY_SNAPSHOT
  // is 517, and 517 & 0xff is 5, SQLITE_BUSY.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw BusyError(msg);
  if (access == Access::kRead) throw ReadError(msg);
  throw WriteError(msg);
}

// A statement that failed to prepare has no handle to ask; its first word tells what it does.
Access AccessOfText(std::string_view sql) {
  sql = platform::TrimLeft(sql);
  size_t i = 0;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += platform::AsciiUpper(sql[i++]);
  const bool reads = word == "SELECT" || word == "WITH" || word == "VALUES" || word == "EXPLAIN" ||
                     (word == "PRAGMA" && sql.find('=') == sql.npos);
  return reads ? Access::kRead : Access::kWrite;
}

// Creates the file with mode 0600 before SQLite opens it, so the suite's data is never
// readable by others, whatever the umask says. An existing file keeps its permissions.
void CreateOwnerOnly(const std::filesystem::path& path) {
  // O_EXCL creates the file only when it is missing; EEXIST leaves an existing file as it is.
  // O_NOFOLLOW refuses a symbolic link as the last path part. Any other error raises
  // DatabaseError.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EEXIST) {
    throw DatabaseError("cannot create " + path.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

// The target's own handles are released first, then the source's are taken and nulled, so the
// moved-from Statement's destructor frees nothing. The move constructor runs this on default
// members, which hold nothing to release.
Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = std::exchange(o.db_, nullptr);
    stmt_ = std::exchange(o.stmt_, nullptr);
    stepped_ = std::exchange(o.stepped_, false);
    delete pg_;
    pg_ = std::exchange(o.pg_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
  delete pg_;
}

// Only SQLITE_OK passes. The statement's read-only flag picks ReadError or WriteError; with no
// statement handle the failure counts as a write.
void Statement::Check(int rc, const char* what) {
  if (rc != SQLITE_OK) {
    Fail(db_, rc, what, stmt_ ? sqlite3_sql(stmt_) : nullptr,
         stmt_ && sqlite3_stmt_readonly(stmt_) ? Access::kRead : Access::kWrite);
  }
}

// SQLite refuses to bind to a statement that was stepped and not reset, so a stepped statement is
// reset first. A reset keeps the earlier bindings, so binding one parameter leaves the others in
// place.
Statement& Statement::Bind(int index, int64_t v) {
  if (pg_) [[unlikely]] {
    pg_->Bind(index, v);
    return *this;
  }
  if (stepped_) Reset();
  Check(sqlite3_bind_int64(stmt_, index, v), "bind");
  return *this;
}

Statement& Statement::Bind(int index, double v) {
  if (pg_) [[unlikely]] {
    pg_->Bind(index, v);
    return *this;
  }
  if (stepped_) Reset();
  Check(sqlite3_bind_double(stmt_, index, v), "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view v) {
  if (pg_) [[unlikely]] {
    pg_->Bind(index, v);
    return *this;
  }
  if (stepped_) Reset();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end right after the call. The
  // explicit length keeps embedded NUL bytes.
  Check(sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
        "bind");
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (pg_) [[unlikely]] {
    pg_->BindBlob(index, bytes);
    return *this;
  }
  if (stepped_) Reset();
  Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (pg_) [[unlikely]] {
    pg_->BindNull(index);
    return *this;
  }
  if (stepped_) Reset();
  Check(sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

// Each alternative goes to its typed Bind; std::monostate binds NULL.
Statement& Statement::BindValue(int index, const Value& v) {
  if (std::holds_alternative<int64_t>(v)) return Bind(index, std::get<int64_t>(v));
  if (std::holds_alternative<double>(v)) return Bind(index, std::get<double>(v));
  if (std::holds_alternative<std::string>(v)) return Bind(index, std::get<std::string>(v));
  return BindNull(index);
}

int Statement::ParameterCount() const {
  if (pg_) [[unlikely]]
    return pg_->ParameterCount();
  return sqlite3_bind_parameter_count(stmt_);
}

// Only a server statement changes; on SQLite this returns the statement untouched.
Statement& Statement::Stream() {
  if (pg_) pg_->Stream();
  return *this;
}

bool Statement::Step() {
  if (pg_) [[unlikely]]
    return pg_->Step();
  // Set before stepping, so a later Bind resets the statement even when this step fails.
  stepped_ = true;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fail never returns, so neither ROW nor DONE needs no return value after it.
  Fail(db_, rc, "step", sqlite3_sql(stmt_),
       sqlite3_stmt_readonly(stmt_) ? Access::kRead : Access::kWrite);
}

// Steps through and drops any rows, then resets so the statement can be bound and run again.
void Statement::Run() {
  if (pg_) [[unlikely]] {
    pg_->Run();
    return;
  }
  while (Step()) {
  }
  Reset();
}

void Statement::Reset() {
  if (pg_) [[unlikely]] {
    pg_->Reset();
    return;
  }
  // The result of sqlite3_reset is not checked; the error of the last step has been raised by Step
  // already.
  sqlite3_reset(stmt_);
  stepped_ = false;
}

int Statement::ColumnCount() const {
  if (pg_) [[unlikely]]
    return pg_->ColumnCount();
  return sqlite3_column_count(stmt_);
}
bool Statement::IsNull(int col) const {
  if (pg_) [[unlikely]]
    return pg_->IsNull(col);
  return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
int64_t Statement::Int(int col) const {
  if (pg_) [[unlikely]]
    return pg_->Int(col);
  return sqlite3_column_int64(stmt_, col);
}
double Statement::Real(int col) const {
  if (pg_) [[unlikely]]
    return pg_->Real(col);
  return sqlite3_column_double(stmt_, col);
}

std::string Statement::Text(int col) const {
  if (pg_) [[unlikely]]
    return pg_->Text(col);
  // For NULL the pointer is null and "" is returned. The length is asked after the text, so it
  // counts the bytes of the text form.
  const unsigned char* p = sqlite3_column_text(stmt_, col);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::string_view Statement::View(int col) const {
  if (pg_) [[unlikely]]
    return pg_->View(col);
  // The view points into SQLite's own buffer; Text copies instead.
  const unsigned char* p = sqlite3_column_text(stmt_, col);
  if (!p) return {};
  return {reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::string Statement::Blob(int col) const {
  if (pg_) [[unlikely]]
    return pg_->Blob(col);
  const void* p = sqlite3_column_blob(stmt_, col);
  if (!p) return {};
  return std::string(static_cast<const char*>(p),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

// A BLOB column has no case of its own and falls to default, reading as text.
Value Statement::Get(int col) const {
  if (pg_) [[unlikely]]
    return pg_->Get(col);
  switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
      return Int(col);
    case SQLITE_FLOAT:
      return Real(col);
    case SQLITE_NULL:
      return std::monostate{};
    default:
      return Text(col);
  }
}

std::string Statement::ColumnName(int col) const {
  if (pg_) [[unlikely]]
    return pg_->ColumnName(col);
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

const char* Statement::Sql() const {
  if (pg_) return pg_->Sql();
  return stmt_ ? sqlite3_sql(stmt_) : "";
}

Database::Database(const std::filesystem::path& path, Mode mode) : path_(path) {
  // Only kCreate makes the file; with kExisting or kReadOnly a missing file makes the open fail.
  if (mode == Mode::kCreate) CreateOwnerOnly(path);
  // One thread uses a connection (the program's user-interface thread), so SQLite's own mutex
  // around every call is not needed.
  const int flags = (mode == Mode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  // Without SQLITE_OPEN_CREATE SQLite never creates the file itself; CreateOwnerOnly has done that
  // for kCreate.
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = "cannot open suite database " + path.string() + ": " +
                      (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // SQLite can hand back a handle even when opening fails. The message is taken from it first,
    // then the handle is closed.
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(msg);
  }
  // A statement waits up to 10000 ms for a lock before failing busy. Extended codes are switched
  // on here, which is why Fail and Exec mask the code.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  // A reader keeps the journal mode the database has.
  Exec(mode == Mode::kReadOnly
           ? "PRAGMA foreign_keys=ON;"
           : "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  // WAL and shared-memory files are created by SQLite with the database file's permissions.
}

// Neither the busy timeout nor extended codes nor WAL is set here; only foreign keys are switched
// on.
Database Database::InMemory() {
  Database d;
  d.path_ = ":memory:";
  int rc = sqlite3_open(":memory:", &d.db_);
  if (rc != SQLITE_OK) throw DatabaseError("cannot open in-memory database");
  d.Exec("PRAGMA foreign_keys=ON;");
  return d;
}

// No SQLite handle is opened, so every call goes through pg_.
Database Database::Connect(const std::string& description, const std::string& password) {
  Database d;
  d.pg_ = new postgres::PgConnection(description, password);
  return d;
}

Database::~Database() {
  // sqlite3_close_v2 defers the close until statements still open are finalized.
  if (db_) sqlite3_close_v2(db_);
  delete pg_;
}

Statement Database::Prepare(std::string_view sql) {
  if (pg_) [[unlikely]]
    return Statement(new postgres::PgStatement(*pg_, sql));
  sqlite3_stmt* st = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  // The view need not end in NUL, so a copied string carries the text into the message.
  if (rc != SQLITE_OK) Fail(db_, rc, "prepare", std::string(sql).c_str(), AccessOfText(sql));
  return Statement(db_, st);
}

void Database::Exec(std::string_view sql) {
  if (pg_) [[unlikely]] {
    pg_->Exec(sql);
    return;
  }
  // sqlite3_exec needs NUL-terminated text and runs every statement in it in turn.
  std::string s(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    // The message from sqlite3_exec is allocated by SQLite and must be freed with sqlite3_free.
    sqlite3_free(err);
    msg = "exec: " + msg;
    // Exec runs transaction control and schema changes: writes.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) throw BusyError(msg);
    throw WriteError(msg);
  }
}

int64_t Database::LastInsertId() const {
  if (pg_) [[unlikely]]
    return pg_->LastInsertId();
  return sqlite3_last_insert_rowid(db_);
}
int Database::Changes() const {
  if (pg_) [[unlikely]]
    return pg_->Changes();
  return sqlite3_changes(db_);
}

bool Database::InTransaction() const {
  if (pg_) [[unlikely]]
    return pg_->InTransaction();
  // SQLite leaves autocommit mode while a transaction is open, so 0 means inside one.
  return sqlite3_get_autocommit(db_) == 0;
}

std::optional<int64_t> Database::QueryInt(std::string_view sql) {
  Statement st = Prepare(sql);
  // First column of the first row. No row or a NULL gives nullopt.
  if (!st.Step() || st.IsNull(0)) return std::nullopt;
  return st.Int(0);
}

Transaction::Transaction(Database& db) : db_(db) {
  // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than at the
  // first write.
  db_.Exec(db_.IsPostgres() ? "BEGIN" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) {
    // A destructor must not throw, so a failing rollback is swallowed.
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {
      // A failed rollback leaves SQLite to roll back when the connection closes.
    }
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // done_ is set only after COMMIT succeeds. If COMMIT throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace vela::host::sqlite
