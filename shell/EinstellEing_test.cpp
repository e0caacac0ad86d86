/*
 * Drives the selection dialog through the test fixture's store and UI driver, checking what it
 * lists, marks, saves and enables. Stored lines are placed under SelectionAt(false) or
 * SelectionAt(true) before a dialog loads. The modal tests post ShowModal as a task and then act
 * on the open form step by step. After the run, the tests read back both the store and the final
 * marks.
 */
#include "shell/EinstellEing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/testing/LogView.h"
#include "platform/Dialogs.h"
#include "shell/testing/FormsFixture.h"

namespace vela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

class EinstEingabeTest : public vela::testing::FormsFixture {
 protected:
  // Marks gives one bool per list item in list order, so expected vectors follow the registration
  // order FREQMESS, MDEDAUDE, WEBSHOP.
  std::vector<bool> Marks(const TfrmEinstEingabe& f) {
    std::vector<bool> marks;
    for (size_t i = 0; i < f.sclbVODOves.Count(); ++i) marks.push_back(f.sclbVODOves.Checked(i));
    return marks;
  }
};

TEST_F(EinstEingabeTest, ListsTheGeneratorsOfTheModeInRegistrationOrder) {
  TfrmEinstEingabe exp;
  exp.Einstellungen_Laden();
  // Items appear in registration order, each as its caption with the scheduler name in brackets.
  EXPECT_EQ(exp.sclbVODOves.Items(), (Lines{"Frequenzmessung (FREQMESS)", "MDE Daude (MDEDAUDE)",
                                            "Onlineshop-Export (WEBSHOP)"}));
  EXPECT_EQ(exp.Caption(), "Auswahl der Daten-Generatoren");

  TfrmEinstEingabe imp;
  imp.FProgrammModus = framework::TProgrammModus::pmImport;
  imp.Einstellungen_Laden();
  // The importer mode lists only the importers, and its title goes to both the window and the
  // header label.
  EXPECT_EQ(imp.sclbVODOves.Items(), (Lines{"Bildimport (BILDIMPORT)"}));
  EXPECT_EQ(imp.Caption(), "Auswahl der Daten-Importer");
  EXPECT_EQ(imp.pnlHeadBG.Caption(), "Auswahl der Daten-Importer");
}

TEST_F(EinstEingabeTest, StoredLinesCheckTheirEntries) {
  struct Case {
    Lines stored;
    std::vector<bool> marks;  // FREQMESS, MDEDAUDE, WEBSHOP
  };
  // Each case stores its lines, then a new dialog loads them; the name is compared after blanks
  // are removed, while the value must be exactly "1".
  const Case cases[] = {
      {{}, {false, false, false}},
      {{"FREQMESS=1", "WEBSHOP=1"}, {true, false, true}},
      {{"MDEDAUDE =1"}, {false, true, false}},                  // blanks in the name are removed
      {{" mde daude=1"}, {false, true, false}},                 // and case is ignored
      {{"WEBSHOP=0", "FREQMESS=true"}, {false, false, false}},  // only "1" checks
      {{"WEBSHOP=0", "WEBSHOP=1"}, {false, false, false}},      // the first line decides
      {{"UNBEKANNT=1", "ohne Gleichheitszeichen", "MDEDAUDE=1"}, {false, true, false}},
      {{"WEBSHOP= 1"}, {false, false, false}},  // the value is compared as it is
  };
  // SCOPED_TRACE prints the stored lines, so a failing case shows which input it came from.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    h.Configs().Save(SelectionAt(false), "", c.stored);
    TfrmEinstEingabe f;
    f.Einstellungen_Laden();
    EXPECT_EQ(Marks(f), c.marks);
  }
}

