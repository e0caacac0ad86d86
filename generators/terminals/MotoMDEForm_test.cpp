/*
 * These tests drive the settings form as a user would, in a temporary suite with two branches and
 * two saved connections. Session stores a generator's settings lines, runs Init, starts the
 * launcher from a posted task, and runs the given steps against whatever form is on top.
 * Afterwards it checks that no modal form is left open and calls Done, which saves what OK took
 * over. The tests cover the caption and navigation of each variant, the round trip of the article
 * settings, the checks and saving of the notebook delivery, and a connection that is gone.
 */
#include "generators/terminals/MotoMDEForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "generators/terminals/MotoMDEEdit.h"
#include "generators/terminals/MotoVariants.h"
#include "host/testing/TempSuite.h"
#include "platform/testing/Captions.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;
using platform::testing::FormDriver;

class MotoMDEFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::testing::ImportSuiteData(suite, R"({
      "branches": [{"branch_no": 1, "name": "Filiale Düsseldorf", "client_no": 1},
                   {"branch_no": 12, "name": "Filiale Freiburg", "client_no": 1}]
    })");
    // Two connections are saved with the same settings under different names. The second Save
    // reuses c with only the name changed, so both refer to the same secret.
    host::Connection c;
    c.name = "NBSFTP";
    c.protocol = host::Protocol::Sftp;
    c.host = "127.0.0.1";
    c.user = "inventur";
    c.host_key = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // The secret goes to the secret store, and the connection keeps only a reference to it; the
    // notebook test searches the drawn screen for it.
    c.secret_ref = suite.host().Secrets().Put("connections/NBSFTP", "Sehr-Geheim#9973");
    suite.host().Connections().Save(c);
    c.name = "ANDERE";
    suite.host().Connections().Save(c);
  }

  // A settings session as the selection dialog runs it: Init, the launcher, Done.
  void Session(TMotoMDE& g, const Lines& stored, const std::vector<std::function<void()>>& steps) {
    const host::StoreAddress address = Address(g);
    // The lines are stored under the generator's address before Init, so Init loads them as the
    // generator's settings.
    suite.host().Configs().Save(address, "", stored);
    g.Init("");
    TMotoMDEEdit edit;
    // Execute runs from a posted task, so its modal form is on top when the following steps run.
    d.Then([&] { app.PostTask([&] { EXPECT_FALSE(edit.Execute(g)); }); });
    for (const auto& step : steps) d.Then(step);
    d.Run();
    // A form left open would leave the modal depth above 0.
    EXPECT_EQ(app.ModalDepth(), 0);
    g.Done("");
  }
  host::StoreAddress Address(TMotoMDE& g) {
    return {"VELA", g.ClassType().KindInfo().key_text, "VODOVE"};
  }
  template <class F>
  F* Top() {
    auto* f = dynamic_cast<F*>(app.TopForm());
    if (!f) {
      ADD_FAILURE() << "not on top: " << typeid(F).name();
      // Terminating stops the remaining steps from waiting on a form that is not there; the caller
      // returns on the null result.
      app.Terminate();
    }
    return f;
  }
  Lines Stored(TMotoMDE& g) {
    return suite.host().Configs().Load(Address(g), "").value_or(Lines{});
  }
  std::vector<int> Messages() {
    // The numbers of all messages shown so far in the suite, in order. They accumulate across the
    // sessions of one test.
    std::vector<int> out;
    for (const auto& m : suite.host().Msgs().Entries()) out.push_back(m.number);
    return out;
  }
  // What the display draws of the open forms.
  std::string Drawn() { return app.ScreenJson().dump(); }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  FormDriver d{app};
};

