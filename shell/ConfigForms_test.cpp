/*
 * Drives the settings dialog of a test generator through its form controls as a user would, and
 * checks what reaches the configuration store. Each test posts ConfigMaskeExecute as an
 * application task. The driver's Then steps then act, in order, on the forms on top until Run
 * returns.
 */
#include "shell/ConfigForms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/VODOveerator.h"
#include "shell/testing/FormsFixture.h"

namespace vela::shell {
namespace {

using Lines = std::vector<std::string>;

class ConfigFormsTest : public vela::testing::FormsFixture {
 protected:
  std::unique_ptr<framework::TVODOveerator> gen = vela::testing::ShellTestClass(0).create();
  host::StoreAddress at = GeneratorAt("MDEDAUDE");
};

// The store's dialogs through the frame's buttons: save under a name, load it, delete it.
TEST_F(ConfigFormsTest, SaveLoadAndDeleteNamedConfigurations) {
  // A default (empty-name) and a named configuration are stored beforehand; the default must come
  // through the test unchanged.
  h.Configs().Save(at, "", {"ANZAHL=1"});
  h.Configs().Save(at, "ALT", {"ANZAHL=2", "DATEI=alt.txt"});
  gen->Init("");
  bool confirmed = true;
  platform::TForm* dlg = nullptr;
  d.Then([&] { app.PostTask([&] { confirmed = gen->ConfigMaskeExecute(); }); })
      .Then([&] {
        dlg = app.TopForm();
        d.Change(*dlg, "memEinstellungen", "ANZAHL=5\n\nDATEI=neu.txt");
        d.Click(*dlg, "btnSpeichern");
      })
      .Then([&] {
        platform::TForm* ask = app.TopForm();
        ASSERT_EQ(ask->Caption(), "Konfiguration speichern unter");
        d.Change(*ask, "edName", "meier");
        d.Click(*ask, "btnOk");
      })
      .Then([&] { d.Click(*dlg, "btnLaden"); })
      .Then([&] {
        platform::TForm* ask = app.TopForm();
        auto* list = dynamic_cast<platform::TListBox*>(ask->FindControl("lbNamen"));
        ASSERT_NE(list, nullptr);
        // Names appear upper-cased and the empty name as (Standard): "meier" was saved as MEIER.
        EXPECT_EQ(list->Items(), (Lines{"(Standard)", "ALT", "MEIER"}));
        // Index 1 is ALT, so its lines replace the edited ones in the memo.
        d.Select(*ask, "lbNamen", 1);
        d.Click(*ask, "btnOk");
      })
      .Then([&] {
        auto* memo = dynamic_cast<platform::TMemo*>(dlg->FindControl("memEinstellungen"));
        EXPECT_EQ(memo->Lines(), (Lines{"ANZAHL=2", "DATEI=alt.txt"}));
        d.Click(*dlg, "btnLoeschen");
      })
      .Then([&] {
        // The list again starts with (Standard), so index 1 is still ALT, which the double-click
        // deletes.
        d.DblClick(*app.TopForm(), "lbNamen", 1);  // ALT
      })
      .Then([&] { d.Click(*dlg, "btnZurueck"); })
      .Run();
  // Zurück ends the dialog with a false result, and the default configuration is not overwritten
  // by the edits.
  EXPECT_FALSE(confirmed);
  const Lines meier = h.Configs().Load(at, "MEIER").value_or(Lines{});
  EXPECT_THAT(meier, ::testing::Contains("ANZAHL=5"));
  EXPECT_THAT(meier, ::testing::Contains("DATEI=neu.txt"));
  EXPECT_FALSE(h.Configs().Exists(at, "ALT"));
  EXPECT_EQ(h.Configs().Load(at, ""), (Lines{"ANZAHL=1"}));
  // The frame stays with the generator, off the form that is gone.
  EXPECT_EQ(app.TopForm(), nullptr);
}

TEST_F(ConfigFormsTest, ClosingTheWindowCancelsTheDialog) {
  gen->Init("");
  bool confirmed = true;
  d.Then([&] { app.PostTask([&] { confirmed = gen->ConfigMaskeExecute(); }); })
      .Then([&] { d.Send(*app.TopForm(), "", "close"); })
      .Run();
  EXPECT_FALSE(confirmed);
}

}  // namespace
}  // namespace vela::shell
