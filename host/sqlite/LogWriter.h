// How the suite's logs (error, menu and message log) reach the suite database.
//
// Every entry is written in a short write transaction of its own (BEGIN IMMEDIATE ... COMMIT).
// While the program's connection is idle (no transaction, no statement under way) and the entry
// comes from the thread that uses it, the entry goes through that connection. Otherwise it goes
// through a connection of the logs' own, opened on first need: the run's connection holds read
// transactions for as long as an export streams its tables, and an entry written on it would
// have to turn such a read into a write, which SQLite refuses at once, whatever the busy timeout,
// as soon as another process has written meanwhile; and an entry must never become part of a
// transaction of the run that may still roll back. A start that writes its entries between
// reads so opens (and parses the schema for) one connection, not two.
//
// When the database stays locked (another process holds a write transaction) or refuses the
// write, the entry is kept: in memory, in order, and in a spool file of this process in the
// suite's home ("spool/log-<pid>-<hex>.jsonl", one JSON line per entry). Later entries wait behind
// it, so the order of the log stays; about once a second a new entry tries the database again,
// and Flush (the end of a run) waits for it. What is still unwritten when the writer goes stays
// in the spool file, and the next program that opens the suite writes it (ReplaySpool). An entry
// that can be kept nowhere (the home folder full as well) goes to standard error and counts as
// an error of the run (host::ErrorState).
//
//   LogWriter log(run_connection, [&] { return Database(path, Database::Mode::kExisting); },
//                 home / "spool");
//   log.Write({LogRow::kError, {NowText(), int64_t{4}, "TX.Y", "", "Fehler"}});
//   if (!log.Flush(std::chrono::seconds(30))) { /* kept in the spool for the next start */ }
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// One log entry: its table and its values in the column order of that table's insert. The
// record of runs (RunHistory.h) goes the same way: a run's beginning (seq, begun_at, process) and,
// at its end, where its lines stand in its run log (path, from, to, seq).
struct LogRow {
  enum Table { kError, kMenu, kMessage, kRunBegin, kRunLog };
  Table table = kError;
  std::vector<Value> values;
};

class LogWriter {
 public:
  // How long a write waits for a locked database before the entry is kept for later, and how
  // often kept entries try again while the run goes on.
  static constexpr std::chrono::milliseconds kFirstWait{2000};
  static constexpr std::chrono::milliseconds kRetryEvery{1000};

  // db: a connection for the logs alone (the writer sets its busy timeout); spool: the folder of
  // the spool files, empty for none.
  LogWriter(Database& db, std::filesystem::path spool);
  // shared: the program's connection, used while it is idle by the thread that makes the writer
  // (its busy timeout is set back afterwards); open_own: opens the logs' own connection for the
  // other times, on first need.
  LogWriter(Database& shared, std::function<Database()> open_own, std::filesystem::path spool);
  // Tries once more; what stays unwritten stays in the spool file, or goes to standard error.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Writes the entry, or keeps it for later. Never raises.
  void Write(LogRow row) noexcept;
  // Writes the kept entries, waiting up to wait for a locked database. True when every entry
  // is in the database now; otherwise the rest stays kept and is reported on standard error
  // (with the spool file that holds it).
  bool Flush(std::chrono::milliseconds wait) noexcept;
  // Entries not yet in the database.
  size_t Unwritten() const;

  // Writes the entries of spool files whose processes have ended into the database and removes
  // those files. Files of running processes, and files the database does not take within wait,
  // stay. Returns how many entries were written. Never raises.
  static size_t ReplaySpool(Database& db, const std::filesystem::path& spool,
                            std::chrono::milliseconds wait) noexcept;

 private:
  struct Kept {
    LogRow row;
    bool spooled = false;  // also in the spool file
  };
  enum class Result { kWritten, kBusy, kFailed };
  // Writes the rows in one transaction, waiting up to wait for a locked database; nothing is
  // written unless all are. kBusy: the database stayed locked.
  static Result Insert(Database& db, const std::vector<const LogRow*>& rows,
                       std::chrono::milliseconds wait) noexcept;
  // Insert through the connection the moment allows (see the top of this file).
  Result InsertNow(const std::vector<const LogRow*>& rows, std::chrono::milliseconds wait);
  void Keep(LogRow row);
  bool FlushLocked(std::chrono::milliseconds wait);
  void EmptySpool();
  void Report();

  Database* shared_;
  std::thread::id owner_;
  std::function<Database()> open_own_;  // empty: shared_ is the logs' own connection
  std::optional<Database> own_;
  std::filesystem::path spool_folder_;
  mutable std::mutex mutex_;
  std::deque<Kept> kept_;
  size_t reported_ = 0;  // how many unwritten entries standard error was told of last
  std::chrono::steady_clock::time_point last_try_{};
  std::filesystem::path spool_path_;
  int spool_fd_ = -1;
  bool spool_failed_ = false;
};

}  // namespace vela::host::sqlite
