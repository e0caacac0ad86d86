// The suite's services on the SQLite suite database. Each class is one family of host services;
// SuiteHost (Suite.h) owns one of each over a shared connection, except that the logs write
// through a log writer with a connection of its own (LogWriter.h).
#pragma once

#include <atomic>
#include <mutex>

#include "host/ConfigStore.h"
#include "host/ExporterManifest.h"
#include "host/KindTables.h"
#include "host/Logs.h"
#include "host/ProgramContext.h"
#include "host/SystemParams.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/LogWriter.h"

namespace vela::host::sqlite {

// Current local time as "YYYY-MM-DDTHH:MM:SS".
std::string NowText();

// The number of the run that the log entries of this program belong to (0: none). The logs of
// one suite share it with its run history.
using CurrentRunNumber = std::atomic<int64_t>;

// Reads the program context row; defaults when the suite has none.
ProgramContextData LoadProgramContext(Database& db);

class SqliteConfigStore : public ConfigStore {
 public:
  explicit SqliteConfigStore(Database& db) : db_(db) {}
  bool Exists(const StoreAddress& at, std::string_view name) override;
  std::optional<std::vector<std::string>> Load(const StoreAddress& at,
                                               std::string_view name) override;
  void Save(const StoreAddress& at, std::string_view name, const std::vector<std::string>& lines,
            std::string_view owner) override;
  bool Delete(const StoreAddress& at, std::string_view name) override;
  std::vector<std::string> List(const StoreAddress& at) override;
  std::vector<StoreAddress> Addresses(std::string_view context) override;

 private:
  Database& db_;
};

class SqliteKindTables : public KindTables {
 public:
  explicit SqliteKindTables(Database& db) : db_(db) {}
  std::optional<KindInfo> Get(uint8_t kind) override;
  std::vector<KindInfo> All() override;

 private:
  Database& db_;
};

// The logs read through db and write through the log writer (LogWriter.h), whose connection is
// its own.
class SqliteErrorLog : public ErrorLog {
 public:
  SqliteErrorLog(Database& db, LogWriter& writer, const CurrentRunNumber* run = nullptr)
      : db_(db), writer_(writer), run_(run) {}
  std::vector<ErrorLogEntry> Entries(size_t last_n) override;
  int64_t LastSeq() override;
  int64_t CountSince(int64_t after_seq, LogLevel min_level) override;

 protected:
  void Write(LogLevel level, std::string_view operation, std::string_view exception_class,
             std::string_view message) noexcept override;

 private:
  Database& db_;
  LogWriter& writer_;
  const CurrentRunNumber* run_;
};

class SqliteMenuLog : public MenuLog {
 public:
  SqliteMenuLog(Database& db, LogWriter& writer, const CurrentRunNumber* run = nullptr)
      : db_(db), writer_(writer), run_(run) {}
  void Append(int kind, std::string_view user, int value_1, int value_2,
              std::string_view text) noexcept override;
  std::vector<MenuLogEntry> Entries(size_t last_n) override;

 private:
  Database& db_;
  LogWriter& writer_;
  const CurrentRunNumber* run_;
};

class SqliteMessages : public Messages {
 public:
  SqliteMessages(Database& db, LogWriter& writer, const ProgramContext& context,
                 const CurrentRunNumber* run = nullptr)
      : db_(db), writer_(writer), context_(context), run_(run) {}
  std::string Text(std::string_view group, int number) override;
  std::vector<MessageLogEntry> Entries(size_t last_n) override;
  void SetDisplay(Display display) override;

 protected:
  void DoShow(std::string_view group, int number, std::string_view text, std::string_view operation,
              std::string_view level) noexcept override;
  void DoLog(std::string_view group, int number, std::string_view text, std::string_view operation,
             std::string_view level) noexcept override;

 private:
  std::string Caption(std::string_view group, int number);
  Database& db_;
  LogWriter& writer_;
  const ProgramContext& context_;
  const CurrentRunNumber* run_;
  std::mutex display_mutex_;
  Display display_;
};

class SqliteManifest : public ExporterManifestServices {
 public:
  SqliteManifest(Database& db, MenuLog& menu) : db_(db), menu_(menu) {}
  void MenuLogAppend(int kind, std::string_view user, int value_1, int value_2,
                     std::string_view text) noexcept override;
  void BookmarkExportError(int kind, std::string_view section, int number, std::string_view text,
                           bool flag) override;
  void CommitExportErrors(int kind) override;
  void DeleteOldExportErrors(int kind, bool enabled) override;
  std::vector<ExportErrorBookmark> ExportErrors(int kind) override;
  std::string ExportKindName(int value) override;
  std::string ExportTypeName(int value) override;
  std::vector<std::string> ExistingFeatures() override;
  std::vector<std::string> ExistingGoodsGroups() override;

 private:
  std::string CodeListEntry(std::string_view list, int value);
  Database& db_;
  MenuLog& menu_;
};

class SqliteSystemParams : public SystemParams {
 public:
  explicit SqliteSystemParams(Database& db) : db_(db) {}
  bool GetBool(std::string_view key) override;
  int64_t GetInt(std::string_view key) override;
  std::string GetText(std::string_view key) override;
  std::optional<SystemParam> Get(std::string_view key) override;
  void Set(std::string_view key, std::string_view type, std::string_view value) override;
  std::vector<SystemParam> All() override;

 private:
  Database& db_;
};

}  // namespace vela::host::sqlite
