// Named configurations through the real store, the settings frame's buttons, the generic
// settings dialog and the launcher; the dialogs are the toolkit's, driven as the display would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/VODOveerator.h"
#include "framework/VODOveeratorEdit.h"
#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/testing/TempSuite.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/testing/FormDriver.h"

namespace vela::framework {
namespace {

using platform::TModalResult;
using ::testing::ElementsAre;
using testing::ErrorLines;
using ::testing::IsEmpty;
using testing::TTestGen;
using Lines = std::vector<std::string>;

// TTestGen reports kDaude as its store address, and the manifest generator's settings end up under
// kMobile.
const host::StoreAddress kDaude{"VELA", "MDEDAUDE", "VODOVE"};
const host::StoreAddress kMobile{"VELA", "MOBILEAPP", "VODOVE"};

// Each test works on a fresh temporary suite, so stored configurations and error lines never carry
// over between tests.
class NamedConfigTest : public ::testing::Test {
 protected:
  Lines Stored(const host::StoreAddress& at, const std::string& name) {
    // Returns the single line "<keine>" when nothing is stored, so a missing configuration can be
    // told apart from an empty one.
    return h.Configs().Load(at, name).value_or(Lines{"<keine>"});
  }
  vela::testing::TempSuite suite;
  // Bound after suite because the members are initialised in declaration order, so suite exists
  // when host() is called.
  host::Host& h = suite.host();
};

TEST_F(NamedConfigTest, InitLoadsTheUpperCasedUserConfigurationOrTheDefault) {
  h.Configs().Save(kDaude, "", {"ANZAHL=2"});
  h.Configs().Save(kDaude, "KASSE", {"ANZAHL=7", "LISTE0=a", "LISTE1=b"});
  struct Case {
    const char* user;
    int anzahl;
    const char* cfg_user;
    size_t liste;
  };
  // "kasse" loads KASSE, with ANZAHL=7 and two list entries. Both the empty and the blank-only
  // name fall back to the default configuration with ANZAHL=2 and leave the configuration user
  // name empty.
  for (const Case& c : {Case{"kasse", 7, "KASSE", 2}, Case{"", 2, "", 0}, Case{"   ", 2, "", 0}}) {
    SCOPED_TRACE(std::string("user '") + c.user + "'");
    // A new generator per case, so values read in one case cannot mask a failed load in the next.
    TTestGen g;
    g.Init(c.user);
    EXPECT_EQ(g.StoreAddress(), kDaude);
    EXPECT_EQ(g.FAnzahl, c.anzahl);
    EXPECT_EQ(g.CfgUsername(), c.cfg_user);
    EXPECT_EQ(g.FListe.size(), c.liste);
  }
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// Asking for a name that is not stored does not fall back to the stored default configuration; the
// generator keeps its own defaults and logs one error.
TEST_F(NamedConfigTest, MissingNamedConfigurationKeepsTheDesignDefaults) {
  h.Configs().Save(kDaude, "", {"ANZAHL=2"});
  h.Configs().Save(kDaude, "MEIER", {"ANZAHL=4"});
  TTestGen g;
  g.Init("niemand");
  EXPECT_EQ(g.FAnzahl, 3);  // the class default, not the stored default configuration
  EXPECT_THAT(g.Config().Lines(), IsEmpty());
  // The entry names the missing configuration and the ones there are.
  EXPECT_THAT(ErrorLines(h), ElementsAre("TVODOveerator.Config_Load: Could not find given "
                                         "configuration! Konfiguration \"NIEMAND\" fehlt; "
                                         "vorhanden: (Standard), MEIER"));
}

// Control characters become \x escapes in upper-case hex while printable text, umlauts included,
// stays as it is; an empty name list reads "keine".
TEST_F(NamedConfigTest, NamesFromTheSuiteAreShownWithoutControlCharacters) {
  EXPECT_EQ(framework::PrintableName("A\r\nB\x1b[31m"), "A\\x0D\\x0AB\\x1B[31m");
  EXPECT_EQ(framework::PrintableName("ÜBER 2"), "ÜBER 2");
  EXPECT_EQ(framework::MissingConfigurationText("X", {}),
            "Konfiguration \"X\" fehlt; vorhanden: keine");
}

// In batch mode neither an explicit save under another name nor Done writes anything, and the
// configuration user name stays KASSE. A second generator with FForceSave set does write on Done.
TEST_F(NamedConfigTest, BatchModeNeverSavesUnlessForced) {
  h.Configs().Save(kDaude, "KASSE", {"ANZAHL=7"});
  TTestGen g;
  g.Init("KASSE");
  g.SetBatchMode(true);
  g.FAnzahl = 99;
  g.Config_Save("ANDERE");
  g.Done("KASSE");
  EXPECT_EQ(Stored(kDaude, "KASSE"), Lines{"ANZAHL=7"});
  EXPECT_FALSE(h.Configs().Exists(kDaude, "ANDERE"));
  EXPECT_EQ(g.CfgUsername(), "KASSE");

  TTestGen forced;
  forced.Init("KASSE");
  forced.SetBatchMode(true);
  forced.FForceSave = true;
  forced.FAnzahl = 8;
  forced.Done("KASSE");
  // The count is the second stored line here, so the forced save writes another line ahead of it.
  EXPECT_EQ(h.Configs().Load(kDaude, "KASSE")->at(1), "ANZAHL=8");
}

// A user name is accepted in any case and stored upper-cased. Values written by Done are read back
// after the suite is reopened. Shortening the list from three entries to one leaves no LISTE1 line
// behind.
TEST_F(NamedConfigTest, SavedSettingsSurviveARestartAndListsShrink) {
  {
    TTestGen g;
    g.Init("lager");
    g.FListe = {"10", "20", "30"};
    g.FFehler = true;
    g.Done("lager");
    EXPECT_EQ(g.CfgUsername(), "LAGER");
  }
  // Reopening between the scopes means the later generators can only get the values from the
  // store.
  suite.Reopen();
  {
    TTestGen g;
    g.Init("LAGER");
    EXPECT_EQ(g.FListe, (Lines{"10", "20", "30"}));
    EXPECT_TRUE(g.FFehler);
    g.FListe = {"40"};
    g.Done("LAGER");
  }
  TTestGen g;
  g.Init("Lager");
  EXPECT_EQ(g.FListe, Lines{"40"});
  // ReadList stops at the first missing number, and the Has check confirms the old second entry
  // was removed rather than merely skipped.
  EXPECT_EQ(g.Config().ReadList("LISTE"), Lines{"40"});
  EXPECT_FALSE(g.Config().Has("LISTE1"));
}

// A generator whose settings are kept and checked by its manifest.
class TTestMani : public TExporterMani {
 public:
  // The descriptor's kind 31 is what TManiGen reports as its own kind, through its link to this
  // class.
  static const TExporterManiClass& Class() {
    static const TExporterManiClass cls{
        .name = "TTestMani", .create = [] { return std::make_unique<TTestMani>(); }, .kind = 31};
    return cls;
  }
  TTestMani() : TExporterMani(Class()) {}
  void Verarbeiten(bool, std::string_view user, const TExporterRunCallbacks& cb) override {
    // The file name is built from the user name, so an empty user gives "mani-.txt".
    cb.set_file_name("mani-" + std::string(user) + ".txt");
    // Each pass calls progress first and then bumps records, ending when records reaches 3. That
    // makes three progress calls, the set count the test expects. If progress returns false the
    // loop stops without counting.
    while (cb.progress() && ++records < 3) {
    }
  }
  bool TestProperties(TTestPropertiesParams& params, std::string& message,
                      std::string& focus) override {
    // A substring search, so any text containing "ANZAHL=0", such as "ANZAHL=05", also fails the
    // check.
    if (text.find("ANZAHL=0") == std::string::npos) return true;
    // On failure it sets the message and the name of the control to focus; the dialog test expects
    // that control to take the focus and the message to be logged.
    params.has_message = true;
    message = "Die Anzahl muss größer als 0 sein.";
    focus = "edtAnzahl";
    return false;
  }
  std::string Properties_2_Config() override { return text; }
  // The generator passes its configuration in as text; after Init the test sees it as one line
  // with a trailing newline.
  void Config_2_Properties(std::string_view t) override { text = t; }
  std::string text;
  // Counts the records the last run went through; not reset between runs.
  int records = 0;
};

// A generator that delegates its settings to TTestMani through the exporter manifest class in its
// descriptor.
class TManiGen : public TVODOveerator {
 public:
  static const TVODOveeratorClass& Class() {
    static const TVODOveeratorClass cls{.name = "TManiGen",
                                        .create = [] { return std::make_unique<TManiGen>(); },
                                        .exporter_mani_class = &TTestMani::Class()};
    return cls;
  }
  TManiGen() : TVODOveerator(Class()) {}
  // The downcast relies on the descriptor naming TTestMani's class, so the manifest
  // ExporterMani_GoC returns is a TTestMani.
  TTestMani& Mani() { return static_cast<TTestMani&>(*ExporterMani_GoC()); }
  // Exposes strConfig so tests can change the settings list directly.
  SettingsList& Config() { return strConfig; }
  using TVODOveerator::Config_Save;
  // The field the manifest's check names; added to the frame when the dialog is prepared.
  std::unique_ptr<platform::TEdit> edtAnzahl;

 protected:
  // Left empty, so this generator has no files to clear.
  void FilesClear() override {}
  void ConfigFrame_Prepare(TConfigFrame& frame) override {
    // The control is created only once and takes the frame as its parent, so preparing the dialog
    // again reuses the same edit.
    if (!edtAnzahl) edtAnzahl = std::make_unique<platform::TEdit>(&frame, "edtAnzahl");
  }
};

// The manifest takes the stored settings at Init and produces the file name and set count. Because
// Config_SaveOnDone is false, Done leaves the stored ANZAHL=4 even though the settings list was
// changed.
TEST_F(NamedConfigTest, ManifestTakesSettingsRunsAndIsNotSavedOnDone) {
  h.Configs().Save(kMobile, "", {"ANZAHL=4"});
  TManiGen g;
  EXPECT_EQ(g.VODOveerator(), 31);
  EXPECT_FALSE(g.Config_SaveOnDone());
  g.Init("");
  EXPECT_EQ(g.Mani().text, "ANZAHL=4\n");
  g.Verarbeiten_Start();
  g.Verarbeiten();
  EXPECT_EQ(g.CurrentFile(), "mani-.txt");
  EXPECT_EQ(g.SetCount(), 3);
  g.Config().SetLines({"ANZAHL=5"});
  g.Done("");
  EXPECT_EQ(Stored(kMobile, ""), Lines{"ANZAHL=4"});
}

// The settings frame and the store's dialogs on this thread's application, with the user's
// actions posted as the display posts them.
class FrameTest : public NamedConfigTest {
 protected:
  // Reads the frame's settings memo line by line.
  static Lines MemoLines(TConfigFrame& frame) { return frame.memEinstellungen.Lines(); }
  // Runs a frame button's handler on the user-interface thread, as a click would.
  void Press(platform::TButton& button) {
    // The task holds the button by reference, so the button has to outlive the task.
    app.PostTask([&button] { button.Click(); });
  }

  platform::TApplication app;
  // Built on app, which must be declared first so it exists when the driver is constructed.
  platform::testing::FormDriver d{app};
};

// The first Next with ANZAHL=0 fails the manifest check. The dialog stays open, the focus moves to
// edtAnzahl, the settings keep ANZAHL=4 and one message is logged. The second Next with ANZAHL=6
// passes, closes the dialog, returns true and stores the value.
TEST_F(FrameTest, NextKeepsTheDialogOpenWhileTheTestFails) {
  h.Configs().Save(kMobile, "", {"ANZAHL=4"});
  TManiGen g;
  g.Init("");
  bool confirmed = false;
  platform::TForm* dlg = nullptr;
  std::vector<TModalResult> after_click;
  // Execute is posted to the application, so each later step runs while the modal dialog is
  // showing; its return value is read only after Run finishes.
  d.Then([&] { app.PostTask([&] { confirmed = TVODOveeratorEdit().Execute(g); }); })
      .Then([&] {
        dlg = app.TopForm();
        ASSERT_NE(dlg, nullptr);
        // The frame is hosted on the dialog that is now topmost.
        EXPECT_EQ(g.ConfigFrame()->Form(), dlg);
        EXPECT_EQ(dlg->Name(), "frmKonfiguration");
        EXPECT_EQ(dlg->Caption(), "Konfiguration für Mobile App");
        EXPECT_EQ(dlg->SetupName(), "MOBILEAPP");
        EXPECT_EQ(dlg->ClientWidth(), 800);
        EXPECT_EQ(dlg->ClientHeight(), 600);
        EXPECT_TRUE(g.ConfigFrame()->pnlKonfigBtns.Visible());
        EXPECT_TRUE(g.ConfigFrame()->pnlNavBtns.Visible());
        EXPECT_EQ(MemoLines(*g.ConfigFrame()), Lines{"ANZAHL=4"});
        d.Change(*dlg, "memEinstellungen", "ANZAHL=0");
        d.Click(*dlg, "btnWeiter");
      })
      .Then([&] {
        after_click.push_back(dlg->ModalResult());
        EXPECT_EQ(dlg->FocusedControl(), "edtAnzahl");
        EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=4"});
        d.Change(*dlg, "memEinstellungen", "ANZAHL=6");
        d.Click(*dlg, "btnWeiter");
      })
      .Run();
  EXPECT_TRUE(confirmed);
  // Only one result was recorded, because the second click closes the dialog and no step runs
  // after it.
  EXPECT_THAT(after_click, ElementsAre(TModalResult::mrNone));
  EXPECT_EQ(g.ConfigFrame()->Parent(), nullptr);  // taken off the form before the form went
  EXPECT_EQ(app.TopForm(), nullptr);
  EXPECT_EQ(Stored(kMobile, ""), Lines{"ANZAHL=6"});
  std::vector<host::MessageLogEntry> shown = h.Msgs().Entries();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].group, "STANDARD");
  EXPECT_EQ(shown[0].number, 994);
  EXPECT_EQ(shown[0].text, "Die Anzahl muss größer als 0 sein.");
}

// Back cancels, so Execute returns false and the edited memo text never reaches FAnzahl; Done then
// stores the unchanged value.
TEST_F(FrameTest, LauncherCancelKeepsPropertiesSoDoneSavesThemUnchanged) {
  h.Configs().Save(kDaude, "", {"ANZAHL=4"});
  TTestGen g;
  g.Init("");
  bool confirmed = true;
  // The launcher is made through its class descriptor's factory rather than built directly.
  std::unique_ptr<TVODOveeratorEdit> launcher = TVODOveeratorEdit::Class().create();
  d.Then([&] { app.PostTask([&] { confirmed = launcher->Execute(g); }); })
      .Then([&] {
        d.Change(*app.TopForm(), "memEinstellungen", "ANZAHL=9");
        d.Click(*app.TopForm(), "btnZurueck");
      })
      .Run();
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(g.FAnzahl, 4);
  g.Done("");
  EXPECT_EQ(h.Configs().Load(kDaude, "")->at(1), "ANZAHL=4");
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// Closing the window and Escape cancel; Enter belongs to the memo and confirms nothing.
TEST_F(FrameTest, ClosingTheWindowOrEscapeCancelsTheDialog) {
  // The same flow twice: once through the window's close request and once through the Escape key.
  for (const char* how : {"close", "Escape"}) {
    SCOPED_TRACE(how);
    TTestGen g;
    g.Init("");
    bool confirmed = true;
    d.Then([&] { app.PostTask([&] { confirmed = g.ConfigMaskeExecute(); }); })
        .Then([&] { d.Key(*app.TopForm(), "Enter"); })
        .Then([&] {
          ASSERT_NE(app.TopForm(), nullptr);
          EXPECT_EQ(app.TopForm()->Name(), "frmKonfiguration");
          if (std::string_view(how) == "close") {
            d.Send(*app.TopForm(), "", "close");
          } else {
            d.Key(*app.TopForm(), "Escape");
          }
        })
        .Run();
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(app.TopForm(), nullptr);
  }
  // Neither way of cancelling saved anything, so no default configuration was created.
  EXPECT_FALSE(h.Configs().Exists(kDaude, ""));
}

// The store's dialogs through the frame's buttons on the open dialog: save under a name, load
// another, delete it, leave with back.
TEST_F(FrameTest, SaveLoadAndDeleteFromTheOpenDialog) {
  h.Configs().Save(kDaude, "", {"ANZAHL=1"});
  h.Configs().Save(kDaude, "ALT", {"ANZAHL=2", "DATEI=alt.txt"});
  TTestGen g;
  g.Init("");
  bool confirmed = true;
  platform::TForm* dlg = nullptr;
  d.Then([&] { app.PostTask([&] { confirmed = g.ConfigMaskeExecute(); }); })
      .Then([&] {
        dlg = app.TopForm();
        // The blank line in the memo is absent from what ends up stored under MEIER.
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
        ASSERT_EQ(ask->Caption(), "Konfiguration laden");
        auto* list = dynamic_cast<platform::TListBox*>(ask->FindControl("lbNamen"));
        ASSERT_NE(list, nullptr);
        // The default configuration is listed as "(Standard)" ahead of the named ones, and the
        // name saved as "meier" appears upper-cased.
        EXPECT_EQ(list->Items(), (Lines{"(Standard)", "ALT", "MEIER"}));
        d.Select(*ask, "lbNamen", 1);
        d.Click(*ask, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(MemoLines(*g.ConfigFrame()), (Lines{"ANZAHL=2", "DATEI=alt.txt"}));
        d.Click(*dlg, "btnLoeschen");
      })
      .Then([&] {
        ASSERT_EQ(app.TopForm()->Caption(), "Konfiguration löschen");
        // A double-click on a list entry deletes it without pressing OK.
        d.DblClick(*app.TopForm(), "lbNamen", 1);  // ALT
      })
      .Then([&] { d.Click(*dlg, "btnZurueck"); })
      .Run();
  // Back returns false and writes nothing, so the stored default keeps ANZAHL=1 even though other
  // settings were loaded into the memo.
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(Stored(kDaude, "MEIER"), (Lines{"ANZAHL=5", "DATEI=neu.txt"}));
  EXPECT_FALSE(h.Configs().Exists(kDaude, "ALT"));
  EXPECT_EQ(Stored(kDaude, ""), (Lines{"ANZAHL=1"}));
  EXPECT_EQ(app.TopForm(), nullptr);
}

// The frame's buttons while it sits on no form: the store's dialogs work, back and next do
// nothing.
TEST_F(FrameTest, StoreButtonsLoadSaveAndDeleteNamedConfigurations) {
  // Only a named configuration is stored, so no default entry appears in the load list.
  h.Configs().Save(kMobile, "FILIALE1", {"ANZAHL=1"});
  TManiGen g;
  g.Init("");
  // The frame exists after Init even though no dialog has been shown.
  TConfigFrame* frame = g.ConfigFrame();
  ASSERT_NE(frame, nullptr);
  // Builds a step that checks the topmost form's caption and then acts on it. Caption and act are
  // captured by value because the step runs after answer has returned.
  auto answer = [&](std::string caption, std::function<void(platform::TForm&)> act) {
    return [this, caption, act] {
      platform::TForm* ask = app.TopForm();
      ASSERT_NE(ask, nullptr);
      ASSERT_EQ(ask->Caption(), caption);
      act(*ask);
    };
  };
  d.Then([&] { Press(frame->btnLaden); })
      .Then(answer("Konfiguration laden",
                   [&](platform::TForm& ask) {
                     auto* list = dynamic_cast<platform::TListBox*>(ask.FindControl("lbNamen"));
                     ASSERT_NE(list, nullptr);
                     EXPECT_EQ(list->Items(), Lines{"FILIALE1"});
                     d.DblClick(ask, "lbNamen", 0);
                   }))
      .Then([&] {
        EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=1"});
        EXPECT_EQ(MemoLines(*frame), Lines{"ANZAHL=1"});
        // Loading also makes the loaded name the configuration user name.
        EXPECT_EQ(g.GetCfgUsername("Manuell"), "FILIALE1");
        // Fails the manifest's check: no dialog, nothing saved.
        frame->memEinstellungen.SetText("ANZAHL=0");
        Press(frame->btnSpeichern);
      })
      .Then([&] {
        // A failed check shows no save dialog, so nothing is on top and no NEU configuration
        // exists.
        EXPECT_EQ(app.TopForm(), nullptr);
        EXPECT_FALSE(h.Configs().Exists(kMobile, "NEU"));
        frame->memEinstellungen.SetText("ANZAHL=2");
        Press(frame->btnSpeichern);
      })
      .Then(answer("Konfiguration speichern unter",
                   [&](platform::TForm& ask) {
                     d.Change(ask, "edName", "neu");
                     d.Click(ask, "btnOk");
                   }))
      .Then([&] {
        EXPECT_EQ(Stored(kMobile, "NEU"), Lines{"ANZAHL=2"});
        // Saving under a name also makes it the configuration user name.
        EXPECT_EQ(g.GetCfgUsername("Manuell"), "NEU");
        Press(frame->btnLoeschen);
      })
      .Then(answer("Konfiguration löschen",
                   [&](platform::TForm& ask) {
                     d.Select(ask, "lbNamen", 0);  // FILIALE1
                     d.Click(ask, "btnOk");
                   }))
      .Then([&] {
        EXPECT_FALSE(h.Configs().Exists(kMobile, "FILIALE1"));
        EXPECT_TRUE(h.Configs().Exists(kMobile, "NEU"));
        Press(frame->btnLaden);
      })
      .Then(answer("Konfiguration laden",
                   [&](platform::TForm& ask) { d.Click(ask, "btnAbbrechen"); }))
      .Then([&] {
        EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=2"});
        // With the frame on no form, next and back do nothing; no form is on top afterwards.
        Press(frame->btnWeiter);
        Press(frame->btnZurueck);
      })
      .Run();
  // The default configuration was never written, so Stored gives its placeholder.
  EXPECT_EQ(Stored(kMobile, ""), Lines{"<keine>"});
  EXPECT_EQ(app.TopForm(), nullptr);
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// The lookup walks up from a control to the frame that contains it. A control beside the frame,
// the form itself, a control with no parent and a null pointer all give nullptr.
TEST_F(FrameTest, FrameIsFoundFromAControlInsideIt) {
  TManiGen g;
  TConfigFrame* frame = g.ConfigFrame();
  ASSERT_NE(frame, nullptr);
  platform::TForm form("frmTest", "Test");
  frame->SetParent(&form);
  platform::TPanel outer{frame, "outer"};
  platform::TButton inner{&outer, "inner"};
  platform::TButton beside{&form, "beside"};
  platform::TLabel alone{nullptr, "alone"};
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&inner), frame);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&frame->btnLaden), frame);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(frame), frame);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&beside), nullptr);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&form), nullptr);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&alone), nullptr);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(nullptr), nullptr);
  // Takes the frame off the local form before the form goes out of scope.
  frame->SetParent(nullptr);
}

// Without an application object (an unattended run) no dialog can be shown: logged, nothing
// changed.
TEST_F(NamedConfigTest, WithoutSettingsInterfaceTheDialogFailsLogged) {
  h.Configs().Save(kDaude, "ALT", {"ANZAHL=2"});
  TTestGen g;
  g.Init("");
  EXPECT_FALSE(TVODOveeratorEdit().Execute(g));
  g.Config_Load_Dialog();
  g.Config_Save_Dialog();
  g.Config_Delete_Dialog();
  EXPECT_EQ(g.FAnzahl, 3);
  EXPECT_TRUE(h.Configs().Exists(kDaude, "ALT"));
  const std::string text = ": Für die Einstellungen ist keine Bedienoberfläche verfügbar.";
  EXPECT_THAT(ErrorLines(h), ElementsAre("TVODOveerator.ConfigMaskeExecute" + text,
                                         "TVODOveerator.Config_Load_Dialog" + text,
                                         "TVODOveerator.Config_Save_Dialog" + text,
                                         "TVODOveerator.Config_Delete_Dialog" + text));
}

}  // namespace
}  // namespace vela::framework
