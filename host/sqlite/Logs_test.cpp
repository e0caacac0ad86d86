#include "host/Logs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/Services.h"
#include "host/testing/TempSuite.h"

namespace vela::testing {
inline std::string ReadFileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace vela::testing

namespace vela::host {
namespace {

TEST(Logs, MenuLogKeepsOrderAndErrorLogKeepsFields) {
  testing::TempSuite suite;
  auto& menu = suite.host().Menu();
  for (int i = 0; i < 5; ++i) menu.Append(0, "ANNA", 0, 0, "line " + std::to_string(i));
  auto all = menu.Entries();
  ASSERT_EQ(all.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(all[static_cast<size_t>(i)].text, "line " + std::to_string(i));
  auto last2 = menu.Entries(2);
  ASSERT_EQ(last2.size(), 2u);
  EXPECT_EQ(last2[0].text, "line 3");
  EXPECT_EQ(last2[1].text, "line 4");

  suite.host().Errors().Add(LogLevel::Error, "TVODOveerator.Config_Load", "std::runtime_error",
                            "Could not find given configuration!");
  auto errors = suite.host().Errors().Entries();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].operation, "TVODOveerator.Config_Load");
  EXPECT_EQ(errors[0].exception_class, "std::runtime_error");
  EXPECT_EQ(errors[0].level, 4);
  EXPECT_EQ(errors[0].logged_at.size(), 19u);
}

TEST(Logs, LoggingNeverRaisesWhenTheLogIsGone) {
  auto db = sqlite::Database::InMemory();
  sqlite::Migrate(db);
  db.Exec("DROP TABLE error_log; DROP TABLE menu_log; DROP TABLE message_log;");
  ProgramContext ctx;
  sqlite::LogWriter writer(db, {});
  sqlite::SqliteErrorLog errors(db, writer);
  sqlite::SqliteMenuLog menu(db, writer);
  sqlite::SqliteMessages messages(db, writer, ctx);
  EXPECT_NO_THROW(errors.Add(LogLevel::Error, "X.Y", "", "lost"));
  EXPECT_NO_THROW(menu.Append(1, "", 0, 0, "lost"));
  Messages& shown = messages;
  EXPECT_NO_THROW(shown.Show("VODOVE", 1006));
}

// The logs' writer beside a run's connection on one suite database, with a third connection as
// another process.
class LogWriterTest : public ::testing::Test {
 protected:
  LogWriterTest() {
    sqlite::Database db(path);
    sqlite::Migrate(db);
  }
  // The error log's messages, read on a connection of their own.
  std::vector<std::string> Messages() {
    sqlite::Database reader(path);
    std::vector<std::string> out;
    auto st = reader.Prepare("SELECT message FROM error_log ORDER BY seq");
    while (st.Step()) out.push_back(st.Text(0));
    return out;
  }
  std::vector<std::string> SpoolFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(spool, ec))
      out.push_back(e.path().filename().string());
    return out;
  }

  testing::TempDir dir;
  std::filesystem::path path = dir.path() / "suite.db";
  std::filesystem::path spool = dir.path() / "spool";
};

TEST_F(LogWriterTest, AnEntryNeverTurnsTheRunsReadIntoAWrite) {
  sqlite::Database run(path), other(path);
  sqlite::LogWriter writer(
      run, [&] { return sqlite::Database(path); }, spool);
  sqlite::SqliteErrorLog errors(run, writer);
  errors.Add(LogLevel::Info, "X", "", "vorher");
  // An export streams a table: its connection holds a read transaction.
  auto reading = run.Prepare("SELECT seq FROM error_log");
  ASSERT_TRUE(reading.Step());
  // Another process writes meanwhile; the reader's snapshot is old now.
  other.Exec(
      "INSERT INTO menu_log (logged_at, kind, user, value_1, value_2, text) "
      "VALUES ('2025-01-01T00:00:00', 0, '', 0, 0, 'anderer Prozess')");
  // The run's connection could not write any more, whatever its busy timeout.
  EXPECT_THROW(run.Exec("INSERT INTO error_log (logged_at, level, operation, message) "
                        "VALUES ('2025-01-01T00:00:00', 4, 'X', 'verloren')"),
               BusyError);
  errors.Add(LogLevel::Error, "X", "", "waehrend");
  EXPECT_EQ(writer.Unwritten(), 0u);
  reading.Reset();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"vorher", "waehrend"}));
}