TEST_F(EinstEingabeTest, OkStoresTheCheckedEntriesUnderTheModesEntry) {
  h.Configs().Save(SelectionAt(false), "", {"MDEDAUDE=1"});
  TfrmEinstEingabe exp;
  exp.Einstellungen_Laden();
  platform::TModalResult result = platform::TModalResult::mrNone;
  d.Then([&] { app.PostTask([&] { result = exp.ShowModal(); }); })
      .Then([&] {
        // Checks are made in the order 2, then 0; the stored lines below still follow list order.
        d.CheckItem(exp, "sclbVODOves", 2, true);
        d.CheckItem(exp, "sclbVODOves", 0, true);
        d.CheckItem(exp, "sclbVODOves", 1, false);
        d.Click(exp, "sbtnOk");
      })
      .Run();
  EXPECT_EQ(result, platform::TModalResult::mrOk);
  // MDEDAUDE was unchecked and is left out entirely rather than stored as "=0".
  EXPECT_EQ(h.Configs().Load(SelectionAt(false), ""), (Lines{"FREQMESS=1", "WEBSHOP=1"}));
  EXPECT_EQ(Marks(exp), (std::vector<bool>{true, false, true}));
  // The exporter's OK writes nothing under the importer's entry.
  EXPECT_FALSE(h.Configs().Load(SelectionAt(true), "").has_value());

  TfrmEinstEingabe imp;
  imp.FProgrammModus = framework::TProgrammModus::pmImport;
  imp.Einstellungen_Laden();
  d.Then([&] { app.PostTask([&] { result = imp.ShowModal(); }); })
      .Then([&] {
        d.Click(imp, "sbtnFuellen");
        d.Click(imp, "sbtnOk");
      })
      .Run();
  EXPECT_EQ(h.Configs().Load(SelectionAt(true), ""), (Lines{"BILDIMPORT=1"}));
  // Saving the importer's set leaves the exporter's stored lines untouched.
  EXPECT_EQ(h.Configs().Load(SelectionAt(false), ""), (Lines{"FREQMESS=1", "WEBSHOP=1"}));
}

