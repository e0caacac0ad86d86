// The suite's record of runs. Each run of a generator gets a number when it begins; every entry
// this program writes to the menu, error and message logs while the run lasts carries that number,
// so that the history shows a run's menu lines, errors and messages together even when several
// programs write to one suite at once. A run's own log file block (host/RunLog.h) is noted with
// it. Reading is paged: nothing here reads a whole log.
//
//   int64_t run = history.BeginRun();        // from now on the logs' entries belong to the run
//   ... the run ...
//   history.NoteRunLog(run, {path, from, to});
//   history.EndRun();
//
//   for (const RunOverview& r : history.Runs({.limit = 20})) ...   // newest first
//   history.Errors(run, 0, 100);             // its error-log entries, oldest first
//
// Writing goes the way the logs' entries go: a suite that another process keeps locked delays
// the record, and loses nothing. BeginRun raises only when the run cannot be numbered at all (the
// run then goes on unnumbered); EndRun and NoteRunLog never raise; the readers raise ReadError.
// Runs are listed in the order they began (their first menu line).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/Logs.h"

namespace vela::host {

// A run as the menu log tells it.
struct RunOverview {
  int64_t run = 0;
  int kind = 0;
  std::string user;                // the configuration's name ("" the default)
  std::string started_at;          // "YYYY-MM-DDTHH:MM:SS" of its first menu line
  std::string last_at;             // of its last menu line
  std::vector<std::string> texts;  // its menu lines, oldest first
  int process = 0;                 // the process that ran it
  bool process_alive = false;      // that process is still running (on this machine)
};

struct RunFilter {
  std::optional<int> kind;  // only runs of this generator kind
  int64_t before_run = 0;   // only runs that began before this one (0: from the newest)
  size_t limit = 50;
};

// Where a run's lines stand in its generator's run-log file: bytes [from, to).
struct RunLogBlock {
  std::filesystem::path path;
  int64_t from = 0;
  int64_t to = 0;
};

class RunHistory {
 public:
  virtual ~RunHistory() = default;

  // Numbers a new run of this program and makes it the current one.
  virtual int64_t BeginRun() = 0;
  // No run is current any more.
  virtual void EndRun() noexcept = 0;
  // The current run's number; 0 when none.
  virtual int64_t CurrentRun() const = 0;
  virtual void NoteRunLog(int64_t run, const RunLogBlock& block) noexcept = 0;

  // Runs with at least one menu line, newest first, as the filter says.
  virtual std::vector<RunOverview> Runs(const RunFilter& filter) = 0;
  // A run's entries after after_seq, oldest first, at most limit.
  virtual std::vector<ErrorLogEntry> Errors(int64_t run, int64_t after_seq, size_t limit) = 0;
  virtual std::vector<MessageLogEntry> Messages(int64_t run, int64_t after_seq, size_t limit) = 0;
  // Where the run's lines stand in its run-log file, when it noted them.
  virtual std::optional<RunLogBlock> RunLog(int64_t run) = 0;
};

}  // namespace vela::host
