#include "host/sqlite/LogWriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "host/Logs.h"
#include "host/postgres/PgEngine.h"

namespace vela::host::sqlite {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr const char* kTableNames[] = {"error_log", "menu_log", "message_log", "runs",
                                       "runs.run_log"};
// The last column of each log is the run the entry belongs to (RunHistory.h).
constexpr const char* kInserts[] = {
    "INSERT INTO error_log (logged_at, level, operation, exception_class, message, run) "
    "VALUES (?,?,?,?,?,?)",
    "INSERT INTO menu_log (logged_at, kind, \"user\", value_1, value_2, text, run) "
    "VALUES (?,?,?,?,?,?,?)",
    "INSERT INTO message_log (logged_at, \"group\", number, operation, text, level, run) "
    "VALUES (?,?,?,?,?,?,?)",
    "INSERT INTO runs (seq, begun_at, process) VALUES (?,?,?) ON CONFLICT DO NOTHING",
    "UPDATE runs SET run_log_path = ?, run_log_from = ?, run_log_to = ? WHERE seq = ?",
};
constexpr size_t kColumns[] = {6, 7, 7, 3, 4};
constexpr int kTables = static_cast<int>(std::size(kTableNames));
static_assert(std::size(kInserts) == kTables && std::size(kColumns) == kTables);

std::string SpoolLine(const LogRow& row) {
  json values = json::array();
  for (const Value& v : row.values) {
    if (std::holds_alternative<int64_t>(v)) {
      values.push_back(std::get<int64_t>(v));
    } else if (std::holds_alternative<double>(v)) {
      values.push_back(std::get<double>(v));
    } else if (std::holds_alternative<std::string>(v)) {
      values.push_back(std::get<std::string>(v));
    } else {
      values.push_back(nullptr);
    }
  }
  json line = {{"table", kTableNames[row.table]}, {"values", std::move(values)}};
  // Text that is no valid UTF-8 keeps its entry; the stray bytes become U+FFFD.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// The entry of one spool line; false for a line that is none (a line a kill cut short).
bool ParseSpoolLine(std::string_view text, LogRow& row) {
  const json line = json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object() || !line.contains("table") ||
      !line.contains("values") || !line["table"].is_string() || !line["values"].is_array())
    return false;
  const std::string table = line["table"].get<std::string>();
  int t = 0;
  while (t < kTables && table != kTableNames[t]) ++t;
  if (t == kTables) return false;
  // A spool file of a program from before the runs has no run column in its logs' entries.
  const size_t columns = line["values"].size();
  const bool older = t <= LogRow::kMessage && columns + 1 == kColumns[t];
  if (columns != kColumns[t] && !older) return false;
  row.table = static_cast<LogRow::Table>(t);
  row.values.clear();
  for (const json& v : line["values"]) {
    if (v.is_number_integer()) {
      row.values.emplace_back(v.get<int64_t>());
    } else if (v.is_number()) {
      row.values.emplace_back(v.get<double>());
    } else if (v.is_string()) {
      row.values.emplace_back(v.get<std::string>());
    } else if (v.is_null()) {
      row.values.emplace_back(std::monostate{});
    } else {
      return false;
    }
  }
  if (row.values.size() + 1 == kColumns[t]) row.values.emplace_back(std::monostate{});
  return true;
}

// Writes all of bytes; 0 or an errno value.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::string RandomHex() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t bits = random();
  std::string out(8, '0');
  for (char& c : out) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return out;
}

// The last resort: the entry on standard error.
void ToStandardError(const LogRow& row) noexcept {
  try {
    std::string text;
    for (const Value& v : row.values) {
      if (!text.empty()) text += " | ";
      if (std::holds_alternative<int64_t>(v)) text += std::to_string(std::get<int64_t>(v));
      if (std::holds_alternative<std::string>(v)) text += std::get<std::string>(v);
    }
    std::cerr << "[log unavailable: " << kTableNames[row.table] << "] " << text << '\n';
  } catch (...) {
  }
}

}  // namespace

LogWriter::LogWriter(Database& db, fs::path spool)
    : shared_(&db), owner_(std::this_thread::get_id()), spool_folder_(std::move(spool)) {}

LogWriter::LogWriter(Database& shared, std::function<Database()> open_own, fs::path spool)
    : shared_(&shared),
      owner_(std::this_thread::get_id()),
      open_own_(std::move(open_own)),
      spool_folder_(std::move(spool)) {}

