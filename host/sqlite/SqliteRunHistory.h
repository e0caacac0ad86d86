// The record of runs on the SQLite suite database (host/RunHistory.h): the table "runs" numbers
// them, and the logs of the same suite stamp their entries with the current one.
#pragma once

#include "host/RunHistory.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/Services.h"

namespace vela::host::sqlite {

class SqliteRunHistory : public RunHistory {
 public:
  // current: shared with the suite's logs, which stamp their entries with it.
  SqliteRunHistory(Database& db, CurrentRunNumber& current) : db_(db), current_(current) {}

  int64_t BeginRun() override;
  void EndRun() noexcept override;
  int64_t CurrentRun() const override { return current_.load(); }
  void NoteRunLog(int64_t run, const RunLogBlock& block) noexcept override;

  std::vector<RunOverview> Runs(const RunFilter& filter) override;
  std::vector<ErrorLogEntry> Errors(int64_t run, int64_t after_seq, size_t limit) override;
  std::vector<MessageLogEntry> Messages(int64_t run, int64_t after_seq, size_t limit) override;
  std::optional<RunLogBlock> RunLog(int64_t run) override;

 private:
  Database& db_;
  sqlite::CurrentRunNumber& current_;
};

}  // namespace vela::host::sqlite
