/*
 * Drives the save and date dialogs through their forms. Each test starts Execute from a task
 * posted to the application. The later Then steps find the dialog's form as the top form, check
 * its controls and send it selections, clicks and typed text. Run plays the steps, and then the
 * result of Execute and the dialog's field are checked. The save tests cover filtering, walking
 * into folders, refusing bad names and cancelling; the date tests cover the month grid, paging by
 * month, typed dates and cancelling.
 */
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/testing/TempSuite.h"
#include "platform/Application.h"
#include "platform/Text.h"
#include "platform/testing/FormDriver.h"

namespace vela::platform {
namespace {

namespace fs = std::filesystem;
using testing::FormDriver;

// Writes one byte so the file exists; only its name and kind matter to the listing.
void Touch(const fs::path& p) {
  std::ofstream(p) << "x";
}

TEST(SaveDialog, ListsTheFilterWalksFoldersAndChecksTheName) {
  // Two files of different types and one in a subfolder, so the filter and the folder walk each
  // change what is listed.
  vela::testing::TempDir dir;
  Touch(dir.path() / "a.csv");
  Touch(dir.path() / "b.xml");
  fs::create_directory(dir.path() / "sub");
  Touch(dir.path() / "sub" / "alt.csv");

  TApplication app;
  TdlgSpeichern dlg;
  dlg.Titel = "Exportdateinamen wählen...";
  dlg.Filter = "CSV-Dateien (*.csv)|*.csv|Alle Dateien (*.*)|*.*";
  dlg.DefaultExt = "csv";
  dlg.Dateiname = (dir.path() / "a.csv").string();
  bool ok = false;
  FormDriver d(app);
  TfrmSpeichern* f = nullptr;
  d.Then([&] { app.PostTask([&] { ok = dlg.Execute(); }); })
      .Then([&] {
        f = dynamic_cast<TfrmSpeichern*>(app.TopForm());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Caption(), "Exportdateinamen wählen...");
        EXPECT_EQ(f->edtOrdner.Text(), dir.path().string());
        EXPECT_EQ(f->edtDateiname.Text(), "a.csv");
        // The first filter shows only *.csv: the parent entry comes first, folders end in a slash,
        // and b.xml stays hidden.
        EXPECT_EQ(f->lbEintraege.Items(), (std::vector<std::string>{"..", "sub/", "a.csv"}));
        // Index 1 of the filter list is the second pair of the Filter string, all files.
        d.Select(*f, "cmbFilter", 1);
      })
      .Then([&] {
        EXPECT_EQ(f->lbEintraege.Items(),
                  (std::vector<std::string>{"..", "sub/", "a.csv", "b.xml"}));
        // Index 3 of the list shown is now b.xml.
        d.Select(*f, "lbEintraege", 3);    // a file: its name becomes the name
        d.DblClick(*f, "lbEintraege", 1);  // a folder: walk into it
      })
      .Then([&] {
        EXPECT_EQ(f->edtDateiname.Text(), "b.xml");
        EXPECT_EQ(f->edtOrdner.Text(), (dir.path() / "sub").string());
        // A name that is a folder and a folder that is not there are refused; the dialog stays.
        d.Change(*f, "edtDateiname", "..");
        d.Click(*f, "btnOk");
      })
      .Then([&] {
        EXPECT_NE(f->lblHinweis.Caption().find("ist ein Ordner"), std::string::npos);
        d.Change(*f, "edtDateiname", "fehlt/x.csv");
        d.Click(*f, "btnOk");
      })
      .Then([&] {
        // A name with a folder part is taken relative to the folder shown, sub, and that folder
        // must exist.
        EXPECT_EQ(
            f->lblHinweis.Caption(),
            "Der Ordner \"" + (dir.path() / "sub" / "fehlt").string() + "\" existiert nicht.");
        d.Change(*f, "edtDateiname", "  ");
        d.Click(*f, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(f->lblHinweis.Caption(), "Bitte geben Sie einen Dateinamen an.");
        d.Change(*f, "edtDateiname", "export");  // no extension: the default one is added
        d.Click(*f, "btnOk");
      })
      .Run();
  EXPECT_TRUE(ok);
  // The name was relative to sub and DefaultExt supplied the extension, giving sub/export.csv.
  EXPECT_EQ(dlg.Dateiname, (dir.path() / "sub" / "export.csv").string());
}

TEST(SaveDialog, CancelKeepsTheNameAndAnOddStartFallsBackToTheWorkingFolder) {
  TApplication app;
  TdlgSpeichern dlg;
  // The folder of this start path does not exist, so the form shows the working folder while still
  // taking the name part.
  dlg.Dateiname = "/gibt/es/nicht/datei.txt";
  // Starts true so that the check below proves Cancel made Execute return false.
  bool ok = true;
  FormDriver d(app);
  d.Then([&] { app.PostTask([&] { ok = dlg.Execute(); }); })
      .Then([&] {
        auto* f = dynamic_cast<TfrmSpeichern*>(app.TopForm());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->edtOrdner.Text(), fs::current_path().lexically_normal().string());
        EXPECT_EQ(f->edtDateiname.Text(), "datei.txt");
        d.Click(*f, "btnAbbrechen");
      })
      .Run();
  EXPECT_FALSE(ok);
  EXPECT_EQ(dlg.Dateiname, "/gibt/es/nicht/datei.txt");
}

TEST(DateDialog, ShowsMonthsFromMondayAndTakesAClickedDay) {
  TApplication app;
  TdlgDatum dlg;
  dlg.Datum = "2026-02-10";
  bool ok = false;
  FormDriver d(app);
  TfrmDatum* f = nullptr;
  d.Then([&] { app.PostTask([&] { ok = dlg.Execute(); }); })
      .Then([&] {
        f = dynamic_cast<TfrmDatum*>(app.TopForm());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lblMonat.Caption(), "Februar 2026");
        // 1 February 2026 is a Sunday: the first row runs from Monday 26 January.
        EXPECT_EQ(f->barWoche1.At(0).name, "2026-01-26");
        // Days of other months are shown but disabled; six rows of seven days from 26 January end
        // on 8 March, as a later check expects.
        EXPECT_FALSE(f->barWoche1.At(0).enabled);
        EXPECT_EQ(f->barWoche1.At(6).caption, "1");
        EXPECT_TRUE(f->barWoche1.At(6).enabled);
        EXPECT_EQ(f->barWoche6.At(6).name, "2026-03-08");
        d.Send(*f, "barWoche1", "click", 0);  // a day of another month is not offered
        d.Click(*f, "btnMonatZurueck");
        d.Click(*f, "btnMonatZurueck");
      })
      .Then([&] {
        EXPECT_EQ(app.TopForm(), f);
        EXPECT_EQ(f->lblMonat.Caption(), "Dezember 2025");
        d.Click(*f, "btnMonatVor");
        d.Click(*f, "btnMonatVor");
        d.Click(*f, "btnMonatVor");
      })
      .Then([&] {
        ASSERT_EQ(f->lblMonat.Caption(), "März 2026");
        // 1 March 2026 is a Sunday too: Wednesday 4 March is the third button of row 2.
        EXPECT_EQ(f->barWoche2.At(2).name, "2026-03-04");
        // Clicking an enabled day closes the dialog with that day as its result.
        d.Send(*f, "barWoche2", "click", 2);
      })
      .Run();
  EXPECT_TRUE(ok);
  EXPECT_EQ(dlg.Datum, "2026-03-04");
}