namespace {

// No transaction open and no statement under way: a write now is a transaction of its own.
bool Idle(Database& db) {
  // On a server a write outside a transaction is one of its own, whatever is being read.
  if (db.IsPostgres()) return !db.Postgres()->InTransaction();
  sqlite3* h = db.Handle();
  if (h == nullptr || sqlite3_get_autocommit(h) == 0) return false;
  for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st != nullptr;
       st = sqlite3_next_stmt(h, st)) {
    if (sqlite3_stmt_busy(st)) return false;
  }
  return true;
}

}  // namespace

LogWriter::Result LogWriter::InsertNow(const std::vector<const LogRow*>& rows,
                                       std::chrono::milliseconds wait) {
  if (!open_own_) return Insert(*shared_, rows, wait);
  const bool own_thread = std::this_thread::get_id() == owner_;
  if (own_thread && Idle(*shared_)) return Insert(*shared_, rows, wait);
  // This program's own booking holds the database: waiting for it here would only stall the
  // booking, so the entry is kept at once and written after it.
  if (own_thread &&
      (shared_->IsPostgres() ? shared_->Postgres()->InTransaction()
                             : sqlite3_txn_state(shared_->Handle(), "main") == SQLITE_TXN_WRITE))
    wait = std::chrono::milliseconds(0);
  if (!own_) {
    try {
      own_.emplace(open_own_());
    } catch (...) {
      return Result::kFailed;
    }
  }
  return Insert(*own_, rows, wait);
}

LogWriter::~LogWriter() {
  std::lock_guard lock(mutex_);
  try {
    if (!kept_.empty()) FlushLocked(std::chrono::milliseconds(0));
  } catch (...) {
  }
  if (!kept_.empty() && kept_.size() != reported_) Report();
  for (const Kept& k : kept_) {
    if (!k.spooled) {
      // Lost: it is neither in the suite nor in the spool.
      ToStandardError(k.row);
      ErrorState::Note();
    }
  }
  if (spool_fd_ >= 0) {
    if (kept_.empty()) ::unlink(spool_path_.c_str());
    ::close(spool_fd_);  // releases the lock: the next start may write what it holds
  }
}

LogWriter::Result LogWriter::Insert(Database& db, const std::vector<const LogRow*>& rows,
                                    std::chrono::milliseconds wait) noexcept {
  // The connection may be the program's: its usual busy timeout comes back afterwards.
  struct Timeout {
    sqlite3* h;
    ~Timeout() {
      if (h) sqlite3_busy_timeout(h, Database::kBusyTimeoutMs);
    }
  } timeout{db.Handle()};
  try {
    if (timeout.h) sqlite3_busy_timeout(timeout.h, static_cast<int>(wait.count()));
    Transaction tx(db);
    // On a server the wait is the transaction's lock timeout (0 there would mean no limit).
    if (db.IsPostgres()) {
      db.Exec("SET LOCAL lock_timeout = " +
              std::to_string(std::max<int64_t>(1, static_cast<int64_t>(wait.count()))));
    }
    Statement statements[kTables];
    for (const LogRow* row : rows) {
      Statement& st = statements[row->table];
      if (!st.Valid()) st = db.Prepare(kInserts[row->table]);
      for (size_t i = 0; i < row->values.size(); ++i)
        st.BindValue(static_cast<int>(i + 1), row->values[i]);
      st.Run();
    }
    tx.Commit();
    return Result::kWritten;
  } catch (const BusyError&) {
    return Result::kBusy;
  } catch (...) {
    return Result::kFailed;
  }
}

void LogWriter::Write(LogRow row) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (kept_.empty()) {
      if (InsertNow({&row}, kFirstWait) == Result::kWritten) return;
      last_try_ = Clock::now();
      Keep(std::move(row));
      return;
    }
    Keep(std::move(row));
    if (Clock::now() - last_try_ >= kRetryEvery) FlushLocked(std::chrono::milliseconds(50));
  } catch (...) {
    ToStandardError(row);
    ErrorState::Note();
  }
}

