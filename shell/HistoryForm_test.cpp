/*
 * Tests the history rows built from run overviews, and the TfrmVerlauf dialog, against a temporary
 * suite. The row test feeds RowOfRun with menu texts and a process liveness flag and checks the
 * status, counts, start and duration. The form tests start real unattended runs of the shell's
 * test generators through TRunControl. They then drive the dialog with the fixture's d and app
 * helpers to check filtering, paging of runs and paging of log entries.
 */
#include "shell/HistoryForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/Captions.h"
#include "shell/BatchRun.h"
#include "shell/testing/FormsFixture.h"

namespace vela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// "generator | configuration | status | files/records/warnings/errors" per row.
Lines Shown(const std::vector<HistoryRow>& rows) {
  // Joins the columns the tests compare, with the four counts as "files/records/warnings/errors",
  // so each row can be checked as one string.
  Lines out;
  for (const HistoryRow& r : rows) {
    out.push_back(r.generator + " | " + r.configuration + " | " + r.status + " | " + r.files + "/" +
                  r.records + "/" + r.warnings + "/" + r.errors);
  }
  return out;
}

TEST(RunHistoryRowTest, StatusAndCountsComeFromTheRunsMenuLines) {
  vela::testing::TempSuite suite;
  struct Case {
    const char* what;
    Lines texts;
    bool alive;
    const char* status;
    const char* counts;
    const char* duration;
  };
  // Each case pairs a run's menu lines with the expected status, counts and duration; counts "///"
  // means all four are empty.
  const Case cases[] = {
      {"complete",
       {"Start der Verarbeitung (Batchbetrieb: True)", "Ende der Verarbeitung (Batchbetrieb: True)",
        "Ergebnis: fertig mit Warnungen (Dauer 1:05, Dateien 2, Sätze 140, Warnungen 1, Fehler 0)"},
       false,
       "fertig mit Warnungen",
       "2/140/1/0",
       "1:05"},
      {"cancelled, its result line lost",
       {"Start der Verarbeitung (Batchbetrieb: False)",
        "Abbruch der Verarbeitung (Batchbetrieb: False)"},
       false,
       "abgebrochen",
       "///",
       "0:07"},
      {"killed",
       {"Start der Verarbeitung (Batchbetrieb: True)"},
       false,
       "fehlgeschlagen",
       "///",
       ""},
      {"still going", {"Start der Verarbeitung (Batchbetrieb: True)"}, true, "läuft", "///", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // started_at and last_at lie seven seconds apart. The cancelled run has no result line, so its
    // duration is that span, 0:07. The killed and still-running cases have empty durations. With
    // only a start line, process_alive alone decides between "fehlgeschlagen" and "läuft".
    host::RunOverview run{.run = 7,
                          .kind = 0,
                          .user = "",
                          .started_at = "2025-03-01T10:00:00",
                          .last_at = "2025-03-01T10:00:07",
                          .texts = c.texts,
                          .process = 1,
                          .process_alive = c.alive};
    const HistoryRow row = RowOfRun(run, suite.host().Kinds());
    EXPECT_EQ(row.generator, "MDE Daude");
    EXPECT_EQ(row.configuration, "(Standard)");
    // The ISO start is shown as day.month.year followed by the time.
    EXPECT_EQ(row.started, "01.03.2025 10:00:00");
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.files + "/" + row.records + "/" + row.warnings + "/" + row.errors, c.counts);
    EXPECT_EQ(row.duration, c.duration);
  }
}

class HistoryFormTest : public vela::testing::FormsFixture {
 protected:
  // One run of the shell's test generator of the kind, unattended.
  void Run(int kind, const Lines& config, bool cancel = false) {
    const framework::TVODOveeratorClass& cls = vela::testing::ShellTestClass(kind);
    // The configuration is saved under the generator's scheduler name with an empty configuration
    // name, so the run uses it as its standard configuration.
    h.Configs().Save(GeneratorAt(cls.KindInfo().scheduler_name), "", config);
    TRunControl rc(framework::TProgrammModus::pmExport, 2);
    // A stop requested before the start makes the run end cancelled. The request is cleared
    // afterwards so later runs in the same test are unaffected.
    if (cancel) host::ProgramContext::RequestStop();
    rc.VODOveStart(cls, true, "", 0, 0, "");
    host::ProgramContext::ClearStopRequest();
  }
  void Select(TfrmVerlauf& f, const char* control, int index) {
    // Processing pending events lets the control's handler run before the test inspects the form.
    d.Select(f, control, index);
    app.ProcessPending();
  }
};

