// The record of runs on the SQLite suite database (host/RunHistory.h): a run's number is drawn at
// random when it begins (so that it needs no database), its row of the table "runs" is written
// the way the logs are (LogWriter.h: a locked suite delays it, loses nothing), and the logs of the
// same suite stamp their entries with the current number.
#pragma once

#include "host/RunHistory.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/LogWriter.h"
#include "host/sqlite/Services.h"

namespace vela::host::sqlite {

class SqliteRunHistory : public RunHistory {
 public:
  // db: read from; writer: the logs' writer; current: shared with the suite's logs, which stamp
  // their entries with it.
  SqliteRunHistory(Database& db, LogWriter& writer, CurrentRunNumber& current)
      : db_(db), writer_(writer), current_(current) {}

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
  LogWriter& writer_;
  sqlite::CurrentRunNumber& current_;
};

}  // namespace vela::host::sqlite
