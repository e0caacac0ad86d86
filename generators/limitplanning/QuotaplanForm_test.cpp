// The limit planning's settings form through the toolkit: every check of TesteMaskenDaten with its
// text, the grid's ranges, the group selection from "EIGEN", up and down, delete, the season
// dialog and the branches, and OK copying the form into the generator.
#include "generators/limitplanning/QuotaplanForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/Host.h"
#include "host/testing/TempSuite.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using platform::testing::FormDriver;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Each test starts from a suite with two branches, three seasons and four "EIGEN" groups. The
// generator is preset with export folder, season, branch 7 alone and two plan groups, so an
// untouched form passes every check.
class QuotaplanFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Season 3 has no type or year, so the season dialog leaves it out. "EIGEN" has no
    // one-character group 3, so 3 reaches the group selection only through "310" and shows up
    // without a name.
    vela::testing::ImportSuiteData(suite, R"({
      "branches": [{"branch_no": 1, "name": "Filiale Düsseldorf", "client_no": 1},
                   {"branch_no": 7, "name": "Filiale Bonn", "client_no": 1}],
      "seasons": [{"season_no": 1, "text": "Herbst 2025", "type": "H/W", "year": 2025},
                  {"season_no": 2, "text": "Sommer 2026", "type": "F/S", "year": 2026},
                  {"season_no": 3, "text": "ohne Typ"}],
      "goods_group_systems": [{"key": "EIGEN", "name": "Eigenes", "pattern": "123"}],
      "goods_groups": [{"system_key": "EIGEN", "number": "1", "text": "Damen/Schuhe"},
                       {"system_key": "EIGEN", "number": "110", "text": "Pumps"},
                       {"system_key": "EIGEN", "number": "2", "text": "Herren"},
                       {"system_key": "EIGEN", "number": "310", "text": "Kinder Halbschuhe"}]
    })");
    // The folder must exist; otherwise the path check fails before any of the checks the cases
    // target.
    fs::create_directories(suite.dir() / "export");
    g.SetExportpfad((suite.dir() / "export").string());
    g.SetSaison({"H/W", 2025});
    g.SetFilialenWahl(elfwSelektierteFilialen);
    g.SetFilialen({"7"});
    // Each entry is "number|name|share|LBV|VOL|assortment size", in the grid's column order. The
    // names "x" and "y" are not what the grid shows; it takes them from "EIGEN" instead.
    g.SetWarengruppen({"1|x|1500,00|12,5|40,0|12", "2|y|0|0|0|0"});
  }
  // The host keeps every message for the whole test, so this returns all of them so far, not only
  // the latest. Each must carry number 994.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const auto& m : suite.host().Msgs().Entries()) {
      EXPECT_EQ(m.number, 994);
      out.push_back(m.text);
    }
    return out;
  }
  // Row 0 is the header, so the data rows start at 1.
  std::vector<std::string> Spalte(const TfrmQuotaplan& f, int c) {
    std::vector<std::string> out;
    for (int r = 1; r < f.vtWG.RowCount(); ++r) out.push_back(f.vtWG.Cell(c, r));
    return out;
  }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  TQuotaplan g;
};

