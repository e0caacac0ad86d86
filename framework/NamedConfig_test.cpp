// Named configurations through the real store, the settings frame's buttons and the launcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/VODOveerator.h"
#include "framework/VODOveeratorEdit.h"
#include "framework/testing/FakeConfigUi.h"
#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/testing/TempSuite.h"

namespace vela::framework {
namespace {

using ::testing::ElementsAre;
using testing::ErrorLines;
using testing::FakeConfigUi;
using testing::FakeForm;
using ::testing::IsEmpty;
using testing::TTestGen;
using Lines = std::vector<std::string>;

const host::StoreAddress kDaude{"VELA", "MDEDAUDE", "VODOVE"};
const host::StoreAddress kMobile{"VELA", "MOBILEAPP", "VODOVE"};

class NamedConfigTest : public ::testing::Test {
 protected:
  Lines Stored(const host::StoreAddress& at, const std::string& name) {
    return h.Configs().Load(at, name).value_or(Lines{"<keine>"});
  }
  vela::testing::TempSuite suite;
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
  for (const Case& c : {Case{"kasse", 7, "KASSE", 2}, Case{"", 2, "", 0}, Case{"   ", 2, "", 0}}) {
    SCOPED_TRACE(std::string("user '") + c.user + "'");
    TTestGen g;
    g.Init(c.user);
    EXPECT_EQ(g.StoreAddress(), kDaude);
    EXPECT_EQ(g.FAnzahl, c.anzahl);
    EXPECT_EQ(g.CfgUsername(), c.cfg_user);
    EXPECT_EQ(g.FListe.size(), c.liste);
  }
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

TEST_F(NamedConfigTest, MissingNamedConfigurationKeepsTheDesignDefaults) {
  h.Configs().Save(kDaude, "", {"ANZAHL=2"});
  TTestGen g;
  g.Init("niemand");
  EXPECT_EQ(g.FAnzahl, 3);  // the class default, not the stored default configuration
  EXPECT_THAT(g.Config().Lines(), IsEmpty());
  EXPECT_THAT(ErrorLines(h),
              ElementsAre("TVODOveerator.Config_Load: Could not find given configuration!"));
}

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
  EXPECT_EQ(h.Configs().Load(kDaude, "KASSE")->at(1), "ANZAHL=8");
}

TEST_F(NamedConfigTest, SavedSettingsSurviveARestartAndListsShrink) {
  {
    TTestGen g;
    g.Init("lager");
    g.FListe = {"10", "20", "30"};
    g.FFehler = true;
    g.Done("lager");
    EXPECT_EQ(g.CfgUsername(), "LAGER");
  }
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
  EXPECT_EQ(g.Config().ReadList("LISTE"), Lines{"40"});
  EXPECT_FALSE(g.Config().Has("LISTE1"));
}

// A generator whose settings are kept and checked by its manifest.
class TTestMani : public TExporterMani {
 public:
  static const TExporterManiClass& Class() {
    static const TExporterManiClass cls{
        .name = "TTestMani", .create = [] { return std::make_unique<TTestMani>(); }, .kind = 31};
    return cls;
  }
  TTestMani() : TExporterMani(Class()) {}
  void Verarbeiten(bool, std::string_view user, const TExporterRunCallbacks& cb) override {
    cb.set_file_name("mani-" + std::string(user) + ".txt");
    while (cb.progress() && ++records < 3) {
    }
  }
  bool TestProperties(TTestPropertiesParams& params, std::string& message,
                      std::string& focus) override {
    if (text.find("ANZAHL=0") == std::string::npos) return true;
    params.has_message = true;
    message = "Die Anzahl muss größer als 0 sein.";
    focus = "edtAnzahl";
    return false;
  }
  std::string Properties_2_Config() override { return text; }
  void Config_2_Properties(std::string_view t) override { text = t; }
  std::string text;
  int records = 0;
};

class TManiGen : public TVODOveerator {
 public:
  static const TVODOveeratorClass& Class() {
    static const TVODOveeratorClass cls{.name = "TManiGen",
                                        .create = [] { return std::make_unique<TManiGen>(); },
                                        .exporter_mani_class = &TTestMani::Class()};
    return cls;
  }
  TManiGen() : TVODOveerator(Class()) {}
  TTestMani& Mani() { return static_cast<TTestMani&>(*ExporterMani_GoC()); }
  SettingsList& Config() { return strConfig; }
  using TVODOveerator::Config_Save;

