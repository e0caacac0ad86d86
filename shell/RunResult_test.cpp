/*
 * Tests the run result in four parts. ResultLine text parses back through ParseResultLine, and
 * SizeText groups digits. RunRecorder, installed with a HostScope, gathers the run's warnings,
 * errors and committed files, and derives the status from the worst level. TerminalSummary lays
 * the result out as lines.
 */
#include "shell/RunResult.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "host/SafeFile.h"
#include "host/testing/TempSuite.h"

namespace vela::shell {
namespace {

using ::testing::ElementsAre;

TEST(RunResultTest, ResultLinesReadBackAsWritten) {
  for (RunStatus status : {RunStatus::kDone, RunStatus::kDoneWithWarnings, RunStatus::kCancelled,
                           RunStatus::kFailed}) {
    SCOPED_TRACE(RunStatusText(status));
    RunResult r;
    r.status = status;
    // 3,723,000 ms is 3,723 s, that is one hour, two minutes and three seconds, which the line
    // carries as "1:02:03".
    r.duration = std::chrono::milliseconds(3'723'000);
    r.files = {{"/a/x.mde", 10}, {"/a/y.mde", 20}};
    r.notes = {{host::LogLevel::Warning, "op", "w"},
               {host::LogLevel::Error, "op", "e"},
               {host::LogLevel::Error, "op", "f"}};
    r.records = 1234;
    const std::string line = ResultLine(r);
    const std::optional<ResultLineValues> v = ParseResultLine(line);
    ASSERT_TRUE(v) << line;
    EXPECT_EQ(v->status, status);
    EXPECT_EQ(v->duration, "1:02:03");
    EXPECT_EQ(v->files, 2);
    EXPECT_EQ(v->records, 1234);
    // The three notes count as one warning and two errors.
    EXPECT_EQ(v->warnings, 1);
    EXPECT_EQ(v->errors, 2);
  }
  // Each is expected to parse to nothing: a log line of another kind, a result line without its
  // figures, and one with an unknown status word.
  for (const char* other :
       {"Ende der Verarbeitung (Batchbetrieb: True)", "Ergebnis: fertig",
        "Ergebnis: gut (Dauer 0:01, Dateien 0, Sätze 0, Warnungen 0, Fehler 0)"}) {
    EXPECT_FALSE(ParseResultLine(other)) << other;
  }
  EXPECT_EQ(SizeText(0), "0 Bytes");
  EXPECT_EQ(SizeText(999), "999 Bytes");
  // Thousands are grouped with dots, and the unit stays "Bytes" even at zero.
  EXPECT_EQ(SizeText(1234567), "1.234.567 Bytes");
}

class RunRecorderTest : public ::testing::Test {
 protected:
  vela::testing::TempSuite suite;
  host::Host& h = suite.host();
  std::filesystem::path data = h.FileSys().Folder("MDEData");
};

TEST_F(RunRecorderTest, KeepsTheRunsWarningsErrorsAndCommittedFiles) {
  RunRecorder recorder(h);
  {
    host::HostScope scope(recorder);
    host::Host& run = host::Current();
    run.Errors().Add(host::LogLevel::Trace, "T.Ende", "", "trace");
    run.Errors().Add(host::LogLevel::Info, "T.Info", "", "info");
    run.Errors().Add(host::LogLevel::Warning, "T.Warnung", "", "181 Zeichen als ?");
    run.Msgs().Log("STANDARD", 991, "Datei fehlt", "T.Meldung", "error");
    run.Msgs().Log("STANDARD", 991, "nur zur Info", "T.Meldung", "info");
    // A file written safely (twice: one file of the run), one renamed by hand, one committed and
    // removed again.
    for (int i = 0; i < 2; ++i) {
      host::SafeFile out(run.FileSys(), data / "a.mde");
      out.Write("12345");
      out.Commit();
    }
    // Written and renamed outside SafeFile, b.mde is expected not to count as a file of the run.
    std::ofstream(data / "b.tmp") << "x";
    run.FileSys().Rename(data / "b.tmp", data / "b.mde");
    host::SafeFile gone(run.FileSys(), data / "c.mde");
    // c.mde is committed but deleted before the scope ends, so the result must not list it.
    gone.Commit();
    run.FileSys().Delete(data / "c.mde");
  }
  // What reached the logs is there as well.
  EXPECT_EQ(h.Errors().Entries().size(), 3u);
  // The logs keep trace and info as well, three plus two entries, while the result keeps only the
  // warning and the error as its two notes.
  EXPECT_EQ(h.Msgs().Entries().size(), 2u);

  // The first argument marks a cancelled run and the second is taken as the record count; with
  // false, one error note makes the status failed.
  const RunResult r = recorder.Result(false, 7);
  EXPECT_EQ(r.status, RunStatus::kFailed);
  EXPECT_EQ(r.records, 7);
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].path, data / "a.mde");
  // a.mde, committed twice, is listed once, with the 5 bytes of "12345".
  EXPECT_EQ(r.files[0].size, 5);
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[0].level, host::LogLevel::Warning);
  EXPECT_EQ(r.notes[0].text, "181 Zeichen als ?");
  EXPECT_EQ(r.notes[1].level, host::LogLevel::Error);
  EXPECT_EQ(r.notes[1].operation, "T.Meldung");
  EXPECT_EQ(r.notes[1].text, "Datei fehlt");  // the catalogue's text with the passed text in it
  // Cancelled wins over the error note that would otherwise give failed.
  EXPECT_EQ(recorder.Result(true, 7).status, RunStatus::kCancelled);
}

// The status follows the worst level: none, trace or info gives done, a warning gives done with
// warnings, and any error gives failed, even after a warning.
TEST_F(RunRecorderTest, StatusFollowsTheWorstNote) {
  struct Case {
    std::vector<host::LogLevel> levels;
    RunStatus status;
  };
  const Case cases[] = {
      {{}, RunStatus::kDone},
      {{host::LogLevel::Info, host::LogLevel::Trace}, RunStatus::kDone},
      {{host::LogLevel::Warning}, RunStatus::kDoneWithWarnings},
      {{host::LogLevel::Warning, host::LogLevel::Error}, RunStatus::kFailed},
  };
  for (const Case& c : cases) {
    RunRecorder recorder(h);
    // Notes go straight to the recorder's own error log, with no HostScope.
    for (host::LogLevel level : c.levels) recorder.Errors().Add(level, "T", "", "x");
    EXPECT_EQ(recorder.Result(false, 0).status, c.status);
  }
}

TEST(RunResultTest, TerminalSummaryNamesFilesAndNotes) {
  RunResult r;
  r.status = RunStatus::kDoneWithWarnings;
  // 65,000 ms shows as "1:05". The summary has a header, one indented line per file with its
  // grouped size, and one per note with the operation in brackets.
  r.duration = std::chrono::milliseconds(65'000);
  r.records = 12;
  r.files = {{"/srv/vela/MDEData/artstamm.mde", 12345}};
  r.notes = {{host::LogLevel::Warning, "TDaudeMDE.Verarbeiten_Ende", "Speicher knapp"}};
  EXPECT_EQ(TerminalSummary("MDE Daude", r),
            "Ergebnis MDE Daude: fertig mit Warnungen, Dauer 1:05, Sätze 12\n"
            "  Datei /srv/vela/MDEData/artstamm.mde (12.345 Bytes)\n"
            "  Warnung: Speicher knapp [TDaudeMDE.Verarbeiten_Ende]\n");
}

}  // namespace
}  // namespace vela::shell
