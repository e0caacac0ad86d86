// The staff-planning export's settings form through the toolkit: each check of TestData with its
// message, page and focus; the till-selection tabs; the form's round trip through the generator.
#include "generators/staffplanning/ZuveZEZForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/Host.h"
#include "host/testing/TempSuite.h"
#include "platform/Application.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Fixture whose generator g starts with settings that pass every check of TestData. The suite has
// one client with two branches, each with one till: 11 in branch 1 and 21 in branch 2. Each form a
// test opens works on g, so what OK stores is what the next form shows.
class ZuveZEZFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::testing::ImportSuiteData(suite, R"({
      "clients": [{"client_no": 1, "partner_no": 100, "code": "01", "name": "Eins"}],
      "branches": [{"branch_no": 1, "name": "Mitte", "client_no": 1},
                   {"branch_no": 2, "name": "Nord", "client_no": 1}],
      "tills": [{"till_no": 11, "name": "Kasse 1", "branch_no": 1},
                {"till_no": 21, "name": "Kasse Nord", "branch_no": 2}]
    })");
    // Both names lie in the existing suite folder, so the folder checks pass until a case points
    // them at a missing folder or at the folder itself.
    g.FZeitFilename = (suite.dir() / "zeit.txt").string();
    g.FUmsatzFilename = (suite.dir() / "umsatz.csv").string();
    g.FZeitExpKind = spekFromTo;
    // From 01.05. to 09.05. for both files; the "from after to" case only needs to move the from
    // date to 10.05.
    g.FZeitDateFrom = std::chrono::year{2026} / 5 / 1;
    g.FZeitDateTo = std::chrono::year{2026} / 5 / 9;
    g.FUmsatzExpKind = spekFromTo;
    g.FUmsatzDateFrom = std::chrono::year{2026} / 5 / 1;
    g.FUmsatzDateTo = std::chrono::year{2026} / 5 / 9;
    // Code 1 rather than 0, since a first criterion of 0 fails with 1006.
    g.FUmsatzWWSKrit1 = 1;
    g.FAuswahlExpRechner.FAuswahlZeiten.FVorgehen = eraRechnerBlacklist;
    // Till 21 is the second till in the frame's list, so the form shows it checked at index 1.
    g.FAuswahlExpRechner.FAuswahlUmsaetze.FVorgehen = eraRechnerWhitelist;
    g.FAuswahlExpRechner.FAuswahlUmsaetze.FRNrList = {21};
  }
  // Message numbers shown so far, oldest first; the host's list grows over the whole test, so
  // callers compare against a count taken earlier.
  std::vector<int> Shown() {
    std::vector<int> out;
    for (const auto& m : suite.host().Msgs().Entries()) {
      EXPECT_EQ(m.group, "SEAKEXPO");
      out.push_back(m.number);
    }
    return out;
  }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  // OK writes back into g, so a later form or assertion sees what an earlier form stored.
  TZuveZEZ g;
};