 protected:
  void FilesClear() override {}
};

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

class FrameTest : public NamedConfigTest {
 protected:
  FakeConfigUi ui;
};

TEST_F(FrameTest, NextKeepsTheDialogOpenWhileTheTestFails) {
  h.Configs().Save(kMobile, "", {"ANZAHL=4"});
  TManiGen g;
  g.Init("");
  std::vector<TModalResult> after_click;
  ui.form_script = [&](FakeForm& form) {
    EXPECT_EQ(ui.frame->Form(), &form);
    EXPECT_EQ(ui.frame->shown, Lines{"ANZAHL=4"});
    ui.frame->typed = {"ANZAHL=0"};
    ui.frame->ButtonHandlers().next();
    after_click.push_back(form.ModalResult());
    EXPECT_EQ(ui.frame->focused, "edtAnzahl");
    EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=4"});
    ui.frame->typed = {"ANZAHL=6"};
    ui.frame->ButtonHandlers().next();
    after_click.push_back(form.ModalResult());
  };
  EXPECT_TRUE(TVODOveeratorEdit().Execute(g));
  EXPECT_THAT(after_click, ElementsAre(TModalResult::mrNone, TModalResult::mrOk));
  EXPECT_EQ(ui.form_setup_name, "MOBILEAPP");
  EXPECT_EQ(ui.form_caption, "Konfiguration für Mobile App");
  EXPECT_TRUE(ui.frame->buttons_shown);
  EXPECT_EQ(ui.frame->Form(), nullptr);  // taken off the form before the form went
  EXPECT_EQ(Stored(kMobile, ""), Lines{"ANZAHL=6"});
  std::vector<host::MessageLogEntry> shown = h.Msgs().Entries();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].group, "STANDARD");
  EXPECT_EQ(shown[0].number, 994);
  EXPECT_EQ(shown[0].text, "Die Anzahl muss größer als 0 sein.");
}

TEST_F(FrameTest, LauncherCancelKeepsPropertiesSoDoneSavesThemUnchanged) {
  h.Configs().Save(kDaude, "", {"ANZAHL=4"});
  TTestGen g;
  g.Init("");
  ui.form_script = [&](FakeForm&) {
    ui.frame->typed = {"ANZAHL=9"};
    ui.frame->ButtonHandlers().back();
  };
  std::unique_ptr<TVODOveeratorEdit> launcher = TVODOveeratorEdit::Class().create();
  EXPECT_FALSE(launcher->Execute(g));
  EXPECT_EQ(g.FAnzahl, 4);
  g.Done("");
  EXPECT_EQ(h.Configs().Load(kDaude, "")->at(1), "ANZAHL=4");
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

TEST_F(FrameTest, StoreButtonsLoadSaveAndDeleteNamedConfigurations) {
  h.Configs().Save(kMobile, "FILIALE1", {"ANZAHL=1"});
  TManiGen g;
  g.Init("");
  ASSERT_NE(g.ConfigFrame(), nullptr);

  ui.answer = "filiale1";
  g.ConfigFrame()->ButtonHandlers().load();
  EXPECT_EQ(ui.offered, Lines{"FILIALE1"});
  EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=1"});
  EXPECT_EQ(ui.frame->shown, Lines{"ANZAHL=1"});
  EXPECT_EQ(g.GetCfgUsername("Manuell"), "FILIALE1");

  ui.frame->typed = {"ANZAHL=0"};  // fails the test: nothing saved
  ui.answer = "neu";
  g.ConfigFrame()->ButtonHandlers().save();
  EXPECT_FALSE(h.Configs().Exists(kMobile, "NEU"));
  ui.frame->typed = {"ANZAHL=2"};
  g.ConfigFrame()->ButtonHandlers().save();
  EXPECT_EQ(Stored(kMobile, "NEU"), Lines{"ANZAHL=2"});
  EXPECT_EQ(g.GetCfgUsername("Manuell"), "NEU");

  ui.answer = "Filiale1";
  g.ConfigFrame()->ButtonHandlers().remove();
  EXPECT_FALSE(h.Configs().Exists(kMobile, "FILIALE1"));

  ui.answer.reset();  // cancelled dialog
  g.ConfigFrame()->ButtonHandlers().load();
  EXPECT_EQ(g.Settings().Lines(), Lines{"ANZAHL=2"});
  // Back and next do nothing while the frame sits on no form.
  g.ConfigFrame()->ButtonHandlers().next();
  EXPECT_EQ(Stored(kMobile, ""), Lines{"<keine>"});
}

TEST_F(FrameTest, FrameIsFoundFromAControlInsideIt) {
  TManiGen g;
  TConfigFrame* frame = g.ConfigFrame();
  ASSERT_NE(frame, nullptr);
  struct Control : TControlNode {
    TControlNode* parent = nullptr;
    TControlNode* ParentControl() const override { return parent; }
  } inner, outer, alone;
  outer.parent = frame;
  inner.parent = &outer;
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&inner), frame);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(&alone), nullptr);
  EXPECT_EQ(TVODOveerator::Config_Frame_4_Sender(nullptr), nullptr);
}

TEST_F(NamedConfigTest, WithoutSettingsInterfaceTheDialogFailsLogged) {
  TTestGen g;
  g.Init("");
  EXPECT_FALSE(TVODOveeratorEdit().Execute(g));
  EXPECT_THAT(ErrorLines(h),
              ElementsAre("TVODOveerator.ConfigMaskeExecute: Für die Einstellungen ist "
                          "keine Bedienoberfläche verfügbar."));
}

}  // namespace
}  // namespace vela::framework
