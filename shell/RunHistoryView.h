// The run history as the user reads it: one row per run from the menu log (generator,
// configuration, start, duration, status, counts), read page by page through the host's run
// history, filtered by generator and status. A run without an end line whose process is gone
// was killed: it is shown as failed.
//
//   RunHistoryView view(host::Current());
//   HistoryPage page = view.Page({.status = "fehlgeschlagen"}, 0, 20);
//   for (const HistoryRow& r : page.rows) ...
//   if (page.older) view.Page(filter, page.next_before, 20);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace vela::shell {

// "läuft": no end line yet, and the run's process is still there.
inline constexpr const char* kRunStatusRunning = "läuft";

struct HistoryRow {
  int64_t run = 0;
  int kind = 0;
  std::string generator;                         // the kind's display caption
  std::string configuration;                     // "(Standard)" for the default
  std::string started;                           // "dd.mm.yyyy hh:mm:ss"
  std::string duration;                          // "m:ss" (or "h:mm:ss")
  std::string status;                            // RunStatusText, or kRunStatusRunning
  std::string files, records, warnings, errors;  // "" when the run did not end
};

struct HistoryFilter {
  std::optional<int> kind;  // only this generator kind
  std::string status;       // only this status ("" all)
};

struct HistoryPage {
  std::vector<HistoryRow> rows;  // newest first
  bool older = false;            // there may be older runs of the filter
  int64_t next_before = 0;       // where the next (older) page starts
};

// One row of a run as the menu log tells it; names from the suite's kind table.
HistoryRow RowOfRun(const host::RunOverview& run, host::KindTables& kinds);

class RunHistoryView {
 public:
  explicit RunHistoryView(host::Host& suite) : suite_(suite) {}

  // Up to size rows of the filter, older than the run before_run (0: from the newest). Reads the
  // history in pages of its own, never all of it.
  HistoryPage Page(const HistoryFilter& filter, int64_t before_run, size_t size);

  // A run's run-log block as text, at most max_bytes of it (with a note when cut); "" when the
  // run noted none.
  std::string RunLogText(int64_t run, size_t max_bytes = 64 * 1024);

 private:
  host::Host& suite_;
};

}  // namespace vela::shell