TEST_F(ZuveZEZFormTest, EveryCheckShowsItsMessagePageAndFocus) {
  // One broken entry: what it changes, the expected message number, the page it should switch to
  // (0 working times, 1 sales) and the control that should get the focus.
  struct Fall {
    const char* was;
    std::function<void(TfrmZuveZEZ&)> aendern;
    int nummer, seite;
    const char* fokus;
  };
  const std::string ordner = suite.dir().string();
  const Fall faelle[] = {
      {"working-time name blank", [](TfrmZuveZEZ& f) { f.edtZeitExportFilename.SetText("  "); },
       1000, 0, "edtZeitExportFilename"},
      {"sales folder missing",
       [&](TfrmZuveZEZ& f) { f.edtUmsatzExportFileName.SetText(ordner + "/fehlt/u.csv"); }, 1001, 1,
       "edtUmsatzExportFileName"},
      {"working-time name a folder",
       [&](TfrmZuveZEZ& f) { f.edtZeitExportFilename.SetText(ordner); }, 1002, 0,
       "edtZeitExportFilename"},
      {"from before 31.12.1980", [](TfrmZuveZEZ& f) { f.edtZeitDateFrom.SetText("30.12.1980"); },
       1003, 0, "edtZeitDateFrom"},
      {"from no date", [](TfrmZuveZEZ& f) { f.edtUmsatzDateFrom.SetText("31.02.2026"); }, 1003, 1,
       "edtUmsatzDateFrom"},
      {"to before 31.12.1980", [](TfrmZuveZEZ& f) { f.edtUmsatzDateTo.SetText("01.01.1970"); },
       1004, 1, "edtUmsatzDateTo"},
      {"from after to", [](TfrmZuveZEZ& f) { f.edtZeitDateFrom.SetText("10.05.2026"); }, 1005, 0,
       "edtZeitDateFrom"},
      {"criterion 1 none", [](TfrmZuveZEZ& f) { f.cbWWSKrit1.SetItemIndex(0); }, 1006, 1,
       "cbWWSKrit1"},
      {"working times first",
       [](TfrmZuveZEZ& f) {
         // Both pages are broken here, yet the working-time error 1004 wins over the sales error
         // 1001: the working-time page is checked before the sales page.
         f.edtUmsatzExportFileName.SetText("");
         f.edtZeitDateTo.SetText("");
       },
       1004, 0, "edtZeitDateTo"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.was);
    const size_t vorher = Shown().size();
    // A fresh form per case, so earlier breaks do not carry over; the first TestData proves that
    // this break alone causes the failure.
    TfrmZuveZEZ f;
    f.SetZuveZez(&g);
    ASSERT_TRUE(f.TestData());
    fall.aendern(f);
    // Starting on the selection page shows that TestData itself switched to the expected page.
    f.pgcMain.SetActivePageIndex(2);
    EXPECT_FALSE(f.TestData());
    const std::vector<int> shown = Shown();
    // Exactly one new message: TestData stops at the first failing check.
    ASSERT_EQ(shown.size(), vorher + 1);
    EXPECT_EQ(shown.back(), fall.nummer);
    EXPECT_EQ(f.pgcMain.ActivePageIndex(), fall.seite);
    EXPECT_EQ(f.FocusedControl(), fall.fokus);
  }
  // Checks of a file switched off, and date checks of a number-of-days period, do not run.
  TfrmZuveZEZ f;
  f.SetZuveZez(&g);
  f.chbArbeitszeitenExportieren.SetChecked(false);
  f.edtZeitExportFilename.SetText("");
  f.rbUmsatzNrOfDays.SetChecked(true);
  f.edtUmsatzDateFrom.SetText("kein Datum");
  EXPECT_TRUE(f.TestData());
}