TEST_F(MotoMDEFormTest, EachModeHasItsCaptionAndNavigation) {
  struct Case {
    TMotoMDE* g;
    const char* caption;
    std::vector<bool> entries;
    int page;
  };
  TMotoMDE moto;
  TAndroidMDE android;
  TKlauserMDE klauser;
  TNBInvAuf nbinv;
  // Entries list the visibility of Allgemein, Selektion, Filialen and Ausgabe. The plain generator
  // keeps the constructor's caption, the MC2180 variant adds the branch page, and the notebook
  // variant swaps the general page for the delivery page and opens on page 3.
  const Case cases[] = {
      {&moto, "Einstellungen Export für MDE", {true, true, false, false}, 0},
      {&android, "Einstellungen Export für Android MDE", {true, true, false, false}, 0},
      {&klauser, "Einstellungen Export für Motorola MC2180", {true, true, true, false}, 0},
      {&nbinv, "Einstellungen Export für Notebook Inventuraufnahme", {false, true, false, true}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Session(*c.g, {}, {[&] {
      auto* f = Top<TfrmMotoMDE>();
      if (!f) return;
      EXPECT_EQ(f->Caption(), c.caption);
      std::vector<bool> entries;
      for (const auto& e : f->bplNavi.Entries()) entries.push_back(e.visible);
      EXPECT_EQ(entries, c.entries);
      EXPECT_EQ(f->tsAusgabe.Visible(), c.entries[3]);
      EXPECT_EQ(f->pcOptions.ActivePageIndex(), c.page);
      EXPECT_EQ(f->FocusedControl(), "btnOk");
      // Every control has a text of its own; the page never shows a component name.
      EXPECT_THAT(platform::testing::UncaptionedControls(*f), ::testing::IsEmpty());
      // Every case is cancelled, so nothing is saved.
      d.Click(*f, "btnAbbrechen");
    }});
  }
}

TEST_F(MotoMDEFormTest, ArticleSettingsGoodsGroupsAndBranchesRoundTrip) {
  TKlauserMDE g;
  // The stored lines leave NULLBESTAND out, so its box shows the generator's default of checked.
  Session(g, {"EANEXPORT=0", "BILDEXPORT=1", "WGN0=91", "Fil0=12"},
          {[&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_FALSE(f->cbEANExport.Checked());
             EXPECT_TRUE(f->cbBildExport.Checked());
             EXPECT_TRUE(f->cbNullbestand.Checked());
             EXPECT_THAT(f->lbWGN.Items(), ElementsAre("91"));
             // Branches are listed as a four-digit number and name, and only branch 12 from Fil0
             // is checked.
             EXPECT_THAT(f->FilSelektFrm.clbFilialen.Items(),
                         ElementsAre("0001 Filiale Düsseldorf", "0012 Filiale Freiburg"));
             EXPECT_FALSE(f->FilSelektFrm.clbFilialen.Checked(0));
             EXPECT_TRUE(f->FilSelektFrm.clbFilialen.Checked(1));
             d.Check(*f, "cbKVKExport", true);
             d.Check(*f, "cbNullbestand", false);
             d.CheckItem(*f, "clbFilialen", 0, true);
             d.Change(*f, "edtWGN", "91");  // listed already: nothing changes
             d.Click(*f, "btnPlus");
             // The surrounding spaces are trimmed, so the list gets "52".
             d.Change(*f, "edtWGN", " 52 ");
             d.Click(*f, "btnPlus");
           },
           [&] {
             // A later step sees the list after both additions have been handled.
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_THAT(f->lbWGN.Items(), ElementsAre("91", "52"));
             EXPECT_EQ(f->edtWGN.Text(), "");
             d.Click(*f, "btnOk");
           }});
  const Lines stored = Stored(g);
  for (const char* line : {"EANEXPORT=0", "BILDEXPORT=1", "KVKEXPORT=1", "NULLBESTAND=0", "WGN0=91",
                           "WGN1=52", "Fil0=1", "Fil1=12"}) {
    EXPECT_THAT(stored, Contains(line));
  }
}

// The delivery of the notebook stocktaking: the checks keep the form open with their message,
// and saving one kind of delivery clears the other.
TEST_F(MotoMDEFormTest, NotebookDeliveryIsCheckedAndSavedOneWayOrTheOther) {
  vela::testing::TempDir ziel;
  TNBInvAuf g;
  // A stored directory with FTPSECUREUPLOAD=0 shows the box checked, because the stored flag is
  // only shown while uploading.
  Session(g, {"EXPORTVERZEICHNIS=" + ziel.path().string(), "FTPSECUREUPLOAD=0"},
          {[&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_TRUE(f->rbVerzeichnisSpeichern.Checked());
             EXPECT_EQ(f->edtExportVerzeichnis.Text(), ziel.path().string());
             EXPECT_TRUE(f->cbFTPSecureUpload.Checked());
             EXPECT_FALSE(f->btnFTPVerbindung.Enabled());
             d.Click(*f, "rbFTPUpload");
             d.Click(*f, "btnOk");  // no connection: 1011, the form stays
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(Messages(), (std::vector<int>{1011}));
             EXPECT_TRUE(f->btnFTPVerbindung.Enabled());
             // Switching to upload empties the directory edit.
             EXPECT_EQ(f->edtExportVerzeichnis.Text(), "");
             d.Click(*f, "btnFTPVerbindung");
           },
           [&] {
             // The chooser lists the names, never the connection's details or secret.
             auto* c = Top<TfrmINETVerbindung>();
             if (!c) return;
             // Index 1 in this list is NBSFTP.
             EXPECT_THAT(c->lbVerbindungen.Items(), ElementsAre("ANDERE", "NBSFTP"));
             EXPECT_THAT(Drawn(), Not(HasSubstr("Sehr-Geheim")));
             EXPECT_THAT(Drawn(), Not(HasSubstr("secret:")));
             d.Select(*c, "lbVerbindungen", 1);
             d.Click(*c, "btnOk");
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(f->btnFTPVerbindung.Caption(), "NBSFTP");
             EXPECT_THAT(Drawn(), Not(HasSubstr("Sehr-Geheim")));
             d.Check(*f, "cbFTPSecureUpload", true);
             d.Click(*f, "btnOk");
           }});
  Lines stored = Stored(g);
  EXPECT_THAT(stored, Contains("FTPUPLOAD=1"));
  EXPECT_THAT(stored, Contains("FTPVERBINDUNG=NBSFTP"));
  EXPECT_THAT(stored, Contains("FTPSECUREUPLOAD=1"));
  // The directory line is present but empty, since saving an upload clears the directory.
  EXPECT_THAT(stored, Contains("EXPORTVERZEICHNIS="));

  // Back to a folder, chosen in the folder dialog: the connection name goes.
  std::filesystem::create_directories(ziel.path() / "Inventur");
  TNBInvAuf g2;
  // The second session reloads exactly what the first one saved.
  Session(g2, stored,
          {[&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_TRUE(f->rbFTPUpload.Checked());
             EXPECT_EQ(f->btnFTPVerbindung.Caption(), "NBSFTP");
             d.Click(*f, "rbVerzeichnisSpeichern");
             d.Change(*f, "edtExportVerzeichnis", (ziel.path() / "fehlt").string());
             d.Click(*f, "btnOk");  // a missing folder: 1010
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             // Messages keep the 1011 from the first session, since the suite is shared.
             EXPECT_EQ(Messages(), (std::vector<int>{1011, 1010}));
             d.Change(*f, "edtExportVerzeichnis", "");
             d.Click(*f, "btnOk");  // no target at all: 1016
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(Messages(), (std::vector<int>{1011, 1010, 1016}));
             d.Click(*f, "btnExportVerzeichnis");
           },
           [&] {
             auto* v = Top<TfrmVerzeichnis>();
             if (!v) return;
             EXPECT_EQ(v->Caption(), "Verzeichnis wählen");
             // The folder dialog starts at the suite's MDEData folder, not at the text typed
             // before.
             EXPECT_EQ(v->edtPfad.Text(), suite.host().FileSys().Folder("MDEData").string());
             d.Change(*v, "edtPfad", ziel.path().string());
             d.Click(*v, "btnOk");
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(f->edtExportVerzeichnis.Text(), ziel.path().string());
             d.Click(*f, "btnOk");
           }});
  stored = Stored(g2);
  EXPECT_THAT(stored, Contains("FTPUPLOAD=0"));
  // Saving a directory clears the connection name.
  EXPECT_THAT(stored, Contains("FTPVERBINDUNG="));
  EXPECT_THAT(stored, Contains("EXPORTVERZEICHNIS=" + ziel.path().string()));
  // The last OK passed every check, so no new message was added.
  EXPECT_EQ(Messages(), (std::vector<int>{1011, 1010, 1016}));
}

TEST_F(MotoMDEFormTest, AConnectionRemovedSinceFailsWith1008) {
  TNBInvAuf g;
  // GELOESCHT is not among the saved connections, so the name is shown but fails the lookup.
  Session(g, {"FTPUPLOAD=1", "FTPVERBINDUNG=GELOESCHT"},
          {[&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(f->btnFTPVerbindung.Caption(), "GELOESCHT");
             d.Click(*f, "btnOk");
           },
           [&] {
             auto* f = Top<TfrmMotoMDE>();
             if (!f) return;
             EXPECT_EQ(Messages(), (std::vector<int>{1008}));
             d.Click(*f, "btnAbbrechen");
           }});
}

}  // namespace
}  // namespace vela::generators