void LogWriter::Keep(LogRow row) {
  Kept k{std::move(row), false};
  if (!spool_folder_.empty() && !spool_failed_) {
    if (spool_fd_ < 0) {
      std::error_code ec;
      fs::create_directories(spool_folder_, ec);
      ::chmod(spool_folder_.c_str(), 0700);
      spool_path_ =
          spool_folder_ / ("log-" + std::to_string(::getpid()) + "-" + RandomHex() + ".jsonl");
      spool_fd_ =
          ::open(spool_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
      // The lock tells a starting program that this file's entries are not yet left behind.
      if (spool_fd_ >= 0 && ::flock(spool_fd_, LOCK_EX) != 0) {
        ::close(spool_fd_);
        ::unlink(spool_path_.c_str());
        spool_fd_ = -1;
      }
      // A folder that takes no file now takes none later in this run either.
      if (spool_fd_ < 0) spool_failed_ = true;
    }
    if (spool_fd_ >= 0) {
      const off_t end = ::lseek(spool_fd_, 0, SEEK_END);
      if (WriteAll(spool_fd_, SpoolLine(k.row)) == 0) {
        k.spooled = true;
      } else if (end >= 0) {
        // No half line stays to spoil the next one.
        if (::ftruncate(spool_fd_, end) != 0) spool_failed_ = true;
      }
    }
  }
  kept_.push_back(std::move(k));
}

bool LogWriter::FlushLocked(std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  std::vector<const LogRow*> rows;
  rows.reserve(kept_.size());
  for (const Kept& k : kept_) rows.push_back(&k.row);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    last_try_ = Clock::now();
    const Result r = InsertNow(rows, std::max(left, std::chrono::milliseconds(0)));
    if (r == Result::kWritten) break;
    // Only a lock passes with time; a database that refuses the write otherwise (a full disk)
    // keeps the entries for a later attempt.
    if (r == Result::kFailed || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kept_.clear();
  EmptySpool();
  return true;
}

void LogWriter::EmptySpool() {
  // Everything the spool file held is in the database now.
  if (spool_fd_ >= 0 && ::ftruncate(spool_fd_, 0) != 0) {
    // The file keeps entries that are written already; the next start would write them twice.
    ::close(spool_fd_);
    ::unlink(spool_path_.c_str());
    spool_fd_ = -1;
  }
}

bool LogWriter::Flush(std::chrono::milliseconds wait) noexcept {
  try {
    std::lock_guard lock(mutex_);
    if (kept_.empty()) return true;
    if (FlushLocked(wait)) return true;
    Report();
    return false;
  } catch (...) {
    return false;
  }
}

size_t LogWriter::Unwritten() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

void LogWriter::Report() {
  reported_ = kept_.size();
  try {
    size_t spooled = 0;
    for (const Kept& k : kept_) spooled += k.spooled ? 1 : 0;
    std::cerr << kept_.size() << " Protokolleinträge konnten nicht in die Suite geschrieben werden";
    if (spooled > 0) {
      std::cerr << "; " << spooled << " davon stehen in " << spool_path_.string()
                << " und werden beim nächsten Start geschrieben";
    }
    std::cerr << ".\n";
  } catch (...) {
  }
}

size_t LogWriter::ReplaySpool(Database& db, const fs::path& spool,
                              std::chrono::milliseconds wait) noexcept {
  size_t written = 0;
  try {
    std::error_code ec;
    if (!fs::is_directory(spool, ec)) return 0;
    for (fs::directory_iterator it(spool, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!name.starts_with("log-") || !name.ends_with(".jsonl")) continue;
      const int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      struct stat held {
      }, named{};
      // Locked: its process still runs. Gone or replaced since it was listed: another program
      // wrote it meanwhile.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
          ::stat(it->path().c_str(), &named) != 0 || held.st_ino != named.st_ino ||
          held.st_dev != named.st_dev || !S_ISREG(held.st_mode)) {
        ::close(fd);
        continue;
      }
      std::string text;
      char buffer[65536];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
          if (errno == EINTR) continue;
          break;
        }
        text.append(buffer, static_cast<size_t>(n));
      }
      std::deque<LogRow> rows;
      for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        LogRow row;
        if (ParseSpoolLine(std::string_view(text).substr(start, stop - start), row))
          rows.push_back(std::move(row));
        start = stop + 1;
      }
      std::vector<const LogRow*> pointers;
      for (const LogRow& r : rows) pointers.push_back(&r);
      if (rows.empty() || Insert(db, pointers, wait) == Result::kWritten) {
        written += rows.size();
        ::unlink(it->path().c_str());
      }
      ::close(fd);
    }
  } catch (...) {
  }
  return written;
}

}  // namespace vela::host::sqlite
