#include "host/Logs.h"

#include <gtest/gtest.h>

#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/Services.h"
#include "host/testing/TempSuite.h"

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
