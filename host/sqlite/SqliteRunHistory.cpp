/*
 * Keeps the record of runs: BeginRun draws a run number, passes the run's row to the log writer
 * and then publishes the number in the shared slot the suite's logs stamp entries with, and EndRun
 * sets that slot back to 0. The reading methods query the database directly: Runs groups menu_log
 * lines by run and fills in each run's first kind and user, its texts and whether its process
 * lives, while Errors and Messages page through one run's entries by seq. Each reader passes the
 * host's Error through and wraps any other std::exception in a ReadError.
 */
#include "host/sqlite/SqliteRunHistory.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>

#include "host/Error.h"

namespace vela::host::sqlite {

namespace {

// Whether a process of this machine is still there (also when it belongs to another user).
bool ProcessAlive(int pid) {
  // Zero and negative pids would make kill address process groups instead of one process; a run
  // without a runs row reads process 0 and counts as not alive here.
  if (pid <= 0) return false;
  // Signal 0 only checks: success, or EPERM for a process owned by another user, means alive;
  // ESRCH and other errors mean gone.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int64_t SqliteRunHistory::BeginRun() {
  // A number no other run of the suite has: 62 random bits (a clash is as likely as none).
  uint64_t bits = 0;
  // When getrandom cannot deliver all eight bytes, the clock ticks mixed with the pid shifted into
  // the high bits are used instead.
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(::getpid()) << 40);
  }
  // Dropping two bits leaves a non-negative int64 and setting the low bit makes it odd, so it is
  // never 0, the value EndRun stores for no run: bits 0 gives 1, all ones gives 2^62 - 1.
  const int64_t run = static_cast<int64_t>(bits >> 2) | 1;
  // The runs row carries the number, the start time and the pid; the number becomes current only
  // after the row is handed to the writer.
  writer_.Write({LogRow::kRunBegin, {run, NowText(), static_cast<int64_t>(::getpid())}});
  current_.store(run);
  return run;
}

void SqliteRunHistory::EndRun() noexcept {
  current_.store(0);
}

void SqliteRunHistory::NoteRunLog(int64_t run, const RunLogBlock& block) noexcept {
  // Swallowing every exception keeps the noexcept promise to the caller.
  try {
    writer_.Write({LogRow::kRunLog, {block.path.string(), block.from, block.to, run}});
  } catch (...) {
    // The block stays unknown; the run's log entries are all there.
  }
}

std::vector<RunOverview> SqliteRunHistory::Runs(const RunFilter& filter) {
  try {
    // One group per run, the runs in the order they began (their first menu line), the newest
    // first, at most limit of them.
    std::string sql =
        "SELECT m.run, MIN(m.seq), MIN(m.logged_at), MAX(m.logged_at), COALESCE(r.process, 0) "
        "FROM menu_log m LEFT JOIN runs r ON r.seq = m.run WHERE m.run IS NOT NULL";
    // The kind filter narrows the grouped lines, so a run appears only if it has lines of that
    // kind, and its first seq is its first matching line.
    if (filter.kind) sql += " AND m.kind = ?2";
    sql += " GROUP BY m.run, r.process";
    if (filter.before_run != 0) {
      // Paging: keeps only runs that began before before_run's first menu line, so passing the
      // oldest run of one page fetches the next page.
      sql += " HAVING MIN(m.seq) < (SELECT MIN(seq) FROM menu_log WHERE run = ?1)";
    }
    sql += " ORDER BY MIN(m.seq) DESC LIMIT ?3";
    Statement st = db_.Prepare(sql);
    if (filter.before_run != 0) st.Bind(1, filter.before_run);
    if (filter.kind) st.Bind(2, *filter.kind);
    // The placeholders are numbered, so ?1 and ?2 may stay unbound when their clauses are left
    // out.
    st.Bind(3, static_cast<int64_t>(filter.limit));
    std::vector<RunOverview> out;
    std::vector<int64_t> first_seq;
    while (st.Step()) {
      RunOverview r;
      r.run = st.Int(0);
      // The first seq is kept apart, parallel to out by index, to look up that line's kind and
      // user below.
      first_seq.push_back(st.Int(1));
      r.started_at = st.Text(2);
      r.last_at = st.Text(3);
      r.process = static_cast<int>(st.Int(4));
      out.push_back(std::move(r));
    }
    // Both statements are prepared once and reused for every run, with Reset after each use so
    // they can be bound and stepped again.
    Statement first = db_.Prepare("SELECT kind, \"user\" FROM menu_log WHERE seq = ?");
    Statement lines = db_.Prepare("SELECT text FROM menu_log WHERE run = ? ORDER BY seq");
    for (size_t i = 0; i < out.size(); ++i) {
      first.Bind(1, first_seq[i]);
      if (first.Step()) {
        out[i].kind = static_cast<int>(first.Int(0));
        out[i].user = first.Text(1);
      }
      first.Reset();
      lines.Bind(1, out[i].run);
      while (lines.Step()) out[i].texts.push_back(lines.Text(0));
      lines.Reset();
      // Checked at read time, so the answer describes the machine now, not when the run was
      // logged.
      out[i].process_alive = ProcessAlive(out[i].process);
    }
    return out;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw ReadError(std::string("cannot read the runs: ") + e.what());
  }
}

std::vector<ErrorLogEntry> SqliteRunHistory::Errors(int64_t run, int64_t after_seq, size_t limit) {
  try {
    Statement st = db_.Prepare(
        "SELECT seq, logged_at, level, operation, exception_class, message FROM error_log "
        "WHERE run = ? AND seq > ? ORDER BY seq LIMIT ?");
    // Entries after after_seq, oldest first: a caller passes the last seq it received to fetch the
    // next limit entries.
    st.Bind(1, run).Bind(2, after_seq).Bind(3, static_cast<int64_t>(limit));
    std::vector<ErrorLogEntry> out;
    while (st.Step()) {
      out.push_back(
          {st.Int(0), st.Text(1), static_cast<int>(st.Int(2)), st.Text(3), st.Text(4), st.Text(5)});
    }
    return out;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw ReadError(std::string("cannot read the run's errors: ") + e.what());
  }
}

std::vector<MessageLogEntry> SqliteRunHistory::Messages(int64_t run, int64_t after_seq,
                                                        size_t limit) {
  try {
    Statement st = db_.Prepare(
        "SELECT seq, logged_at, \"group\", number, operation, text, level FROM message_log "
        "WHERE run = ? AND seq > ? ORDER BY seq LIMIT ?");
    st.Bind(1, run).Bind(2, after_seq).Bind(3, static_cast<int64_t>(limit));
    std::vector<MessageLogEntry> out;
    while (st.Step()) {
      out.push_back({st.Int(0), st.Text(1), st.Text(2), static_cast<int>(st.Int(3)), st.Text(4),
                     st.Text(5), st.Text(6)});
    }
    return out;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw ReadError(std::string("cannot read the run's messages: ") + e.what());
  }
}

std::optional<RunLogBlock> SqliteRunHistory::RunLog(int64_t run) {
  try {
    Statement st = db_.Prepare(
        "SELECT run_log_path, run_log_from, run_log_to FROM runs "
        "WHERE seq = ? AND run_log_path IS NOT NULL");
    st.Bind(1, run);
    // No row for the run, or a row whose run_log_path is NULL, both give nullopt.
    if (!st.Step()) return std::nullopt;
    return RunLogBlock{st.Text(0), st.Int(1), st.Int(2)};
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw ReadError(std::string("cannot read the run's log block: ") + e.what());
  }
}

}  // namespace vela::host::sqlite