TEST_F(LogWriterTest, TheRunsConnectionCarriesEntriesOnlyWhenIdleAndOnItsOwnThread) {
  sqlite::Database run(path);
  int opened = 0;
  sqlite::LogWriter writer(
      run,
      [&] {
        ++opened;
        return sqlite::Database(path);
      },
      spool);
  sqlite::SqliteErrorLog errors(run, writer);
  errors.Add(LogLevel::Error, "X", "", "leerlauf");
  EXPECT_EQ(opened, 0) << "an idle run's connection needs no second one";
  {
    // A booking that fails: the entry is not part of its transaction (it waits, kept, for the
    // database the booking holds) and stays when the booking rolls back.
    sqlite::Transaction booking(run);
    run.Exec("DELETE FROM error_log");
    const auto begun = std::chrono::steady_clock::now();
    errors.Add(LogLevel::Error, "X", "", "in der Buchung");
    EXPECT_LT(std::chrono::steady_clock::now() - begun, sqlite::LogWriter::kFirstWait / 2)
        << "no wait for this program's own booking";
    EXPECT_EQ(writer.Unwritten(), 1u);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(writer.Flush(std::chrono::milliseconds(1000)));
  std::thread([&] { errors.Add(LogLevel::Error, "X", "", "anderer Faden"); }).join();
  errors.Add(LogLevel::Error, "X", "", "danach");
  EXPECT_EQ(opened, 1) << "the logs' own connection is opened once";
  EXPECT_EQ(writer.Unwritten(), 0u);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"leerlauf", "in der Buchung", "anderer Faden", "danach"}));
  // The run's connection keeps its own busy timeout for its statements: it waits out another
  // process's booking that lasts longer than a log entry would wait.
  sqlite::Database other(path);
  std::thread booking([&] {
    sqlite::Transaction lock(other);
    other.Exec("DELETE FROM menu_log");
    std::this_thread::sleep_for(sqlite::LogWriter::kFirstWait + std::chrono::milliseconds(500));
    lock.Commit();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NO_THROW(run.Exec("DELETE FROM menu_log"));
  booking.join();
}

TEST_F(LogWriterTest, ALockedSuiteKeepsTheEntriesInOrderUntilItIsFree) {
  sqlite::Database own(path), other(path);
  {
    sqlite::LogWriter writer(own, spool);
    sqlite::SqliteErrorLog errors(own, writer);
    {
      sqlite::Transaction lock(other);  // another process's long booking
      for (int i = 0; i < 5; ++i) errors.Add(LogLevel::Error, "X", "", std::to_string(i));
      EXPECT_EQ(writer.Unwritten(), 5u);
      EXPECT_FALSE(writer.Flush(std::chrono::milliseconds(100)));
      // Kept in a spool file of this process as well, one line each.
      ASSERT_EQ(SpoolFiles().size(), 1u);
      const std::string lines = testing::ReadFileText(spool / SpoolFiles()[0]);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);
    }
    errors.Add(LogLevel::Error, "X", "", "5");
    EXPECT_TRUE(writer.Flush(std::chrono::milliseconds(1000)));
    EXPECT_EQ(writer.Unwritten(), 0u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
  }
  EXPECT_TRUE(SpoolFiles().empty()) << "a writer that wrote everything leaves no spool file";
}

TEST_F(LogWriterTest, WhatAProgramCouldNotWriteIsWrittenByTheNextOnce) {
  sqlite::Database own(path), other(path);
  {
    sqlite::Transaction lock(other);
    {
      sqlite::LogWriter writer(own, spool);
      sqlite::SqliteErrorLog errors(own, writer);
      errors.Add(LogLevel::Error, "X", "", "a");
      errors.Add(LogLevel::Error, "X", "", "b\nmit Zeilenende");
      // A second program running meanwhile leaves the spool of the first alone.
      EXPECT_EQ(sqlite::LogWriter::ReplaySpool(own, spool, std::chrono::milliseconds(0)), 0u);
    }  // the program ends while the suite is still locked
    ASSERT_EQ(SpoolFiles().size(), 1u);
    // The next program starts while the lock holds: the file stays for a later one.
    EXPECT_EQ(sqlite::LogWriter::ReplaySpool(own, spool, std::chrono::milliseconds(100)), 0u);
    ASSERT_EQ(SpoolFiles().size(), 1u);
  }
  // A line a kill cut short is left out; the whole ones are written.
  {
    std::ofstream cut(spool / SpoolFiles()[0], std::ios::app);
    cut << R"({"table":"error_log","values":["2025-01-01T00:00:00",4,"X")";
  }
  EXPECT_EQ(sqlite::LogWriter::ReplaySpool(own, spool, std::chrono::milliseconds(100)), 2u);
  EXPECT_TRUE(SpoolFiles().empty());
  EXPECT_EQ(sqlite::LogWriter::ReplaySpool(own, spool, std::chrono::milliseconds(100)), 0u);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"a", "b\nmit Zeilenende"}));
}