TEST_F(QuotaplanFormTest, EveryCheckShowsItsText) {
  using F = TfrmQuotaplan;
  struct Fall {
    std::function<void(F&)> aendern;
    std::string text;
  };
  const std::string fehlt = (suite.dir() / "fehlt").string();
  // Each case spoils one field of an otherwise valid form. The order matches the order of the
  // checks, since only the first failing check is shown.
  const Fall faelle[] = {
      {[](F& f) { f.edtExportPfad.SetText("  "); },
       "Bitte geben Sie das Verzeichnis für den Export an."},
      {[&](F& f) { f.edtExportPfad.SetText(fehlt); },
       "Der angegebene Pfad " + fehlt + " existiert nicht."},
      {[](F& f) { f.edtSaison.SetText(" "); }, "Bitte geben Sie eine Saison an."},
      {[](F& f) { f.vtWG.SetSize(6, 1); }, "Bitte geben Sie Warengruppen an."},
      {[](F& f) {
         // This makes eleven data rows whose numbers repeat (1 to 9, 0, 1). The count check has to
         // come before the repeat check, or this case would report duplicates instead.
         f.vtWG.SetSize(6, 12);
         for (int r = 1; r < 12; ++r) f.vtWG.SetCell(0, r, std::to_string(r % 10));
       },
       "Bitte geben Sie nur max. 10 Warengruppen an."},
      {[](F& f) { f.vtWG.SetCell(0, 2, "12"); },
       "Bitte geben Sie nur einstellige Warengruppen an."},
      {[](F& f) { f.vtWG.SetCell(0, 2, " 1 "); },
       "Bitte geben Sie jede Warengruppe nur einmal an."},
      {[](F& f) { f.rbtnSelFilialen.SetChecked(false); },
       "Bitte geben Sie die zu planenden Filialen an."},
      {[](F& f) { f.clbFilialen.SetChecked(1, false); },
       "Bitte geben Sie mindestens eine Filiale an."},
      {[](F& f) {
         f.chbLog.SetChecked(true);
         f.edtLog.SetText(" ");
       },
       "Bitte geben Sie den Pfad für die Log-Datei an."},
      {[&](F& f) {
         f.chbLog.SetChecked(true);
         f.edtLog.SetText(fehlt + "/q.log");
       },
       "Der angegebene Pfad " + fehlt + "/q.log existiert nicht."},
  };
  // The expected message count grows by one per case, because Shown never clears the host's list.
  size_t gezeigt = 0;
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.text);
    // A fresh form for each case, so earlier changes don't carry over.
    F f;
    f.SetQuotaplan(&g);
    fall.aendern(f);
    f.btnOKClick();
    EXPECT_NE(f.ModalResult(), platform::TModalResult::mrOk);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), ++gezeigt);
    EXPECT_EQ(shown.back(), fall.text);
  }
  F f;
  f.SetQuotaplan(&g);
  EXPECT_TRUE(f.TesteMaskenDaten());
}

