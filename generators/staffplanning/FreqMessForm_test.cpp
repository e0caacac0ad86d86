// The footfall export's settings form through the toolkit: every check of the entries with its
// message, the branch list's buttons, and OK copying the form into the generator.
#include "generators/staffplanning/FreqMessForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/Host.h"
#include "host/testing/TempSuite.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;

// A temporary suite with branches 1, 7 and 12, and a generator that passes every check unchanged.
// It has branch 7, 09:00 to 20:00, a disk file name, and 2 to 8 March 2026 as from/to, the default
// period kind.
class FreqMessFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::testing::ImportSuiteData(suite, R"({
      "branches": [{"branch_no": 1, "name": "Filiale Düsseldorf", "client_no": 1},
                   {"branch_no": 7, "name": "Filiale Bonn", "client_no": 1},
                   {"branch_no": 12, "name": "Filiale Freiburg", "client_no": 1}]
    })");
    g.SetFilialen({"7"});
    // Times are held as seconds since midnight.
    g.SetUhrzeitVon(9 * 3600);
    g.SetUhrzeitBis(20 * 3600);
    g.SetExportDateiname("/tmp/frequenz.csv");
    g.SetDatumVon(std::chrono::year{2026} / 3 / 2);
    g.SetDatumBis(std::chrono::year{2026} / 3 / 8);
  }
  // The texts of the messages shown since the test began.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const auto& m : suite.host().Msgs().Entries()) {
      // Every message must be "STANDARD" 994, the only one Eingaben_Pruefen shows.
      EXPECT_EQ(m.group, "STANDARD");
      EXPECT_EQ(m.number, 994);
      out.push_back(m.text);
    }
    return out;
  }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  TFreqMess g;
};

// Each case spoils one entry of an otherwise valid form, and OK must fail with exactly that case's
// text.
TEST_F(FreqMessFormTest, EveryCheckShowsItsText) {
  struct Fall {
    std::function<void(TfrmFreqMess&)> aendern;
    const char* text;
  };
  auto ftp = [](TfrmFreqMess& f) {
    f.rbExportToDisk.SetChecked(false);
    f.rbExportToFTP.SetChecked(true);
    f.edtFTPExportFileName.SetText("frequenz.csv");
    f.btnFTPFileExport.SetCaption("FREQFTP");
  };
  // The cases follow the order of the checks. "24:00" does not read as a time, "20:00:01" is later
  // than 20:00, and unchecking rbZeitVonBis leaves no kind checked. "2026-03-09" lies after the
  // Bis date 2026-03-08.
  const Fall faelle[] = {
      {[](TfrmFreqMess& f) { f.dspDateiname.SetText(" "); }, "Bitte wählen Sie einen Dateinamen."},
      {[&](TfrmFreqMess& f) { ftp(f), f.edtFTPExportFileName.SetText("  "); },
       "Bitte geben Sie einen Dateinamen für FTP an."},
      {[&](TfrmFreqMess& f) { ftp(f), f.btnFTPFileExport.SetCaption(""); },
       "Bitte geben Sie eine FTP-Verbindung für den Datenexport an."},
      {[](TfrmFreqMess& f) { f.Markieren(0); }, "Bitte wählen Sie mindestens eine Filiale."},
      {[](TfrmFreqMess& f) { f.edtUhrzeitVon.SetText(""); }, "Bitte geben Sie die Von-Uhrzeit an."},
      {[](TfrmFreqMess& f) { f.edtUhrzeitBis.SetText("24:00"); },
       "Bitte geben Sie die Bis-Uhrzeit an."},
      {[](TfrmFreqMess& f) { f.edtUhrzeitVon.SetText("20:00:01"); },
       "Die Von-Uhrzeit ist größer als die Bis-Uhrzeit."},
      {[](TfrmFreqMess& f) { f.rbZeitVonBis.SetChecked(false); },
       "Bitte wählen Sie einen Zeitraum oder geben Sie die Anzahl Tage ein."},
      {[](TfrmFreqMess& f) { f.edtDatumVon.SetText(""); }, "Bitte geben Sie das Von-Datum an."},
      {[](TfrmFreqMess& f) { f.edtDatumBis.SetText("2026-02-30"); },
       "Bitte geben Sie das Bis-Datum an."},
      {[](TfrmFreqMess& f) { f.edtDatumVon.SetText("2026-03-09"); },
       "Das Von-Datum ist größer als das Bis-Datum."},
      {[](TfrmFreqMess& f) {
         // The field was filled from the generator's day count, so it must be cleared for this
         // check to fail.
         f.rbAnzahlTage.SetChecked(true);
         f.edtAnzahlTage.SetText("");
       },
       "Bitte geben Sie die Anzahl Tage an."},
  };
  size_t gezeigt = 0;
  for (const Fall& fall : faelle) {
    TfrmFreqMess f;
    f.SetFreqMess(&g);
    fall.aendern(f);
    f.btnOkClick();
    // A failed check leaves the result at mrNone, which was set at the start of btnOkClick.
    EXPECT_NE(f.ModalResult(), platform::TModalResult::mrOk) << fall.text;
    const auto shown = Shown();
    // Messages accumulate over the test, so after the nth case exactly n must have been shown.
    ASSERT_EQ(shown.size(), ++gezeigt) << fall.text;
    EXPECT_EQ(shown.back(), fall.text);
  }
  // Unchanged, the form passes; the checks stop at the first failure.
  TfrmFreqMess f;
  f.SetFreqMess(&g);
  EXPECT_TRUE(f.Eingaben_Pruefen());
  // Two entries fail at once; branches are checked before times, so only the branch message
  // appears.
  f.edtUhrzeitVon.SetText("");
  f.Markieren(0);
  EXPECT_FALSE(f.Eingaben_Pruefen());
  EXPECT_EQ(Shown().back(), "Bitte wählen Sie mindestens eine Filiale.");
}

