/*
 * Exercises the runner's main window end to end: each test saves generator and selection settings,
 * builds a TfrmMain, shows it, drives it through chains of Then steps, and checks the button bars,
 * the progress and result dialogs, the menu log lines, the error lines and the files under the
 * MDEData folder. Steps that must act while a modal dialog or a run is active are posted with
 * app.PostTask, so they run inside that dialog's or run's message processing. Bar and
 * ReadAndCloseResult turn bars and dialogs into string lists, so assertions compare plain text.
 */
#include "shell/MainForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "framework/testing/LogView.h"
#include "platform/testing/Captions.h"
#include "shell/Interactive.h"
#include "shell/RunResultForm.h"
#include "shell/testing/FormsFixture.h"
#include "shell/testing/RunLines.h"

namespace vela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::ErrorLines;
using vela::testing::IsResultLine;
using vela::testing::MenuTexts;
using Lines = std::vector<std::string>;

class MainFormTest : public vela::testing::FormsFixture {
 protected:
  // "name:caption" of every entry of the bar.
  static Lines Bar(const platform::TButtonBar& bar) {
    Lines out;
    for (const auto& e : bar.Entries()) out.push_back(e.name + ":" + e.caption);
    return out;
  }
  // What the result dialog on top shows: the status, then "Datei | Größe" and "Art | Meldung"
  // rows; closes it with OK.
  Lines ReadAndCloseResult() {
    Lines shown;
    // The cast yields null when the top form is not a result dialog; the non-fatal failure then
    // returns an empty list, so the caller's ElementsAre check fails as well instead of touching a
    // missing dialog.
    auto* dialog = dynamic_cast<TfrmErgebnis*>(app.TopForm());
    if (!dialog) {
      ADD_FAILURE() << "no result dialog on top";
      return shown;
    }
    shown.push_back(dialog->lblStatus.Caption());
    for (const platform::TStringGrid* grid : {&dialog->grdDateien, &dialog->grdMeldungen}) {
      // A hidden grid adds no rows, so a cancelled run yields only the status line, as in the
      // "Abgebrochen" case below.
      if (!grid->Visible()) continue;
      // Row 0 holds the column headings, so data starts at row 1.
      for (int row = 1; row < grid->RowCount(); ++row) {
        shown.push_back(grid->Cell(0, row) + " | " + grid->Cell(1, row));
      }
    }
    // Closing with OK hands control back to the main window, which later checks expect on top
    // again.
    d.Click(*dialog, "btnOk");
    return shown;
  }
  // Folder the generators write into; tests use it to check written files, full paths and the
  // run-info file.
  std::filesystem::path data = h.FileSys().Folder("MDEData");
};