TEST_F(QuotaplanFormTest, GridAndOk) {
  TfrmQuotaplan f;
  f.SetQuotaplan(&g);
  f.Show();
  // Names from "EIGEN" (filtered), or "WG" + number; decimals with the suite's separator.
  EXPECT_THAT(Spalte(f, 0), ElementsAre("1", "2"));
  // "Damen/Schuhe" loses its slash to VBStringFilter.
  EXPECT_THAT(Spalte(f, 1), ElementsAre("DamenSchuhe", "Herren"));
  // A stored "0" is shown with the places of its column: two for the share, one for LBV.
  EXPECT_THAT(Spalte(f, 2), ElementsAre("1500,00", "0,00"));
  EXPECT_THAT(Spalte(f, 3), ElementsAre("12,5", "0,0"));
  // For H/W 2025, limit planning starts on 2024-09-01 and the supplier analysis ends on
  // 2025-02-28.
  EXPECT_EQ(f.edtZRLimitplanungDatumVon.Text(), "2024-09-01");
  EXPECT_EQ(f.edtLiefAnalyseDatumBis.Text(), "2025-02-28");
  EXPECT_FALSE(f.rbtnAlleFilialen.Checked());
  EXPECT_FALSE(f.clbFilialen.Checked(0));
  EXPECT_TRUE(f.clbFilialen.Checked(1));
  EXPECT_THAT(f.clbFilialen.Items(), ElementsAre("1 - Filiale Düsseldorf", "7 - Filiale Bonn"));

  // Ranges: Anteil 0 to 999999.99 with two places, LBV −100 to 100 and VOL 0 to 100 with one,
  // SG an integer; what is no number becomes 0.
  struct Fall {
    int spalte;
    const char* eingabe;
    const char* ergebnis;
  } faelle[] = {{2, "1234567", "999999,99"}, {2, "-5", "0,00"}, {2, "12.345", "12,35"},
                {3, "-250", "-100,0"},       {3, "abc", "0,0"}, {3, "7,25", "7,3"},
                {4, "101", "100,0"},         {5, "x", "0"},     {5, "14", "14"}};
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.eingabe);
    f.vtWG.Dispatch("edit", {{"row", 1}, {"col", fall.spalte}, {"value", fall.eingabe}});
    EXPECT_EQ(f.vtWG.Cell(fall.spalte, 1), fall.ergebnis);
  }
  // This puts back the share and LBV that the range cases overwrote, so the final groups show the
  // original figures.
  f.vtWG.Dispatch("edit", {{"row", 1}, {"col", 2}, {"value", "1500"}});
  f.vtWG.Dispatch("edit", {{"row", 1}, {"col", 3}, {"value", "12,5"}});

  // Number and name are not typed; a click on a figure's header edits the focused row there.
  auto bearbeitet = [&] {
    platform::Json state;
    f.vtWG.Serialize(state);
    return state.value("editCell", platform::Json());
  };
  f.vtWG.Dispatch("edit", {{"row", 2}, {"col", 0}, {"value", "7"}});
  f.vtWG.Dispatch("edit", {{"row", 2}, {"col", 1}, {"value", "Kinder"}});
  EXPECT_THAT(Spalte(f, 0), ElementsAre("1", "2"));
  EXPECT_THAT(Spalte(f, 1), ElementsAre("DamenSchuhe", "Herren"));
  // With no focused row, a header click has no row to edit.
  f.vtWG.SetRow(-1);
  f.vtWG.Dispatch("header", 3);  // no focused row
  EXPECT_TRUE(bearbeitet().is_null());
  f.vtWG.SetRow(2);
  f.vtWG.Dispatch("header", 1);  // the name
  EXPECT_TRUE(bearbeitet().is_null());
  f.vtWG.Dispatch("header", 4);
  EXPECT_EQ(bearbeitet(), (platform::Json{{"col", 4}, {"row", 2}, {"seq", 1}}));

  // Search: "EIGEN"'s groups 1 (named, already a row), 2, and 3 (only deeper groups: "WG3").
  FormDriver d(app);
  // The first step opens the modal dialog. The second runs while it is up, checking items 0 (group
  // 1) and 2 (group 3).
  d.Then([&] { d.Click(f, "btnWGSuchen"); })
      .Then([&] {
        platform::TForm& dlg = *app.TopForm();
        EXPECT_EQ(dlg.Name(), "frmEigenWGAuswahl");
        d.CheckItem(dlg, "clbGruppen", 0, true);
        d.CheckItem(dlg, "clbGruppen", 2, true);
        d.Click(dlg, "btnOk");
      })
      .Run();
  // Group 1 is already a row, so only 3 is appended, named "WG" plus its number.
  EXPECT_THAT(Spalte(f, 0), ElementsAre("1", "2", "3"));
  EXPECT_THAT(Spalte(f, 1), ElementsAre("DamenSchuhe", "Herren", "WG3"));
  // Up, down, delete.
  f.vtWG.SetRow(3);
  f.Verschieben(-1);
  EXPECT_THAT(Spalte(f, 0), ElementsAre("1", "3", "2"));
  f.Verschieben(-1);
  f.Verschieben(-1);  // at the top already
  EXPECT_THAT(Spalte(f, 0), ElementsAre("3", "1", "2"));
  // Row 2 is "1". Moving it down swaps it with "2", and then deleting row 1 removes "3".
  f.vtWG.SetRow(2);
  f.Verschieben(1);
  EXPECT_THAT(Spalte(f, 0), ElementsAre("3", "2", "1"));
  f.vtWG.SetRow(1);
  f.btnWGLoeschenClick();
  EXPECT_THAT(Spalte(f, 0), ElementsAre("2", "1"));

  // Season dialog: F/S 2026 fills the periods.
  d.Then([&] { d.Click(f, "btnSaison"); })
      .Then([&] {
        platform::TForm& dlg = *app.TopForm();
        EXPECT_EQ(dlg.Name(), "frmSaisonWahl");
        // Item 1 is "F/S 2026", since the untyped season is not listed.
        d.Select(dlg, "lbSaisons", 1);
        d.Click(dlg, "btnOk");
      })
      .Run();
  EXPECT_EQ(f.edtSaison.Text(), "F/S 2026");
  // For F/S 2026, limit planning starts on 2025-03-01 and the supplier analysis on 2024-11-01.
  EXPECT_EQ(f.edtZRLimitplanungDatumVon.Text(), "2025-03-01");
  EXPECT_EQ(f.edtLiefAnalyseDatumVon.Text(), "2024-11-01");

  f.rbtnSelFilialen.SetChecked(false);
  f.rbtnAlleFilialen.SetChecked(true);
  f.chbHochrechnung.SetChecked(true);
  f.btnOKClick();
  EXPECT_EQ(f.ModalResult(), platform::TModalResult::mrOk);
  EXPECT_EQ(g.Saison(), (TVELA_Saison{"F/S", 2026}));
  EXPECT_EQ(g.FilialenWahl(), elfwAlleFilialen);
  // With all branches chosen, the branch list stored in the generator is just "0".
  EXPECT_THAT(g.Filialen(), ElementsAre("0"));
  // The groups are stored in the grid's final order, with filtered names and the figures in the
  // suite's decimal format.
  EXPECT_THAT(g.Warengruppen(),
              ElementsAre("2|Herren|0,00|0,0|0,0|0", "1|DamenSchuhe|1500,00|12,5|100,0|14"));
  EXPECT_TRUE(g.Hochrechnung());
}

}  // namespace
}  // namespace vela::generators