TEST_F(FreqMessFormTest, BranchesDestinationAndOk) {
  TfrmFreqMess f;
  f.SetFreqMess(&g);
  EXPECT_THAT(f.chbFilialen.Items(),
              ElementsAre("Filiale Düsseldorf - 1", "Filiale Bonn - 7", "Filiale Freiburg - 12"));
  auto checked = [&] {
    return std::vector<bool>{f.chbFilialen.Checked(0), f.chbFilialen.Checked(1),
                             f.chbFilialen.Checked(2)};
  };
  // Only Bonn (7) starts checked, from Filialen {"7"}.
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  // Inverting {false, true, false} gives {true, false, true}; Markieren(1) then checks all three.
  f.Markieren(-1);
  EXPECT_EQ(checked(), (std::vector<bool>{true, false, true}));
  f.Markieren(1);
  EXPECT_EQ(checked(), (std::vector<bool>{true, true, true}));
  f.chbFilialen.SetChecked(1, false);

  EXPECT_TRUE(f.dspDateiname.Enabled());
  EXPECT_FALSE(f.edtFTPExportFileName.Enabled());
  f.rbExportToDisk.SetChecked(false);
  f.rbExportToFTP.SetChecked(true);
  // Switch_Ausgabe is called by hand, as the radios are set here rather than clicked.
  f.Switch_Ausgabe();
  EXPECT_FALSE(f.dspDateiname.Enabled());
  EXPECT_FALSE(f.btnDateiname.Enabled());
  EXPECT_TRUE(f.btnFTPFileExport.Enabled());
  // The surrounding spaces must be trimmed off on OK.
  f.edtFTPExportFileName.SetText(" frequenz.csv ");
  f.btnFTPFileExport.SetCaption("FREQFTP");
  f.rbLetzteWoche.SetChecked(true);
  // 09:30 must arrive as 9 * 3600 + 30 * 60 = 34200 seconds.
  f.edtUhrzeitVon.SetText("09:30");
  f.btnOkClick();
  EXPECT_EQ(f.ModalResult(), platform::TModalResult::mrOk);
  // Unchecking Bonn after "all" leaves 1 and 12, written in list order.
  EXPECT_EQ(g.Filialen(), (std::vector<std::string>{"1", "12"}));
  EXPECT_EQ(g.ExpMedium(), wemFTP);
  EXPECT_EQ(g.FTPFilename(), "frequenz.csv");
  EXPECT_EQ(g.FTPFileCnct(), "FREQFTP");
  EXPECT_EQ(g.ZeitraumArt(), fmzaLetzteWoche);
  EXPECT_EQ(g.UhrzeitVon(), 9 * 3600 + 30 * 60);
}

}  // namespace
}  // namespace vela::generators