TEST_F(MainFormTest, ModeCaptionsAndBars) {
  struct Case {
    Lines params;
    const char* caption;
    const char* header;
    bool import;
  };
  // A leading slash and a leading backslash both select the importer, and "import" and "Import"
  // both match; no parameters means the exporter.
  const Case cases[] = {
      {{}, "Daten-Export - ", "Daten - Export", false},
      {{"/import"}, "Daten-Import - ", "Daten - Import", true},
      {{"\\Import"}, "Daten-Import - ", "Daten - Import", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    TfrmMain m(c.params);
    EXPECT_EQ(m.Caption(), c.caption);
    EXPECT_EQ(m.pnlHeader.Caption(), c.header);
    EXPECT_EQ(m.btnsMenuImp.Visible(), c.import);
    EXPECT_EQ(m.btnsMenuExp.Visible(), !c.import);
    // The context's program name follows the mode as well, not just the window's caption.
    EXPECT_EQ(h.Context().ProgramName(), c.import ? "Daten-Import" : "Daten-Export");
    EXPECT_FALSE(m.NoForm());
  }
}

TEST_F(MainFormTest, GeneratorButtonsSitSortedBetweenTheFixedEntries) {
  // Saved in the order WEBSHOP, FREQMESS, MDEDAUDE; the bar instead sorts by caption, and btnMDE0
  // to btnMDE2 are numbered by that sorted position, with "Version …" always first and "Auswahl …"
  // and "Beenden" last.
  h.Configs().Save(SelectionAt(false), "", {"WEBSHOP=1", "FREQMESS=1", "MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  // The list keeps the selection dialog's order; the bar sorts by caption.
  ASSERT_EQ(m.VODOvesListe().size(), 3u);
  EXPECT_EQ(m.VODOvesListe()[0].TypKlasse, &vela::testing::ShellTestClass(34));
  EXPECT_THAT(Bar(m.btnsMenuExp), ElementsAre("btnVODOveInfo:Version …", "btnMDE0:Frequenzmessung",
                                              "btnMDE1:MDE Daude", "btnMDE2:Onlineshop-Export",
                                              "btnVODOveConf:Auswahl …", "btnVODOveEnde:Beenden"));
  // A refresh replaces the generator buttons, it does not add to them.
  m.MenueForm_Refresh();
  m.MenueForm_Refresh();
  // 6 is the three generator buttons plus the three fixed entries, unchanged after two refreshes.
  EXPECT_EQ(m.btnsMenuExp.Count(), 6u);
}

TEST_F(MainFormTest, NewSelectionReachesTheBarAtTheNextIdleMoment) {
  h.Configs().Save(SelectionAt(false), "", {"WEBSHOP=1"});
  TfrmMain m({});
  m.Show();
  Lines before_idle;
  d.Then([&] { d.Click(m, "itmEinstellungen"); })
      .Then([&] {
        TfrmEinstEingabe& sel = m.EinstEingabe();
        // ASSERT only leaves this step, so the following clicks never reach a form other than the
        // selection dialog.
        ASSERT_EQ(app.TopForm(), &sel);
        // Ticking this entry adds "MDE Daude" to the bar expected at the end.
        d.CheckItem(sel, "sclbVODOves", 1, true);
        d.Click(sel, "sbtnOk");
        // Runs after the dialog closed, before the application is idle again.
        app.PostTask([&] { before_idle = Bar(m.btnsMenuExp); });
      })
      .Run();
  EXPECT_THAT(before_idle, ElementsAre("btnVODOveInfo:Version …", "btnMDE0:Onlineshop-Export",
                                       "btnVODOveConf:Auswahl …", "btnVODOveEnde:Beenden"));
  EXPECT_THAT(Bar(m.btnsMenuExp), ElementsAre("btnVODOveInfo:Version …", "btnMDE0:MDE Daude",
                                              "btnMDE1:Onlineshop-Export",
                                              "btnVODOveConf:Auswahl …", "btnVODOveEnde:Beenden"));
}

TEST_F(MainFormTest, CancelledSelectionLeavesTheBar) {
  h.Configs().Save(SelectionAt(false), "", {"WEBSHOP=1"});
  TfrmMain m({});
  m.Show();
  // With one generator the bar is Version (0), the generator (1), then "Auswahl …" (2).
  d.Then([&] { d.Send(m, "btnsMenuExp", "click", 2); })  // "Auswahl …"
      .Then([&] {
        // The selection is changed and then cancelled, so the bar must keep its four entries: one
        // generator plus three fixed ones.
        d.Click(m.EinstEingabe(), "sbtnFuellen");
        d.Click(m.EinstEingabe(), "sbtnAbbrechen");
      })
      .Run();
  EXPECT_EQ(m.btnsMenuExp.Count(), 4u);
}

TEST_F(MainFormTest, RunCancelledFromTheProgressDialog) {
  // These generator settings keep the run busy long enough for the watch below to sample the
  // counter three times and then cancel.
  h.Configs().Save(GeneratorAt("MDEDAUDE"), "", {"ANZAHL=100000", "WARTEN=1"});
  h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  std::vector<std::string> seen;
  bool window_enabled_during_run = true;
  // A std::function captured by reference can re-post itself; each call samples the progress
  // counter and the window's enabled state.
  std::function<void()> watch = [&] {
    // Runs inside the run's message processing until the counter has moved twice.
    seen.push_back(m.ProgressDialog.Value("SetCount"));
    window_enabled_during_run = m.Enabled();
    // Three samples let the check below compare the first and the last to prove the counter moved
    // during the run.
    if (seen.size() < 3) {
      app.PostTask(watch);
    } else {
      EXPECT_EQ(m.ProgressDialog.Caption(), "Verarbeitung Daude-MDE-Stammdaten");
      EXPECT_TRUE(m.ProgressDialog.Showing());
      EXPECT_THAT(m.ProgressDialog.Value("FileName"), HasSubstr("testgen.txt"));
      // The ESC button does nothing while the window is disabled; app.Terminated() staying false
      // afterwards confirms it.
      d.Click(m, "btnESC");  // the window is disabled: no effect
      d.Click(m.ProgressDialog, "btnAbbrechen");
    }
  };
  Lines result;
  d.Then([&] {
     d.Send(m, "btnsMenuExp", "click", 1);
     // Posted after the click, so the first sample is taken once the run's message processing is
     // under way.
     app.PostTask(watch);
   })
      .Then([&] { result = ReadAndCloseResult(); })
      .Run();
  EXPECT_THAT(result, ElementsAre("Abgebrochen"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0], seen[2]);
  // The window was disabled at every sample and is enabled again once the result dialog is closed.
  EXPECT_FALSE(window_enabled_during_run);
  EXPECT_TRUE(m.Enabled());
  EXPECT_FALSE(m.ProgressDialog.Showing());
  EXPECT_FALSE(app.Terminated());
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: False)",
                                        "Abbruch der Verarbeitung (Batchbetrieb: False)",
                                        ::testing::StartsWith("Ergebnis: abgebrochen (")));
  // A cancelled run leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(data / "testgen.txt"));
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

TEST_F(MainFormTest, GeneratorRaisingInVerarbeitenLeavesTheWindowEnabled) {
  // This setting makes the test generator raise in Verarbeiten; the run still ends with "Ende", a
  // failed result with the error row, and an enabled window.
  h.Configs().Save(GeneratorAt("MDEDAUDE"), "", {"FEHLER=J"});
  h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  Lines result;
  d.Then([&] { d.Send(m, "btnsMenuExp", "click", 1); })
      .Then([&] { result = ReadAndCloseResult(); })
      .Run();
  EXPECT_THAT(result, ElementsAre("Fehlgeschlagen", "Fehler | Testfehler in Verarbeiten"));
  EXPECT_TRUE(m.Enabled());
  EXPECT_FALSE(m.ProgressDialog.Showing());
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: False)",
                                        "Ende der Verarbeitung (Batchbetrieb: False)",
                                        IsResultLine("fehlgeschlagen", 0, 0, 0, 1)));
  // The error is logged with the TfrmMain.VODOveStart prefix, once.
  EXPECT_THAT(ErrorLines(h), ElementsAre("TfrmMain.VODOveStart: Testfehler in Verarbeiten"));
  // The interactive run loads and saves the default configuration.
  std::ifstream info(data / "lauf-info.txt");
  std::string first;
  std::getline(info, first);
  EXPECT_EQ(first, "batch=0");
}