TEST_F(HistoryFormTest, ShowsTheRunsFilteredWithTheirEntriesAndRunLog) {
  Run(0, {"DATEIEN=1", "ANZAHL=2", "WARNUNG=Speicher knapp", "PROTOKOLL=J"});
  Run(34, {"FEHLER=J"});
  Run(5, {"ANZAHL=100", "WARTEN=1"}, true);
  // An error logged outside any run must not show up among any run's entries.
  h.Errors().Add(host::LogLevel::Error, "Ausserhalb", "", "no run's error");

  TfrmVerlauf f(false);
  f.Show();
  EXPECT_THAT(platform::testing::UncaptionedControls(f), IsEmpty());
  EXPECT_THAT(f.cmbGenerator.Items(),
              ElementsAre("Alle", "Frequenzmessung (FREQMESS)", "MDE Daude (MDEDAUDE)",
                          "Onlineshop-Export (WEBSHOP)"));
  // Rows come newest first: the cancelled run, started last, leads.
  EXPECT_THAT(Shown(f.Rows()),
              ElementsAre("Onlineshop-Export | (Standard) | abgebrochen | 0/1/0/0",
                          "Frequenzmessung | (Standard) | fehlgeschlagen | 0/0/0/1",
                          "MDE Daude | (Standard) | fertig mit Warnungen | 1/2/1/0"));
  EXPECT_EQ(f.grdLaeufe.Cell(0, 0), "Generator");
  // Column 4 is Status, and row 2 is the second run.
  EXPECT_EQ(f.grdLaeufe.Cell(4, 2), "fehlgeschlagen");
  EXPECT_FALSE(f.btnAeltere.Enabled());

  // Index 4 is the failed status, after "Alle", done, done with warnings and cancelled.
  Select(f, "cmbStatus", 4);  // fehlgeschlagen
  EXPECT_THAT(Shown(f.Rows()),
              ElementsAre("Frequenzmessung | (Standard) | fehlgeschlagen | 0/0/0/1"));
  // Index 2 is "MDE Daude (MDEDAUDE)". Combined with the failed status nothing matches, so the
  // label takes the grid's place.
  Select(f, "cmbGenerator", 2);  // MDE Daude: none of it failed
  EXPECT_THAT(f.Rows(), IsEmpty());
  EXPECT_TRUE(f.lblKeineLaeufe.Visible());
  Select(f, "cmbStatus", 0);
  ASSERT_THAT(Shown(f.Rows()),
              ElementsAre("MDE Daude | (Standard) | fertig mit Warnungen | 1/2/1/0"));

  // The run's own entries and its block of the run log.
  Select(f, "grdLaeufe", 1);
  EXPECT_TRUE(f.pcDetails.Visible());
  // The header plus the single warning of the MDE Daude run; its message grid holds only the
  // header.
  ASSERT_EQ(f.grdFehler.RowCount(), 2);
  EXPECT_EQ(f.grdFehler.Cell(1, 1), "Warnung");
  EXPECT_EQ(f.grdFehler.Cell(2, 1), "TTestGen.Verarbeiten");
  EXPECT_EQ(f.grdFehler.Cell(3, 1), "Speicher knapp");
  EXPECT_EQ(f.grdMeldungen.RowCount(), 1);
  EXPECT_THAT(f.memProtokoll.Text(), HasSubstr("Testgenerator"));
  EXPECT_THAT(f.memProtokoll.Text(), HasSubstr("Schreibe "));
  EXPECT_THAT(f.memProtokoll.Text(), ::testing::EndsWith("testgen-1.txt\n"));
}

TEST_F(HistoryFormTest, PagesThroughManyRunsAndTheirEntries) {
  // 23 runs with a page size of 20 give one full page and an older page of 3.
  for (int i = 0; i < 23; ++i) Run(0, {"ANZAHL=1"});
  TfrmVerlauf f(false);
  f.Show();
  ASSERT_EQ(f.Rows().size(), TfrmVerlauf::kPageSize);
  const int64_t newest = f.Rows().front().run;
  EXPECT_TRUE(f.btnAeltere.Enabled());
  EXPECT_FALSE(f.btnNeuere.Enabled());
  d.Click(f, "btnAeltere");
  app.ProcessPending();
  ASSERT_EQ(f.Rows().size(), 3u);
  EXPECT_FALSE(f.btnAeltere.Enabled());
  d.Click(f, "btnNeuere");
  app.ProcessPending();
  ASSERT_EQ(f.Rows().size(), TfrmVerlauf::kPageSize);
  // Going back shows the same newest page as before.
  EXPECT_EQ(f.Rows().front().run, newest);

  // A run with more entries than a page: the rest on request.
  const int64_t run = h.History().BeginRun();
  h.Menu().Append(0, "", 0, 0, "Start der Verarbeitung (Batchbetrieb: True)");
  // kEntriesPage + 5 errors make the first load show 100 rows plus the header and offer more. The
  // second load adds the last 5, ending with "104", and offers no more.
  for (size_t i = 0; i < TfrmVerlauf::kEntriesPage + 5; ++i) {
    h.Errors().Add(host::LogLevel::Error, "Viele", "", std::to_string(i));
  }
  h.History().EndRun();
  d.Click(f, "btnAktualisieren");
  app.ProcessPending();
  // Refreshing restarts at the newest page, where the new run comes first.
  ASSERT_EQ(f.Rows().front().run, run);
  Select(f, "grdLaeufe", 1);
  EXPECT_EQ(f.grdFehler.RowCount(), static_cast<int>(TfrmVerlauf::kEntriesPage) + 1);
  EXPECT_TRUE(f.btnWeitere.Visible());
  d.Click(f, "btnWeitere");
  app.ProcessPending();
  EXPECT_EQ(f.grdFehler.RowCount(), static_cast<int>(TfrmVerlauf::kEntriesPage) + 6);
  EXPECT_EQ(f.grdFehler.Cell(3, f.grdFehler.RowCount() - 1), "104");
  EXPECT_FALSE(f.btnWeitere.Visible());
}

}  // namespace
}  // namespace vela::shell
