/*
 * Runs the suite's SQL on PostgreSQL through libpq while answering as SQLite would.
 * ParseConnectionDescription splits a URL or key=value description into libpq's text and the name
 * of a suite secret. NumberParameters rewrites SQLite's ? and ?NNN parameters into the server's
 * dense $n form. PgConnection owns the session: each use goes through Conn, which reopens a
 * dropped session and bumps a generation that forgets prepared statements, and Fail turns a server
 * error into BusyError, ReadError or WriteError. PgStatement prepares through its connection,
 * binds values, runs at once or through a WITH HOLD cursor read in growing batches, and converts
 * columns by server type.
 */
#include "host/postgres/PgEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/postgres/LibPq.h"
#include "platform/Text.h"

namespace vela::host::postgres {

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed since long.
constexpr unsigned kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23,
                   kOidOid = 26, kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;

// The first batch of a streamed statement stays small (a reader positioned by Find often reads a
// few rows only); later batches grow up to a bound that keeps memory flat.
constexpr int kFirstBatch = 64;
// FetchBatch doubles the size from kFirstBatch: 64, 128, 256, 512, 1024, 2048, 4096, and then
// stays at 4096.
constexpr int kLargestBatch = 4096;
// Prepared statements kept per connection before they are all released and prepared anew.
constexpr size_t kMostPrepared = 2000;

// Takes the leading letters after left-trimming, in upper case: "  select *" gives "SELECT", while
// "(SELECT" gives "" because '(' is not a letter.
std::string UpperWord(std::string_view sql) {
  sql = platform::TrimLeft(sql);
  std::string word;
  for (size_t i = 0; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
    word += platform::AsciiUpper(sql[i]);
  return word;
}

// Whether a statement only reads, which decides the error class a failure raises.
bool Reads(std::string_view sql) {
  // Statements starting with any other word, or with no word at all, count as writes.
  const std::string w = UpperWord(sql);
  return w == "SELECT" || w == "WITH" || w == "VALUES" || w == "EXPLAIN" || w == "SHOW" ||
         w == "FETCH";
}

// A null message gives "". Trailing newlines and spaces, as libpq ends its messages with, are
// removed so the text can be embedded in a longer one.
std::string TrimmedMessage(const char* m) {
  std::string s = m ? m : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// SQLite's text of a REAL: 15 significant digits, always with a decimal point or exponent.
std::string RealText(double v) {
  // "%.15g" drops a trailing ".0", which is then put back. 3.0 prints "3" and becomes "3.0". 1e20
  // prints "1e+20" and becomes "1.0e+20". 0.5 already has a point. "nan" and "inf" are caught by
  // their 'n' or 'i'.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  if (s.find_first_of(".ni") != s.npos) return s;  // has a point, or is nan/inf
  const size_t e = s.find('e');
  if (e == s.npos) return s + ".0";
  return s.insert(e, ".0");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// bytea in the server's hex output form ("\x0a1b...") as its bytes.
std::string DecodeBytea(std::string_view text) {
  // Text without the "\x" prefix is returned unchanged. Decoding stops at the first pair that is
  // not two hex digits, and an odd last digit is dropped. "\x0aff" gives the two bytes 10 and 255.
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text);
  std::string out;
  out.reserve((text.size() - 2) / 2);
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// SQLite reads an integer from text by its leading digits ("12abc" is 12, "abc" is 0), and from a
// decimal number by cutting off its fraction.
int64_t IntOfText(std::string_view s) {
  // Copied so strtoll and strtod find a terminating NUL; leading whitespace is skipped first.
  const std::string t(s);
  const char* p = t.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  char* end = nullptr;
  const long long i = std::strtoll(p, &end, 10);
  // When the integer part is followed by a point or exponent, the whole text is read as a double
  // instead. "12.9" gives 12, "1e3" gives 1000, and a value beyond about ±9.2e18 is clamped to the
  // int64 limits rather than cast.
  if (end && (*end == '.' || *end == 'e' || *end == 'E')) {
    const double d = std::strtod(p, nullptr);
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
  }
  return i;
}

// A decimal's text as a whole number when it is one and fits ("7", "7.00"), as SQLite keeps such
// a value of a NUMERIC column.
std::optional<int64_t> WholeNumber(std::string_view s) {
  // "7.00" yields 7 because everything after the point is '0'. "7." also yields 7. "7.5", "1e5"
  // (from_chars stops at 'e') and a value too large for int64 yield nullopt, and callers then fall
  // back to a double.
  const size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  if (point != s.npos && s.find_first_not_of('0', point + 1) != s.npos) return std::nullopt;
  int64_t v = 0;
  const auto r = std::from_chars(whole.data(), whole.data() + whole.size(), v);
  if (r.ec != std::errc() || r.ptr != whole.data() + whole.size()) return std::nullopt;
  return v;
}

// Text strtod cannot read gives 0.0.
double RealOfText(std::string_view s) {
  const std::string t(s);
  return std::strtod(t.c_str(), nullptr);
}

// Fail maps these states to BusyError, so a caller can retry the operation; a result without a
// SQLSTATE is never busy.
bool IsBusyState(const char* state) {
  if (!state) return false;
  // serialization failure, deadlock, lock not available, lock or statement timeout
  return !std::strcmp(state, "40001") || !std::strcmp(state, "40P01") ||
         !std::strcmp(state, "55P03") || !std::strcmp(state, "57014");
}

// Installed on each session so server notices are dropped rather than handled by libpq's default
// processor.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection descriptions

ConnectionDescription ParseConnectionDescription(std::string_view description) {
  // The item naming a suite secret is taken out of the description; libpq never sees it.
  constexpr std::string_view kSecretKey = "vela_secret";
  ConnectionDescription out;
  std::string_view d = platform::Trim(description);
  const bool url = d.starts_with("postgresql://") || d.starts_with("postgres://");
  if (url) {
    const size_t q = d.find('?');
    out.conninfo = std::string(d.substr(0, q));
    if (q != d.npos) {
      std::string kept;
      std::string_view query = d.substr(q + 1);
      while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const size_t eq = item.find('=');
        if (item.substr(0, eq) == kSecretKey) {
          out.secret_key = eq == item.npos ? "" : std::string(item.substr(eq + 1));
        } else if (!item.empty()) {
          kept += (kept.empty() ? "" : "&") + std::string(item);
        }
        if (amp == query.npos) break;
        query.remove_prefix(amp + 1);
      }
      if (!kept.empty()) out.conninfo += "?" + kept;
    }
  } else {
    // key = value pairs; a value is a word or single-quoted with backslash escapes.
    size_t i = 0;
    // Key=value form. "host=h vela_secret='a b' dbname=x" gives conninfo "host=h dbname=x" and
    // secret_key "a b".
    while (i < d.size()) {
      while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
      if (i >= d.size()) break;
      const size_t start = i;
      while (i < d.size() && d[i] != '=' && !std::isspace(static_cast<unsigned char>(d[i]))) ++i;
      const std::string_view key = d.substr(start, i - start);
      while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
      // A key must be followed by '=', possibly after spaces; "host h" is refused.
      if (i >= d.size() || d[i] != '=') {
        throw InvalidInput("the database connection description cannot be read");
      }
      ++i;
      while (i < d.size() && std::isspace(static_cast<unsigned char>(d[i]))) ++i;
      std::string value;
      if (i < d.size() && d[i] == '\'') {
        ++i;
        bool closed = false;
        while (i < d.size()) {
          // Inside quotes a backslash takes the next character literally, so 'it\'s' gives "it's".
          // A backslash as the very last character is kept as is.
          if (d[i] == '\\' && i + 1 < d.size()) {
            value += d[i + 1];
            i += 2;
          } else if (d[i] == '\'') {
            ++i;
            closed = true;
            break;
          } else {
            value += d[i++];
          }
        }
        // A quoted value that never closes makes the whole description unreadable.
        if (!closed) throw InvalidInput("the database connection description cannot be read");
      } else {
        while (i < d.size() && !std::isspace(static_cast<unsigned char>(d[i]))) value += d[i++];
      }
      if (key == kSecretKey) {
        out.secret_key = value;
      } else {
        // The pair is copied from the original text, quotes and escapes included, so libpq parses
        // it exactly as written. Only the vela_secret value is used unescaped.
        out.conninfo += (out.conninfo.empty() ? "" : " ") + std::string(d.substr(start, i - start));
      }
    }
  }
  // libpq must be loadable here; LibPq raises host::Error otherwise. Its own parser then checks
  // the text that is left.
  const auto& pq = LibPq();
  char* err = nullptr;
  PQconninfoOption* options = pq.PQconninfoParse(out.conninfo.c_str(), &err);
  if (!options) {
    // libpq's reason may quote the text it could not read: it is not repeated.
    if (err) pq.PQfreemem(err);
    throw InvalidInput(
        "the database connection description cannot be read as a PostgreSQL URL "
        "or connection string");
  }
  bool has_password = false;
  // The option array lists every keyword libpq knows and ends with a null keyword. val is null or
  // empty when the description did not set it.
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) has_password = true;
  }
  pq.PQconninfoFree(options);
  // Any non-empty password, in either form, is refused, so a password can only come from the
  // secret store or a password file.
  if (has_password) {
    throw InvalidInput(
        "the database connection description holds a password; name a secret of the suite with "
        "vela_secret=NAME or use a password file instead");
  }
  return out;
}

// Example: "a=?2 AND b=?" sees ?2 (n becomes 2), then a plain ? that takes 3. The dense numbering
// gives slot[2]=1 and slot[3]=2, so the text becomes "a=$1 AND b=$2", with count 3 and slots
// [0,0,1,2]. Parameter 1 occurs nowhere, and binding it is ignored. count and slots may be null.
std::string NumberParameters(std::string_view sql, int* count, std::vector<int>* slots) {
  // The text with a mark (NUL, never in SQL text) where each parameter goes, and its number.
  std::string out;
  out.reserve(sql.size() + 8);
  std::vector<int> numbers;
  int n = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    // Question marks inside literals, quoted identifiers and comments are not parameters. An
    // unclosed literal or comment is copied to the end of the text.
    if (c == '\'' || c == '"') {
      // A literal or quoted identifier; a doubled quote stays inside it.
      const size_t start = i++;
      while (i < sql.size()) {
        if (sql[i] == c) {
          // '' inside a literal (or "" inside an identifier) is an escaped quote and does not end
          // it.
          if (i + 1 < sql.size() && sql[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      out.append(sql.substr(start, i - start));
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // A line comment runs to the newline, which is left for the main loop to copy.
      const size_t end = sql.find('\n', i);
      const size_t stop = end == sql.npos ? sql.size() : end;
      out.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      const size_t stop = end == sql.npos ? sql.size() : end + 2;
      out.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '?') {
      // "?NNN" keeps its number; a plain "?" takes the next after the largest so far.
      size_t j = i + 1;
      while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      // "?0" gives number 0, which still marks slot[0] and so produces "$0".
      const int number =
          j > i + 1 ? std::atoi(std::string(sql.substr(i + 1, j - i - 1)).c_str()) : n + 1;
      n = std::max(n, number);
      numbers.push_back(number);
      // The NUL stands in until all numbers are known, because a later ?NNN can raise n and change
      // the dense numbering.
      out += '\0';
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  // The server numbers the parameters that occur 1, 2, ... in order of their own numbers: it
  // cannot give a type to one that occurs nowhere, where SQLite lets it be.
  std::vector<int> slot(n + 1, 0);
  // slot[k] becomes k's position among the numbers that occur, counting from 1; a number that
  // never occurs keeps 0.
  for (int number : numbers) slot[number] = 1;
  for (int k = 1, dense = 0; k <= n; ++k)
    if (slot[k]) slot[k] = ++dense;
  std::string text;
  text.reserve(out.size() + numbers.size() * 2);
  size_t next = 0;
  for (char c : out) {
    if (c == '\0') {
      text += '$';
      text += std::to_string(slot[numbers[next++]]);
    } else {
      text += c;
    }
  }
  // count is the highest number seen, which is how many parameters the caller may bind, not how
  // many the server takes.
  if (count) *count = n;
  if (slots) *slots = std::move(slot);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Connection

PgConnection::PgConnection(const std::string& conninfo, const std::string& password) {
  // The array form with expand_dbname=1 lets the "dbname" entry carry the whole description, URL
  // or key=value.
  const auto& pq = LibPq();
  // Later entries win over what the description says; the description wins over the defaults
  // before it. The password is handed over here only, never inside the description.
  std::vector<const char*> keys = {"connect_timeout", "fallback_application_name", "dbname",
                                   "client_encoding"};
  // These give a 10 second connect timeout, an application name used only when the description
  // sets none, and UTF-8 text on the wire.
  std::vector<const char*> values = {"10", "vela", conninfo.c_str(), "UTF8"};
  if (!password.empty()) {
    keys.push_back("password");
    values.push_back(password.c_str());
  }
  // PQconnectdbParams reads both arrays up to their null entries.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  conn_ = pq.PQconnectdbParams(keys.data(), values.data(), 1);
  // A null connection is reported as out of memory. A failed one is finished here before throwing,
  // so the half-built object leaks nothing: its destructor does not run when the constructor
  // throws.
  if (!conn_ || pq.PQstatus(conn_) != CONNECTION_OK) {
    std::string msg = conn_ ? TrimmedMessage(pq.PQerrorMessage(conn_)) : "out of memory";
    if (conn_) pq.PQfinish(conn_);
    conn_ = nullptr;
    throw sqlite::DatabaseError("cannot connect to the suite database: " + msg);
  }
  // Notices are ignored for this session.
  pq.PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  try {
    // ISO dates and hex bytea output are what the value conversions expect; DecodeBytea reads only
    // the hex form.
    Exec("SET datestyle = 'ISO, YMD'; SET bytea_output = 'hex'");
  } catch (const Error& e) {
    pq.PQfinish(conn_);
    conn_ = nullptr;
    throw sqlite::DatabaseError(std::string("cannot set up the suite database's session: ") +
                                e.what());
  }
}

// conn_ is null only if the constructor threw, and then this destructor does not run.
PgConnection::~PgConnection() {
  if (conn_) LibPq().PQfinish(conn_);
}

// Every use of the session passes through here. After a transaction was lost, each call throws
// until Exec sees a plain ROLLBACK.
PGconn* PgConnection::Conn() {
  const auto& pq = LibPq();
  if (lost_in_transaction_) {
    throw WriteError(
        "the connection to the suite database was lost during a transaction; the transaction "
        "was rolled back by the server");
  }
  // A broken session is reset once. If the reset fails, the call throws, and the next call tries
  // again.
  if (pq.PQstatus(conn_) == CONNECTION_BAD) {
    pq.PQreset(conn_);
    if (pq.PQstatus(conn_) != CONNECTION_OK) {
      throw WriteError("the suite database cannot be reached: " +
                       TrimmedMessage(pq.PQerrorMessage(conn_)));
    }
    // A new session: the server forgot the prepared statements and the session's settings.
    ++generation_;
    // The generation change makes each PgStatement re-prepare in Ready, and lastval would now
    // fail, so inserted_ is cleared.
    prepared_.clear();
    inserted_ = false;
    was_in_transaction_ = false;
    Exec("SET datestyle = 'ISO, YMD'; SET bytea_output = 'hex'");
  }
  return conn_;
}

bool PgConnection::InTransaction() const {
  // A transaction that is open, failed or running a command counts; idle and unknown do not.
  const PGTransactionStatusType s = LibPq().PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Used by CloseCursor so that closing never calls Conn, which could reset or throw.
bool PgConnection::Healthy() const {
  return !lost_in_transaction_ && LibPq().PQstatus(conn_) == CONNECTION_OK;
}

int PgConnection::BackendPid() const {
  return LibPq().PQbackendPID(conn_);
}

// Runs after each successful command. changes_ is set only for INSERT, UPDATE, DELETE and MERGE;
// any other command leaves the previous count in place.
void PgConnection::Completed(PGresult* res) {
  const auto& pq = LibPq();
  const char* status = pq.PQcmdStatus(res);
  if (status && (!std::strncmp(status, "INSERT", 6) || !std::strncmp(status, "UPDATE", 6) ||
                 !std::strncmp(status, "DELETE", 6) || !std::strncmp(status, "MERGE", 5))) {
    changes_ = std::atoi(pq.PQcmdTuples(res));
    // An INSERT that added rows allows LastInsertId to ask for lastval.
    if (!std::strncmp(status, "INSERT", 6) && changes_ > 0) inserted_ = true;
  }
  // Remembered so that Fail can tell, after a dropped connection, whether a transaction was lost
  // with it.
  was_in_transaction_ = InTransaction();
}

// Always throws. Callers rely on this: the code after a Fail call runs only on success.
void PgConnection::Fail(PGresult* res, std::string_view what, std::string_view sql, bool reads) {
  const auto& pq = LibPq();
  std::string msg(what);
  msg += ": ";
  const char* server = res ? pq.PQresultErrorMessage(res) : nullptr;
  // The result's own message is preferred; without one, the connection's message is used. The SQL
  // is appended in brackets, e.g. "exec: ERROR: ... [SELECT 1]".
  msg += TrimmedMessage(server && *server ? server : pq.PQerrorMessage(conn_));
  if (!sql.empty()) {
    msg += " [";
    msg += sql;
    msg += "]";
  }
  // The SQLSTATE is read before PQclear frees the result it lives in.
  const bool busy = res && IsBusyState(pq.PQresultErrorField(res, PG_DIAG_SQLSTATE));
  if (res) pq.PQclear(res);
  // On a live connection the transaction state is refreshed, so a failed statement inside a
  // transaction still counts as in one.
  if (pq.PQstatus(conn_) == CONNECTION_BAD) {
    // What the transaction wrote is gone with the session; nothing after it may run as if the
    // transaction were still open.
    if (was_in_transaction_) lost_in_transaction_ = true;
  } else {
    was_in_transaction_ = InTransaction();
  }
  // Busy wins over the read/write distinction, so a deadlock in a read still raises BusyError.
  if (busy) throw BusyError(msg);
  if (reads) throw ReadError(msg);
  throw WriteError(msg);
}

// PQexec also runs several statements separated by semicolons, as the session setup does.
void PgConnection::Exec(std::string_view sql) {
  const auto& pq = LibPq();
  // Only a bare ROLLBACK, in any case and with surrounding whitespace, is answered locally.
  // "ROLLBACK;" does not match, goes through Conn, and throws.
  if (lost_in_transaction_ && UpperWord(sql) == "ROLLBACK" &&
      platform::Trim(sql).size() == std::string_view("ROLLBACK").size()) {
    // The server rolled the transaction back when the connection broke.
    lost_in_transaction_ = false;
    was_in_transaction_ = false;
    return;
  }
  const std::string text(sql);
  PGresult* res = pq.PQexec(Conn(), text.c_str());
  const ExecStatusType st = res ? pq.PQresultStatus(res) : PGRES_FATAL_ERROR;
  // An empty query counts as success.
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
    Fail(res, "exec", text, false);
  }
  // Completed reads the command status before the result is freed.
  Completed(res);
  pq.PQclear(res);
}

int64_t PgConnection::LastInsertId() {
  // Only a session that inserted has a sequence value to ask for (asking otherwise is an error
  // that would end the open transaction).
  if (!inserted_) return 0;
  const auto& pq = LibPq();
  // lastval reports the session's last sequence value, which need not come from the most recent
  // INSERT.
  PGresult* res = pq.PQexec(Conn(), "SELECT lastval()");
  if (!res || pq.PQresultStatus(res) != PGRES_TUPLES_OK) Fail(res, "last insert id", "", true);
  // A row holding no number gives 0 from strtoll.
  const int64_t id = pq.PQntuples(res) ? std::strtoll(pq.PQgetvalue(res, 0, 0), nullptr, 10) : 0;
  pq.PQclear(res);
  return id;
}

// The cache is keyed by the rewritten SQL text, so different texts that number the same way share
// one prepared statement.
const std::string& PgConnection::PreparedName(const std::string& sql, int params) {
  auto it = prepared_.find(sql);
  if (it != prepared_.end()) return it->second;
  const auto& pq = LibPq();
  // At 2000 entries, all statements are released on the server and the generation rises.
  // Statements holding old names then re-prepare in Ready.
  if (prepared_.size() >= kMostPrepared) {
    Exec("DEALLOCATE ALL");
    prepared_.clear();
    ++generation_;
  }
  // Names combine generation and count, e.g. "vela_s0_17", so a name is not reused for different
  // text within a session.
  std::string name =
      "vela_s" + std::to_string(generation_) + "_" + std::to_string(prepared_.size());
  PGresult* res = pq.PQprepare(Conn(), name.c_str(), sql.c_str(), 0, nullptr);
  if (!res || pq.PQresultStatus(res) != PGRES_COMMAND_OK) Fail(res, "prepare", sql, Reads(sql));
  pq.PQclear(res);
  (void)params;
  // The stored name lives in the map. The returned reference stays valid until the map is cleared,
  // which is why PgStatement copies it.
  return prepared_.emplace(sql, std::move(name)).first->second;
}

// ---------------------------------------------------------------------------------------------
// Statement

PgStatement::PgStatement(PgConnection& conn, std::string_view sql)
    : conn_(conn), original_(sql), reads_(Reads(sql)) {
  // params_ is the highest parameter number and limits what Slot accepts. server_params_ is the
  // number of distinct numbers that occur: "?2 ?" gives 3 and 2.
  sql_ = NumberParameters(sql, &params_, &slots_);
  server_params_ = 0;
  for (int s : slots_) server_params_ = std::max(server_params_, s);
  name_ = conn_.PreparedName(sql_, params_);
  generation_ = conn_.Generation();
  // All parameters start out as NULL in text form until bound.
  values_.resize(server_params_);
  null_.assign(server_params_, 1);
  formats_.assign(server_params_, 0);
}

PgStatement::~PgStatement() {
  // conn_ is a reference, so the connection must outlive each of its statements.
  CloseCursor();
  if (result_) LibPq().PQclear(result_);
}

// Converts a 1-based parameter number to an index into the bound arrays. The error class for a bad
// number follows whether the statement reads.
int PgStatement::Slot(int index) {
  if (index < 1 || index > params_) {
    const std::string msg =
        "bind: parameter " + std::to_string(index) + " out of range [" + original_ + "]";
    if (reads_) throw ReadError(msg);
    throw WriteError(msg);
  }
  // Binding after a run resets the statement, so the next Step runs with the new values. Values
  // bound earlier are kept.
  if (executed_) Reset();
  return slots_[index] - 1;  // -1: a number that occurs nowhere in the text
}

// Integers go as decimal text, and the server converts them to the parameter's type.
void PgStatement::Bind(int index, int64_t v) {
  const int i = Slot(index);
  if (i < 0) return;
  values_[i] = std::to_string(v);
  null_[i] = 0;
  formats_[i] = 0;
}

void PgStatement::Bind(int index, double v) {
  const int i = Slot(index);
  if (i < 0) return;
  char buf[32];
  // to_chars gives the shortest text that reads back to the same double, e.g. 0.1 becomes "0.1".
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  values_[i].assign(buf, r.ptr);
  null_[i] = 0;
  formats_[i] = 0;
}

void PgStatement::Bind(int index, std::string_view v) {
  const int i = Slot(index);
  if (i < 0) return;
  values_[i].assign(v);
  null_[i] = 0;
  formats_[i] = 0;
}

void PgStatement::BindNull(int index) {
  const int i = Slot(index);
  if (i < 0) return;
  values_[i].clear();
  null_[i] = 1;
  formats_[i] = 0;
}

void PgStatement::BindBlob(int index, std::string_view bytes) {
  const int i = Slot(index);
  if (i < 0) return;
  values_[i].assign(bytes);
  null_[i] = 0;
  // Only blobs use the binary format, where libpq needs the lengths passed by Execute.
  formats_[i] = 1;  // raw bytes: bytea's binary form
}

// Conn may start a new session, or PreparedName may have released all statements; either raises
// the generation, and the statement is then prepared again.
PGconn* PgStatement::Ready() {
  PGconn* c = conn_.Conn();  // may open a new session, which forgets the prepared statements
  if (conn_.Generation() != generation_) {
    name_ = conn_.PreparedName(sql_, params_);
    generation_ = conn_.Generation();
  }
  return c;
}

void PgStatement::Execute() {
  const auto& pq = LibPq();
  PGconn* conn = Ready();
  std::vector<const char*> vals(server_params_);
  std::vector<int> lens(server_params_);
  // A NULL parameter is passed as a null pointer whatever its stored text.
  for (int i = 0; i < server_params_; ++i) {
    vals[i] = null_[i] ? nullptr : values_[i].c_str();
    lens[i] = static_cast<int>(values_[i].size());
  }
  // Set before the call, so a failing execution also counts as run until the next Reset.
  executed_ = true;
  // A streamed statement is not run from its prepared name: its parameters go to a DECLARE built
  // from the rewritten text.
  if (streamed_) {
    // WITH HOLD: the cursor outlives a transaction that the reader's caller commits meanwhile.
    std::string cursor = conn_.NextCursorName();
    // NO SCROLL allows only forward fetches, which is all FetchBatch does.
    const std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + sql_;
    PGresult* res = pq.PQexecParams(conn, declare.c_str(), server_params_, nullptr, vals.data(),
                                    lens.data(), formats_.data(), 0);
    if (!res || pq.PQresultStatus(res) != PGRES_COMMAND_OK) {
      conn_.Fail(res, "step", original_, reads_);
    }
    pq.PQclear(res);
    cursor_ = std::move(cursor);
    batch_ = 0;
    // batch_ is reset, so the first fetch asks for kFirstBatch rows.
    FetchBatch();
    return;
  }
  PGresult* res = pq.PQexecPrepared(conn, name_.c_str(), server_params_, vals.data(), lens.data(),
                                    formats_.data(), 0);
  const ExecStatusType st = res ? pq.PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
    conn_.Fail(res, "step", original_, reads_);
  }
  conn_.Completed(res);
  // The whole result is held at once, so done_ is true from the start.
  SetResult(res);
  done_ = true;
}

void PgStatement::FetchBatch() {
  const auto& pq = LibPq();
  // The sizes run 64, 128, ... up to 4096.
  batch_ = batch_ ? std::min(batch_ * 2, kLargestBatch) : kFirstBatch;
  const std::string fetch = "FETCH FORWARD " + std::to_string(batch_) + " FROM " + cursor_;
  PGresult* res = pq.PQexec(conn_.Conn(), fetch.c_str());
  if (!res || pq.PQresultStatus(res) != PGRES_TUPLES_OK) {
    conn_.Fail(res, "step", original_, reads_);
  }
  SetResult(res);
  // A short batch means the cursor is exhausted. For a 100-row result, 64 rows arrive first, then
  // 36 of 128, and the statement is done.
  done_ = rows_ < batch_;
}

void PgStatement::CloseCursor() noexcept {
  if (cursor_.empty()) return;
  const auto& pq = LibPq();
  // A cursor on a broken connection is gone with it; a failing close (in a transaction that
  // failed) changes nothing.
  if (conn_.Healthy()) {
    // The result of CLOSE is ignored; CloseCursor must not throw.
    const std::string close = "CLOSE " + cursor_;
    PGresult* res = pq.PQexec(conn_.Conn(), close.c_str());
    if (res) pq.PQclear(res);
  }
  // Cleared in any case, so the cursor is never closed twice.
  cursor_.clear();
}

void PgStatement::SetResult(PGresult* res) {
  const auto& pq = LibPq();
  if (result_) pq.PQclear(result_);
  result_ = res;
  rows_ = pq.PQntuples(res);
  // -1 means no current row until the first Step moves onto row 0.
  row_ = -1;
  const int n = pq.PQnfields(res);
  kinds_.resize(n);
  scratch_.resize(n);
  for (int c = 0; c < n; ++c) {
    // Columns are classified by the type number of the result's column.
    switch (pq.PQftype(res, c)) {
      case kBoolOid:
        kinds_[c] = Kind::kBool;
        break;
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid:
        kinds_[c] = Kind::kInteger;
        break;
      case kFloat4Oid:
      case kFloat8Oid:
        kinds_[c] = Kind::kReal;
        break;
      case kNumericOid:
        kinds_[c] = Kind::kNumeric;
        break;
      case kByteaOid:
        kinds_[c] = Kind::kBytes;
        break;
      // Any other type, dates and arrays included, is passed on as the server's text.
      default:
        kinds_[c] = Kind::kText;
    }
  }
}

// After the first execution each call advances one row. A non-streamed result returns false once
// row_ passes the last row, and the next Step reruns the statement.
bool PgStatement::Step() {
  // As SQLite does, a statement stepped past its end runs again.
  if (executed_ && done_ && row_ >= rows_ && cursor_.empty()) Reset();
  // Execute runs with the values bound so far.
  if (!executed_) Execute();
  // Row index moves from -1 to 0 on the first call.
  if (row_ < rows_) ++row_;
  if (row_ < rows_) return true;
  // A streamed statement whose batch is used up fetches the next one while done_ is false. An
  // empty batch closes the cursor.
  if (!cursor_.empty()) {
    if (!done_) {
      FetchBatch();
      // Row 0 of the new batch becomes current directly, since the previous batch's position is
      // gone.
      row_ = 0;
      if (rows_ > 0) return true;
    }
    CloseCursor();
    done_ = true;
  }
  return false;
}

// Steps through all rows, discarding them, then resets so the statement can run again and any
// cursor is closed.
void PgStatement::Run() {
  while (Step()) {
  }
  Reset();
}

// Bound values and the prepared name are kept; only the execution state goes.
void PgStatement::Reset() {
  CloseCursor();
  if (result_) LibPq().PQclear(result_);
  result_ = nullptr;
  rows_ = 0;
  row_ = -1;
  executed_ = false;
  done_ = false;
}

// Before execution, the server describes the prepared statement, so columns are known without
// running it.
int PgStatement::ColumnCount() {
  const auto& pq = LibPq();
  if (result_) return pq.PQnfields(result_);
  PGconn* conn = Ready();
  PGresult* res = pq.PQdescribePrepared(conn, name_.c_str());
  if (!res || pq.PQresultStatus(res) != PGRES_COMMAND_OK) {
    conn_.Fail(res, "describe", original_, reads_);
  }
  const int n = pq.PQnfields(res);
  pq.PQclear(res);
  return n;
}

// Like ColumnCount, names come from the current result or, without one, from the server's
// description.
std::string PgStatement::ColumnName(int col) {
  const auto& pq = LibPq();
  if (result_) {
    const char* n = pq.PQfname(result_, col);
    return n ? n : "";
  }
  PGconn* conn = Ready();
  PGresult* res = pq.PQdescribePrepared(conn, name_.c_str());
  if (!res || pq.PQresultStatus(res) != PGRES_COMMAND_OK) {
    conn_.Fail(res, "describe", original_, reads_);
  }
  const char* n = pq.PQfname(res, col);
  std::string out = n ? n : "";
  pq.PQclear(res);
  return out;
}

// Unknown columns read as text.
PgStatement::Kind PgStatement::ColumnKind(int col) const {
  return col >= 0 && col < static_cast<int>(kinds_.size()) ? kinds_[col] : Kind::kText;
}

// Without a current row, or for a column out of range, the view is empty. Otherwise it points into
// result_ and is valid until the next result or Reset.
std::string_view PgStatement::Raw(int col) const {
  if (!result_ || row_ < 0 || row_ >= rows_ || col < 0 || col >= static_cast<int>(kinds_.size()))
    return {};
  const auto& pq = LibPq();
  // PQgetlength gives the length of the text, which may contain NUL bytes.
  return {pq.PQgetvalue(result_, row_, col),
          static_cast<size_t>(pq.PQgetlength(result_, row_, col))};
}

// Outside a current row, every column reads as NULL, so the typed accessors give 0, 0.0 or "".
bool PgStatement::IsNull(int col) const {
  if (!result_ || row_ < 0 || row_ >= rows_ || col < 0 || col >= static_cast<int>(kinds_.size()))
    return true;
  return LibPq().PQgetisnull(result_, row_, col) != 0;
}

// true reads as 1. Bytes are decoded and then read as text. Numeric "7.9" gives 7, and text
// "12abc" gives 12.
int64_t PgStatement::Int(int col) const {
  if (IsNull(col)) return 0;
  const std::string_view raw = Raw(col);
  switch (ColumnKind(col)) {
    case Kind::kBool:
      return raw == "t" ? 1 : 0;
    case Kind::kBytes:
      return IntOfText(DecodeBytea(raw));
    default:
      return IntOfText(raw);
  }
}

// Bools and bytes convert as in Int; everything else goes through strtod.
double PgStatement::Real(int col) const {
  if (IsNull(col)) return 0.0;
  const std::string_view raw = Raw(col);
  switch (ColumnKind(col)) {
    case Kind::kBool:
      return raw == "t" ? 1.0 : 0.0;
    case Kind::kBytes:
      return RealOfText(DecodeBytea(raw));
    default:
      return RealOfText(raw);
  }
}

// A real is formatted again in SQLite's form: float8 3 reads as "3.0". A whole numeric prints as
// an integer: "7.00" gives "7" and "2.50" gives "2.5".
std::string PgStatement::Text(int col) const {
  if (IsNull(col)) return {};
  const std::string_view raw = Raw(col);
  switch (ColumnKind(col)) {
    case Kind::kBool:
      return raw == "t" ? "1" : "0";
    case Kind::kReal:
      return RealText(RealOfText(raw));
    case Kind::kNumeric:
      if (auto whole = WholeNumber(raw)) return std::to_string(*whole);
      return RealText(RealOfText(raw));
    case Kind::kBytes:
      return DecodeBytea(raw);
    default:
      return std::string(raw);
  }
}

// Text and integer columns are returned without copying. Others are formatted into scratch_[col],
// which the next View of the same column or a new result overwrites.
std::string_view PgStatement::View(int col) const {
  const Kind k = ColumnKind(col);
  if (k == Kind::kText || k == Kind::kInteger) return IsNull(col) ? std::string_view() : Raw(col);
  std::string& s = scratch_[col];
  s = Text(col);
  return s;
}

// A bytea column gives its bytes; any other column gives its text.
std::string PgStatement::Blob(int col) const {
  if (IsNull(col)) return {};
  if (ColumnKind(col) == Kind::kBytes) return DecodeBytea(Raw(col));
  return Text(col);
}

// Bools come back as the integers 0 and 1. A whole numeric comes back as an int64, other numerics
// as a double, and bytea as text holding its bytes.
sqlite::Value PgStatement::Get(int col) const {
  if (IsNull(col)) return std::monostate{};
  switch (ColumnKind(col)) {
    case Kind::kInteger:
    case Kind::kBool:
      return Int(col);
    case Kind::kReal:
      return Real(col);
    case Kind::kNumeric:
      if (auto whole = WholeNumber(Raw(col))) return *whole;
      return Real(col);
    default:
      return Text(col);
  }
}

}  // namespace vela::host::postgres