TEST_F(MainFormTest, TrayIconHidesAndShowsTheProgressDialogDuringARun) {
  h.Configs().Save(GeneratorAt("MDEDAUDE"), "", {"ANZAHL=100000", "WARTEN=1"});
  h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  std::vector<bool> showing;
  d.Then([&] {
     d.Send(m, "btnsMenuExp", "click", 1);
     // Each icon click toggles the no-form flag; the posted checks record the dialog's visibility
     // after the first and the second toggle.
     d.Click(m, "TBNArea");  // off: the dialog closes
     app.PostTask([&] { showing.push_back(m.ProgressDialog.Showing()); });
     d.Click(m, "TBNArea");  // on again
     app.PostTask([&] {
       showing.push_back(m.ProgressDialog.Showing());
       d.Click(m.ProgressDialog, "btnAbbrechen");
     });
   })
      .Then([&] { ReadAndCloseResult(); })
      .Run();
  EXPECT_THAT(showing, ElementsAre(false, true));
  // Two toggles during the run leave the flag as it was before.
  EXPECT_FALSE(m.NoForm());
  // Outside a run the icon only switches the flag; no empty dialog appears.
  d.Then([&] {
     d.Click(m, "TBNArea");
     d.Click(m, "TBNArea");
   }).Run();
  EXPECT_FALSE(m.ProgressDialog.Showing());
}