TEST_F(ZuveZEZFormTest, TillSelectionTabsAndRoundTrip) {
  TfrmZuveZEZ f;
  f.SetZuveZez(&g);
  // The display reaches a control by its name: the two frames' controls keep theirs apart.
  EXPECT_EQ(f.FindControl("FilialAuswahlFrame_Umsaetze.cmbVorgehen"),
            &f.FilialAuswahlFrame_Umsaetze.cmbVorgehen);
  EXPECT_EQ(f.FindControl("FilialAuswahlFrame_Arbeitszeiten.RechnerAuswahlView.clbRechner"),
            &f.FilialAuswahlFrame_Arbeitszeiten.RechnerAuswahlView.clbRechner);
  // The form opens on the working-time page with the focus in its file name.
  EXPECT_EQ(f.pgcMain.ActivePageIndex(), 0);
  EXPECT_EQ(f.FocusedControl(), "edtZeitExportFilename");
  EXPECT_EQ(f.edtZeitDateFrom.Text(), "01.05.2026");
  EXPECT_EQ(f.cbWWSKrit1.ItemIndex(), 1);
  EXPECT_EQ(f.cbWWSKrit2.ItemIndex(), 0);
  // Twelve entries, one per criterion code 0 to 11; the stored code is the item index.
  ASSERT_EQ(f.cbWWSKrit3.Items().size(), 12u);
  EXPECT_EQ(f.cbWWSKrit3.Items()[11], "4. Stelle WG-Hierarchie");
  // Two selections: both tabs, the sales one shown with its whitelist.
  EXPECT_TRUE(f.tsFilAuswahlUmsaetze.Visible());
  EXPECT_EQ(f.pgcFilAuswahl.ActivePageIndex(), 1);
  EXPECT_EQ(f.FilialAuswahlFrame_Umsaetze.cmbVorgehen.ItemIndex(), 3);
  EXPECT_TRUE(f.FilialAuswahlFrame_Umsaetze.RechnerAuswahlView.clbRechner.Checked(1));

  // One selection for both: the sales page goes and the working-time page is shown.
  f.chbGleicheRechnerAuswahlZeitenUmsaetze.Dispatch("check", true);
  EXPECT_FALSE(f.tsFilAuswahlUmsaetze.Visible());
  EXPECT_FALSE(f.tsFilAuswahlUmsaetze.Enabled());
  EXPECT_EQ(f.pgcFilAuswahl.ActivePageIndex(), 0);
  // Item 3 is the whitelist; the check at index 0 picks till 11.
  f.FilialAuswahlFrame_Arbeitszeiten.cmbVorgehen.Dispatch("select", 3);
  f.FilialAuswahlFrame_Arbeitszeiten.RechnerAuswahlView.clbRechner.SetChecked(0, true);
  // A days count that is not a number comes back as 0 and does not stop OK.
  f.edtZeitNrOfDays.SetText("x");
  f.rbZeitNrOfDays.SetChecked(true);
  // Item 1 of cbNetto sets net revenue.
  f.cbNetto.SetItemIndex(1);
  f.cbWWSKrit3.SetItemIndex(9);
  f.btnOk.Click();
  EXPECT_EQ(f.ModalResult(), platform::TModalResult::mrOk);
  EXPECT_EQ(g.FZeitNrOfDays, 0);
  EXPECT_EQ(g.FZeitExpKind, spekNrOfDays);
  EXPECT_TRUE(g.FNettoErloes);
  EXPECT_EQ(g.FUmsatzWWSKrit3, 9);
  EXPECT_TRUE(g.FAuswahlExpRechner.FGleicheAuswahl);
  EXPECT_EQ(g.FAuswahlExpRechner.FAuswahlZeiten.FVorgehen, eraRechnerWhitelist);
  EXPECT_THAT(g.FAuswahlExpRechner.FAuswahlZeiten.FRNrList, ElementsAre(11));
  // The sales selection is not taken from its frame while one serves both.
  EXPECT_THAT(g.FAuswahlExpRechner.FAuswahlUmsaetze.FRNrList, ElementsAre(21));

  // Back: the sales frame shows the working-time selection; switching off shows both tabs.
  TfrmZuveZEZ h;
  h.SetZuveZez(&g);
  EXPECT_TRUE(h.chbGleicheRechnerAuswahlZeitenUmsaetze.Checked());
  // With one selection for both, the sales frame is filled from the working-time selection:
  // whitelist with till 11 at index 0.
  EXPECT_EQ(h.FilialAuswahlFrame_Umsaetze.cmbVorgehen.ItemIndex(), 3);
  EXPECT_TRUE(h.FilialAuswahlFrame_Umsaetze.RechnerAuswahlView.clbRechner.Checked(0));
  h.chbGleicheRechnerAuswahlZeitenUmsaetze.Dispatch("check", false);
  EXPECT_TRUE(h.tsFilAuswahlUmsaetze.Visible());
  EXPECT_EQ(h.pgcFilAuswahl.ActivePageIndex(), 1);
  // No message in the whole test: every OK passed TestData.
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace vela::generators
