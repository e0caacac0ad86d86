/*
 * Checks the run record kept beside the logs. Menu, error and message entries written between
 * BeginRun and EndRun carry that run's number, and entries outside any run carry none. Runs lists
 * only runs that wrote a menu line, filtered by kind and paged with before_run and limit, while
 * the per-run error and message pages advance by seq. A run's block in a shared log file is stored
 * with the run and read back by byte range.
 */
#include "host/RunHistory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/RunLog.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

using ::testing::ElementsAre;

// Flattens each overview to "kind:user:texts", with the menu texts joined by "|", so one string
// shows a whole run; the first run below gives "0:MEIER:Start|Ende".
std::vector<std::string> Texts(const std::vector<RunOverview>& runs) {
  std::vector<std::string> out;
  for (const RunOverview& r : runs) {
    std::string joined;
    for (const std::string& t : r.texts) joined += (joined.empty() ? "" : "|") + t;
    out.push_back(std::to_string(r.kind) + ":" + r.user + ":" + joined);
  }
  return out;
}

TEST(RunHistory, EntriesWrittenDuringARunCarryItsNumber) {
  testing::TempSuite suite;
  Host& h = suite.host();
  RunHistory& history = h.History();
  h.Menu().Append(0, "", 0, 0, "vor jedem Lauf");
  h.Errors().Add(LogLevel::Error, "Vorher", "", "kein Lauf");

  const int64_t first = history.BeginRun();
  EXPECT_EQ(history.CurrentRun(), first);
  h.Menu().Append(0, "MEIER", 0, 0, "Start");
  h.Errors().Add(LogLevel::Warning, "T.A", "", "w1");
  h.Msgs().Log("STANDARD", 991, "m1", "T.B", "error");
  h.Menu().Append(0, "MEIER", 0, 0, "Ende");
  history.EndRun();
  EXPECT_EQ(history.CurrentRun(), 0);
  h.Errors().Add(LogLevel::Error, "Danach", "", "kein Lauf");

  const int64_t second = history.BeginRun();
  h.Menu().Append(5, "", 0, 0, "Start");  // killed: no end line
  for (int i = 0; i < 5; ++i) h.Errors().Add(LogLevel::Error, "T.C", "", "e" + std::to_string(i));
  history.EndRun();
  const int64_t third = history.BeginRun();  // no menu line at all: not listed
  history.EndRun();
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);

  // The later run is listed first. The third run is absent because it wrote no menu line, and its
  // neighbour shows kind 5, taken from its start line.
  EXPECT_THAT(Texts(history.Runs({})), ElementsAre("5::Start", "0:MEIER:Start|Ende"));
  EXPECT_THAT(Texts(history.Runs({.kind = 0})), ElementsAre("0:MEIER:Start|Ende"));
  // A before_run of 0 sets no bound, so limit 1 yields the first listed run; passing second as the
  // bound yields the run listed after it.
  EXPECT_THAT(Texts(history.Runs({.kind = std::nullopt, .before_run = 0, .limit = 1})),
              ElementsAre("5::Start"));
  EXPECT_THAT(Texts(history.Runs({.kind = std::nullopt, .before_run = second, .limit = 1})),
              ElementsAre("0:MEIER:Start|Ende"));
  const std::vector<RunOverview> runs = history.Runs({});
  EXPECT_EQ(runs[0].process, static_cast<int>(::getpid()));
  EXPECT_TRUE(runs[0].process_alive);
  EXPECT_EQ(runs[0].started_at.size(), 19u);

  // The run's own entries, paged.
  std::vector<ErrorLogEntry> errors = history.Errors(first, 0, 10);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "w1");
  std::vector<MessageLogEntry> messages = history.Messages(first, 0, 10);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "m1");
  // Errors(run, after seq, limit): e0 to e4 with limit 2 give e0 and e1, and passing e1's seq
  // returns the remaining three.
  std::vector<ErrorLogEntry> page = history.Errors(second, 0, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[1].message, "e1");
  page = history.Errors(second, page[1].seq, 10);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].message, "e2");
  EXPECT_TRUE(history.Messages(second, 0, 10).empty());
}

TEST(RunHistory, ARunsLogBlockIsNotedWithIt) {
  testing::TempSuite suite;
  Host& h = suite.host();
  const std::filesystem::path path = h.FileSys().Folder("LOG") / "mde.log";
  {
    RunLogFile earlier(path);
    earlier.Header("Vorher");
  }
  const int64_t run = h.History().BeginRun();
  RunLogFile log(path);
  log.Header("MDE Klauser");
  log.Line("Kopiere Datei");
  h.History().NoteRunLog(run, {log.Path(), log.StartOffset(), log.Offset()});
  h.History().EndRun();
  std::optional<RunLogBlock> block = h.History().RunLog(run);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->path, path);
  std::ifstream in(path, std::ios::binary);
  in.seekg(block->from);
  std::string text(static_cast<size_t>(block->to - block->from), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_EQ(text.find("Vorher"), std::string::npos);
  EXPECT_NE(text.find("MDE Klauser"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Kopiere Datei\n"));
  EXPECT_FALSE(h.History().RunLog(run + 1));
}

}  // namespace
}  // namespace vela::host