TEST(DateDialog, StartsOnTodayRefusesAnImpossibleDateAndCancelKeepsTheField) {
  FixedClock clock(Clock::from_time_t(1796126400));  // 1 December 2026, noon UTC
  // Today's date is formatted in local time rather than written out, so the check holds in any
  // time zone.
  const std::string heute = FormatLocal("yyyy-mm-dd");
  TApplication app;
  TdlgDatum dlg;
  dlg.Datum = "kein Datum";
  bool ok = false, second = true;
  FormDriver d(app);
  TfrmDatum* f = nullptr;
  d.Then([&] { app.PostTask([&] { ok = dlg.Execute(); }); })
      .Then([&] {
        f = dynamic_cast<TfrmDatum*>(app.TopForm());
        ASSERT_NE(f, nullptr);
        // A Datum that is not a date makes the dialog start on today.
        EXPECT_EQ(f->edDatum.Text(), heute);
        d.Change(*f, "edDatum", "2026-02-30");
        d.Click(*f, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(app.TopForm(), f);
        EXPECT_EQ(f->lblHinweis.Caption(), "Bitte geben Sie ein gültiges Datum an.");
        d.Change(*f, "edDatum", "2027-01-15");  // a typed date shows its month
      })
      .Then([&] {
        EXPECT_EQ(f->lblMonat.Caption(), "Januar 2027");
        d.Click(*f, "btnOk");
      })
      .Then([&] { app.PostTask([&] { second = dlg.Execute(); }); })
      .Then([&] { d.Click(*app.TopForm(), "btnAbbrechen"); })
      .Run();
  EXPECT_TRUE(ok);
  EXPECT_FALSE(second);
  // The cancelled second run left the date of the first run.
  EXPECT_EQ(dlg.Datum, "2027-01-15");
}

}  // namespace
}  // namespace vela::platform