TEST(Messages, BatchModeLogsInteractiveModeShows) {
  testing::TempSuite suite;
  auto& msgs = suite.host().Msgs();
  std::vector<ShownMessage> shown;
  msgs.SetDisplay([&](const ShownMessage& m) { shown.push_back(m); });

  suite.host().Context().SetBatchMode(true);
  msgs.Show("VODOVE", 1006, "", "TDaudeMDE.Verarbeiten", "warning");
  EXPECT_TRUE(shown.empty());
  auto logged = msgs.Entries();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].group, "VODOVE");
  EXPECT_EQ(logged[0].number, 1006);
  EXPECT_EQ(logged[0].level, "warning");

  suite.host().Context().SetBatchMode(false);
  msgs.Show("WEBSHPEX", 1008, "Zeitüberschreitung");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Die FTP-Übertragung ist fehlgeschlagen: Zeitüberschreitung");
  EXPECT_EQ(msgs.Entries().size(), 1u);
}

TEST(Messages, CatalogueCoversEveryGroupTheGeneratorsUse) {
  testing::TempSuite suite;
  auto& msgs = suite.host().Msgs();
  struct Range {
    const char* group;
    int first, last;
  };
  for (const Range& r :
       {Range{"VODOVE", 1001, 1016}, Range{"WEBSHPEX", 1000, 1014}, Range{"SEAKEXPO", 1000, 1006},
        Range{"FREQMESS", 1007, 1009}, Range{"STANDARD", 991, 991}, Range{"STANDARD", 994, 994}}) {
    for (int n = r.first; n <= r.last; ++n) {
      SCOPED_TRACE(std::string(r.group) + " " + std::to_string(n));
      EXPECT_EQ(msgs.Text(r.group, n).rfind("Meldung ", 0), std::string::npos);
    }
  }
  EXPECT_EQ(msgs.Text("VODOVE", 4711), "Meldung VODOVE 4711");
  EXPECT_EQ(FormatCatalogueText("%s", "Text"), "Text");
  EXPECT_EQ(FormatCatalogueText("Fehler.", "Detail"), "Fehler.: Detail");
  EXPECT_EQ(FormatCatalogueText("Fehler.", ""), "Fehler.");
}

}  // namespace
}  // namespace vela::host
