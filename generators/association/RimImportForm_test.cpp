// The association import's settings form through the toolkit, as the selection dialog opens it:
// the stored settings shown (a main group stored by name or by key), the user's changes taken on
// OK, OK refused while the folders fail the check.
#include "generators/association/RimImportForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generators/association/RimImportEdit.h"
#include "platform/Dialogs.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using platform::testing::FormDriver;
using ::testing::ElementsAre;
using testing::Lines;

// Runs the settings form for real through the application loop. The suite holds two main groups
// and two existing folders, which pass the import's folder check.
class RimImportFormTest : public testing::GeneratorFixture {
 protected:
  void SetUp() override {
    Import(R"({"main_groups": [{"key": "1", "name": "Schuhe"}, {"key": "2", "name": "Textil"}]})");
    web_ = suite.dir() / "web";
    lokal_ = suite.dir() / "lokal";
    fs::create_directories(web_);
    fs::create_directories(lokal_);
  }
  // Init, the launcher with the steps while it waits, Done (which saves what OK took over).
  bool Session(const std::vector<std::function<void()>>& steps) {
    TRIMImport g;
    g.Init("");
    TRIMImportEdit edit;
    bool ok = false;
    // Execute is posted into the loop so that its ShowModal runs there. Each step queued after it
    // then acts on whatever form is on top.
    d.Then([&] { app.PostTask([&] { ok = edit.Execute(g); }); });
    for (const auto& step : steps) d.Then(step);
    d.Run();
    // Every modal form, including the folder chooser and the message box, must have been closed by
    // the steps.
    EXPECT_EQ(app.ModalDepth(), 0);
    g.Done("");
    return ok;
  }
  template <class F>
  F* Top() {
    // On a wrong top form the loop is ended so that Run cannot wait forever, and the null return
    // makes the step stop early.
    auto* f = dynamic_cast<F*>(app.TopForm());
    if (!f) {
      ADD_FAILURE() << "not on top: " << typeid(F).name();
      app.Terminate();
    }
    return f;
  }

  fs::path web_, lokal_;
  platform::TApplication app;
  FormDriver d{app};
};

TEST_F(RimImportFormTest, ShowsTheSettingsAndTakesTheChangesOnOk) {
  // The settings are a web import, brands, REXOR and a main group stored by name, and each control
  // must show them.
  SetConfig(TRIMImport::Class(), "",
            {"FTPZWISCHEN=" + web_.string(), "RIMDATENLOKAL=N", "IMPORTART=M", "VERBAND=REXOR",
             "HAUPTGRUPPE=Textil"});
  TfrmRIMImport* f = nullptr;
  const bool ok = Session({
      [&] {
        f = Top<TfrmRIMImport>();
        if (!f) return;
        EXPECT_EQ(f->SetupName(), "frmRIMImport");
        EXPECT_FALSE(f->rbtImportFromDisk.Checked());
        EXPECT_TRUE(f->rbtImportFromFTP.Checked());
        EXPECT_EQ(f->lblFolderWeb.Caption(), web_.string());
        EXPECT_EQ(f->rgrpArtImport.Items(), (std::vector<std::string>{"Kategorien", "Marken"}));
        EXPECT_EQ(f->rgrpArtImport.ItemIndex(), 1);
        EXPECT_EQ(f->cmbVerbaende.Items().size(), 8u);
        EXPECT_EQ(f->cmbVerbaende.Text(), "REXOR");
        EXPECT_EQ(f->rgrpHauptgruppe.Items(), (std::vector<std::string>{"Schuhe", "Textil"}));
        EXPECT_EQ(f->rgrpHauptgruppe.ItemIndex(), 1);  // found by its name
        d.Click(*f, "rbtImportFromDisk");
        d.Click(*f, "spbDirectory");
      },
      [&] {
        auto* dlg = Top<platform::TfrmVerzeichnis>();
        if (!dlg) return;
        EXPECT_EQ(dlg->Caption(), "Verzeichnis wählen");
        // The first choice is a folder that does not exist, so the chooser must still be open for
        // the next step.
        d.Change(*dlg, "edtPfad", (suite.dir() / "fehlt").string());
        d.Click(*dlg, "btnOk");
      },
      [&] {
        auto* dlg = Top<platform::TfrmVerzeichnis>();  // a folder that is not there is not taken
        if (!dlg) return;
        d.Change(*dlg, "edtPfad", lokal_.string());
        d.Click(*dlg, "btnOk");
      },
      [&] {
        if (!Top<TfrmRIMImport>()) return;
        EXPECT_EQ(f->lblFolder.Caption(), lokal_.string());
        // Index 0 of the kinds is categories. Index 1 of the associations is stored as
        // ANWRGarantAustria. Group 0 is stored by its key '1'.
        d.Select(*f, "rgrpArtImport", 0);
        d.Select(*f, "cmbVerbaende", 1);
        d.Select(*f, "rgrpHauptgruppe", 0);
        d.Click(*f, "btnOK");
      },
  });
  EXPECT_TRUE(ok);
  // Done writes all six keys in a fixed order. RIMDATENLOKAL=J because the disk source was chosen.
  EXPECT_THAT(
      StoredConfig(TRIMImport::Class(), "").value_or(Lines{}),
      ElementsAre("LOKVERZEICHNIS=" + lokal_.string(), "FTPZWISCHEN=" + web_.string(),
                  "RIMDATENLOKAL=J", "IMPORTART=K", "VERBAND=ANWRGarantAustria", "HAUPTGRUPPE=1"));
}

TEST_F(RimImportFormTest, OkWaitsForFoldersThatPassTheCheck) {
  SetConfig(TRIMImport::Class(), "",
            {"RIMDATENLOKAL=N", "FTPZWISCHEN=", "IMPORTART=K", "HAUPTGRUPPE=2"});
  const bool ok = Session({
      [&] {
        auto* f = Top<TfrmRIMImport>();
        if (!f) return;
        EXPECT_EQ(f->rgrpHauptgruppe.ItemIndex(), 1);  // found by its key
        d.Click(*f, "btnOK");
      },
      [&] {
        auto* box = Top<platform::TMessageForm>();
        if (!box) return;
        EXPECT_THAT(box->lblText.Caption(), ::testing::HasSubstr("Download-Verzeichnis leer"));
        d.Click(*box, "btnOk");
      },
      [&] {
        auto* f = Top<TfrmRIMImport>();  // still open
        if (!f) return;
        d.Click(*f, "btnCancel");
      },
  });
  EXPECT_FALSE(ok);
  // After the cancel, the stored settings are the ones that were read, with defaults filled in: an
  // empty local folder and ANWRSchuh.
  EXPECT_THAT(StoredConfig(TRIMImport::Class(), "").value_or(Lines{}),
              ElementsAre("LOKVERZEICHNIS=", "FTPZWISCHEN=", "RIMDATENLOKAL=N", "IMPORTART=K",
                          "VERBAND=ANWRSchuh", "HAUPTGRUPPE=2"));
}

}  // namespace
}  // namespace vela::generators