TEST_F(EinstEingabeTest, CancelRestoresTheStoredMarks) {
  h.Configs().Save(SelectionAt(false), "", {"WEBSHOP=1"});
  TfrmEinstEingabe f;
  f.Einstellungen_Laden();
  platform::TModalResult result = platform::TModalResult::mrNone;
  d.Then([&] { app.PostTask([&] { result = f.ShowModal(); }); })
      .Then([&] {
        d.Click(f, "sbtnLeeren");
        d.CheckItem(f, "sclbVODOves", 0, true);
      })
      .Then([&] {
        // Before cancelling, the unsaved marks are {true, false, false}.
        EXPECT_EQ(Marks(f), (std::vector<bool>{true, false, false}));
        d.Click(f, "sbtnAbbrechen");
      })
      .Run();
  EXPECT_EQ(result, platform::TModalResult::mrCancel);
  // After Cancel the marks are reloaded from the store, so only WEBSHOP is checked again, and the
  // store is unchanged.
  EXPECT_EQ(Marks(f), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(h.Configs().Load(SelectionAt(false), ""), (Lines{"WEBSHOP=1"}));
}

TEST_F(EinstEingabeTest, ActionsFollowTheMarksAndTheSelection) {
  TfrmEinstEingabe f;
  f.Einstellungen_Laden();
  d.Then([&] { app.PostTask([&] { f.ShowModal(); }); })
      .Then([&] {
        EXPECT_TRUE(f.actAlles.Enabled());
        EXPECT_FALSE(f.actLeeren.Enabled());
        EXPECT_FALSE(f.actBearbeiten.Enabled());  // nothing selected
        // A click on a disabled action has no effect, so nothing is unchecked here.
        d.Click(f, "sbtnLeeren");                 // disabled: ignored
        d.Click(f, "sbtnFuellen");
        d.Select(f, "sclbVODOves", 1);
      })
      .Then([&] {
        EXPECT_FALSE(f.actAlles.Enabled());
        // Disabling the action also disables its linked button and menu item.
        EXPECT_FALSE(f.sbtnFuellen.Enabled());
        EXPECT_FALSE(f.Alleanwhlen1.Enabled());
        EXPECT_TRUE(f.actLeeren.Enabled());
        EXPECT_TRUE(f.actBearbeiten.Enabled());
        d.CheckItem(f, "sclbVODOves", 0, false);
      })
      .Then([&] {
        // After one item is unchecked, both "select all" and "clear all" are enabled.
        EXPECT_TRUE(f.actAlles.Enabled());
        EXPECT_TRUE(f.actLeeren.Enabled());
        d.Click(f, "sbtnAbbrechen");
      })
      .Run();

  TfrmEinstEingabe imp;
  imp.FProgrammModus = framework::TProgrammModus::pmImport;
  imp.Einstellungen_Laden();
  imp.sclbVODOves.SetItemIndex(0);
  imp.Aktivitaet_Knoepfe();
  // With item 0 selected, editing stays disabled because that entry has no editor class.
  EXPECT_FALSE(imp.actBearbeiten.Enabled());  // the importer has no launcher
}

TEST_F(EinstEingabeTest, DoubleClickEditsAndSavesTheDefaultConfigurationOnly) {
  h.Configs().Save(GeneratorAt("WEBSHOP"), "", {"ANZAHL=4"});
  // A named configuration is stored beside the default to prove the double click never touches it.
  h.Configs().Save(GeneratorAt("WEBSHOP"), "MEIER", {"ANZAHL=9"});
  TfrmEinstEingabe f;
  f.Einstellungen_Laden();
  d.Then([&] { app.PostTask([&] { f.ShowModal(); }); })
      .Then([&] { d.DblClick(f, "sclbVODOves", 2); })
      .Then([&] {
        platform::TForm* dlg = app.TopForm();
        ASSERT_NE(dlg, nullptr);
        // The editor opens on the default configuration's lines, here "ANZAHL=4".
        EXPECT_EQ(dlg->Caption(), "Konfiguration für Onlineshop-Export");
        EXPECT_EQ(dlg->SetupName(), "WEBSHOP");
        auto* memo = dynamic_cast<platform::TMemo*>(dlg->FindControl("memEinstellungen"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Lines(), (Lines{"ANZAHL=4"}));
        d.Change(*dlg, "memEinstellungen", "ANZAHL=7\nDATEI=web.txt\n");
        d.Click(*dlg, "btnWeiter");
      })
      .Then([&] {
        // After Next the editor has closed and the selection dialog is on top again.
        EXPECT_EQ(app.TopForm(), &f);
        d.Click(f, "sbtnAbbrechen");
      })
      .Run();
  const Lines stored = h.Configs().Load(GeneratorAt("WEBSHOP"), "").value_or(Lines{});
  EXPECT_THAT(stored, ::testing::Contains("ANZAHL=7"));
  EXPECT_THAT(stored, ::testing::Contains("DATEI=web.txt"));
  // The named configuration keeps its value; only the default one was changed.
  EXPECT_EQ(h.Configs().Load(GeneratorAt("WEBSHOP"), "MEIER"), (Lines{"ANZAHL=9"}));
  EXPECT_THAT(vela::testing::ErrorLines(h), IsEmpty());
}

TEST_F(EinstEingabeTest, BackLeavesTheSettingsAndNextStaysOpenOnUnusableValues) {
  h.Configs().Save(GeneratorAt("MDEDAUDE"), "", {"ANZAHL=4"});
  TfrmEinstEingabe f;
  f.Einstellungen_Laden();
  d.Then([&] { app.PostTask([&] { f.ShowModal(); }); })
      .Then([&] { d.DblClick(f, "sclbVODOves", 1); })
      .Then([&] {
        platform::TForm* dlg = app.TopForm();
        // A non-numeric ANZAHL is refused, so Next keeps the editor open.
        d.Change(*dlg, "memEinstellungen", "ANZAHL=viele");
        d.Click(*dlg, "btnWeiter");
      })
      .Then([&] {
        platform::TForm* dlg = app.TopForm();
        EXPECT_EQ(dlg->Name(), "frmKonfiguration");  // still open
        d.Click(*dlg, "btnZurueck");
      })
      .Then([&] { d.Click(f, "sbtnAbbrechen"); })
      .Run();
  const Lines stored = h.Configs().Load(GeneratorAt("MDEDAUDE"), "").value_or(Lines{});
  // Leaving with Back keeps the stored default value ANZAHL=4.
  EXPECT_THAT(stored, ::testing::Contains("ANZAHL=4"));
}

}  // namespace
}  // namespace vela::shell