TEST_F(MainFormTest, EveryRunEndsWithItsResultInTheWindow) {
  // Two files of three records each: "Satz 0\n" to "Satz 2\n" are 7 bytes each, 21 per file; the
  // counts 2 and 6 in the result line match that, 1 the one warning.
  h.Configs().Save(GeneratorAt("MDEDAUDE"), "",
                   {"DATEIEN=2", "ANZAHL=3", "WARNUNG=Speicher knapp"});
  h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  Lines result;
  std::string caption;
  d.Then([&] { d.Send(m, "btnsMenuExp", "click", 1); })
      .Then([&] {
        caption = app.TopForm()->Caption();
        result = ReadAndCloseResult();
      })
      .Run();
  // The result dialog's caption is "Ergebnis: " followed by the generator's caption.
  EXPECT_EQ(caption, "Ergebnis: MDE Daude");
  // Full paths and sizes ("Satz 0\n" ... "Satz 2\n" is 21 bytes).
  EXPECT_THAT(
      result,
      ElementsAre("Fertig mit Warnungen", (data / "testgen-1.txt").string() + " | 21 Bytes",
                  (data / "testgen-2.txt").string() + " | 21 Bytes", "Warnung | Speicher knapp"));
  EXPECT_EQ(app.TopForm(), &m);
  EXPECT_THAT(MenuTexts(h).back(), IsResultLine("fertig mit Warnungen", 2, 6, 1, 0));
}

TEST_F(MainFormTest, FilesTheRunOffersAndWroteBecomeDownloadLinks) {
  struct Case {
    const char* what;
    Lines config;
    Lines links;  // caption (the file's name), offered path
  } cases[] = {
      {"offered: the files written safely, not the file written beside",
       {"DATEIEN=2", "ANBIETEN=J"},
       {"testgen-1.txt " + (data / "testgen-1.txt").string(),
        "testgen-2.txt " + (data / "testgen-2.txt").string()}},
      {"nothing offered", {"DATEIEN=2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Configs().Save(GeneratorAt("MDEDAUDE"), "", c.config);
    h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
    TfrmMain m({});
    m.Show();
    Lines links;
    bool shown = false;
    d.Then([&] { d.Send(m, "btnsMenuExp", "click", 1); });
    d.Then([&] {
       auto* dialog = dynamic_cast<TfrmErgebnis*>(app.TopForm());
       ASSERT_NE(dialog, nullptr);
       shown = dialog->pnlHerunterladen.Visible();
       for (const auto& link : dialog->lnkDateien) {
         // A link with no registered download shows "?" so a mismatch is visible in the compared
         // list.
         const std::optional<platform::TDownload> offered = platform::Downloads().Find(link->Id());
         links.push_back(link->Caption() + " " + (offered ? offered->path.string() : "?"));
       }
       d.Click(*dialog, "btnOk");
     }).Run();
    EXPECT_EQ(links, c.links);
    // The download panel is visible exactly when there are links to offer.
    EXPECT_EQ(shown, !c.links.empty());
  }
}

TEST_F(MainFormTest, EveryControlOfTheShellsWindowsHasAText) {
  using platform::testing::UncaptionedControls;
  h.Configs().Save(SelectionAt(false), "", {"WEBSHOP=1", "MDEDAUDE=1"});
  TfrmMain m({});
  m.Show();
  EXPECT_THAT(UncaptionedControls(m), IsEmpty());
  EXPECT_THAT(UncaptionedControls(m.EinstEingabe()), IsEmpty());
  EXPECT_THAT(UncaptionedControls(m.ProgressDialog), IsEmpty());
  // A note and a download are filled in so the result dialog builds its message grid and its link,
  // and those controls are checked too.
  RunResult result;
  result.notes = {{host::LogLevel::Warning, "op", "text"}};
  result.downloads = {data / "testgen-1.txt"};
  EXPECT_THAT(UncaptionedControls(TfrmErgebnis("MDE Daude", result)), IsEmpty());
  EXPECT_THAT(UncaptionedControls(platform::TPeriodForm()), IsEmpty());
  EXPECT_THAT(UncaptionedControls(platform::TVersionForm("P", "1")), IsEmpty());
  EXPECT_THAT(UncaptionedControls(platform::TChooseNameForm("K", {"", "A"}, true, "")), IsEmpty());
  EXPECT_THAT(
      UncaptionedControls(platform::TMessageForm("K", "T", platform::TMsgDlgType::mtConfirmation)),
      IsEmpty());
}

TEST_F(MainFormTest, EscapeEndsTheProgram) {
  TfrmMain m({});
  m.Show();
  // Escape on the main window ends the application.
  d.Then([&] { d.Key(m, "Escape"); }).Run();
  EXPECT_TRUE(app.Terminated());
}

TEST_F(MainFormTest, PeriodDialogGivesWholeDays) {
  TfrmMain m({});
  m.Show();
  // Starting from nonzero values makes the reset on cancel observable.
  TZeitraum z{1, 1};
  bool ok = true;
  // The period dialog is modal, so the call is posted and the next step finds the dialog on top.
  d.Then([&] { app.PostTask([&] { ok = m.ErmittleZeitraum("MDE Daude", z); }); })
      .Then([&] {
        EXPECT_EQ(app.TopForm()->Caption(), "MDE Daude");
        d.Click(*app.TopForm(), "btnAbbrechen");
      })
      .Run();
  EXPECT_FALSE(ok);
  // Cancelling resets both bounds to 0.
  EXPECT_EQ(z.von, 0);
  EXPECT_EQ(z.bis, 0);

  d.Then([&] { app.PostTask([&] { ok = m.ErmittleZeitraum("MDE Daude", z); }); })
      .Then([&] {
        // February 2024 has 29 days; the period spans from the start of the first day to the end
        // of the last.
        d.Change(*app.TopForm(), "edVon", "2024-02-01");
        d.Change(*app.TopForm(), "edBis", "2024-02-29");
        d.Click(*app.TopForm(), "btnOk");
      })
      .Run();
  using namespace std::chrono;
  EXPECT_TRUE(ok);
  EXPECT_EQ(z.von, StartOfDay(2024y / February / 1d));
  EXPECT_EQ(z.bis, EndOfDay(2024y / February / 29d));
}

TEST_F(MainFormTest, CatalogueMessagesAppearAsMessageBoxes) {
  // While this object lives, catalogue messages appear as message boxes; after the box is closed
  // the message list is empty.
  MessageBoxDisplay display(h.Msgs());
  TfrmMain m({});
  m.Show();
  d.Then([&] { app.PostTask([&] { h.Msgs().Show("STANDARD", 991, "Datei fehlt"); }); })
      .Then([&] {
        platform::TForm* box = app.TopForm();
        ASSERT_EQ(box->Name(), "frmMessage");
        EXPECT_EQ(box->Caption(), "Hinweis");
        EXPECT_EQ(box->FindControl("lblText")->Caption(), "Datei fehlt");
        d.Click(*box, "btnOk");
      })
      .Run();
  EXPECT_EQ(app.TopForm(), &m);
  EXPECT_THAT(h.Msgs().Entries(), IsEmpty());
}

TEST_F(MainFormTest, VersionDialogNamesTheProgram) {
  TfrmMain m({});
  m.Show();
  // Index 0 is the fixed "Version …" entry.
  d.Then([&] { d.Send(m, "btnsMenuExp", "click", 0); })
      .Then([&] {
        ASSERT_EQ(app.TopForm()->Name(), "frmVersion");
        // The label shows kVersionProgramName.
        EXPECT_EQ(app.TopForm()->FindControl("lblProgramm")->Caption(), "DUR-Udadovida");
        // Escape closes the version dialog and returns to the main window.
        d.Key(*app.TopForm(), "Escape");
      })
      .Run();
  EXPECT_EQ(app.TopForm(), &m);
}

}  // namespace
}  // namespace vela::shell
