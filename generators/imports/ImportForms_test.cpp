/*
 * Drives the two settings forms through FormDriver. SetUp imports attribute data and saves one FTP
 * connection whose secret lives in the host's secret store. Session stores the starting config
 * lines, runs Init, posts the launcher's Execute and runs the steps in order, each against the
 * form then on top, and Done saves. The tests then check form state during the steps and the
 * config lines that OK produced.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "generators/imports/BildImportForm.h"
#include "generators/imports/ImportEdits.h"
#include "generators/imports/PaketnummernImportForm.h"
#include "host/testing/TempSuite.h"
#include "platform/Dialogs.h"
#include "platform/testing/Captions.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using platform::testing::FormDriver;

class ImportFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FARBCODE is the only attribute with is_free, which is why it is the one extra entry the
    // picture form offers in cmbArtMerkmal. SAISON has two listed values for its value combo.
    vela::testing::ImportSuiteData(suite, R"({
      "attributes": [
        {"id": "FARBCODE", "name": "Farbcode", "data_type": 4, "is_free": true},
        {"id": "WEBSHOP", "name": "Im Webshop", "data_type": 1},
        {"id": "SAISON", "name": "Saison", "data_type": 4},
        {"id": "KAT", "name": "Kategorie", "data_type": 2},
        {"id": "PRIO", "name": "Priorität", "data_type": 3},
        {"id": "NOTIZ", "name": "Notiz", "data_type": 7}],
      "attribute_values": [
        {"attribute_id": "SAISON", "value_id": "FS", "text": "Frühjahr/Sommer"},
        {"attribute_id": "SAISON", "value_id": "HW", "text": "Herbst/Winter"}]
    })");
    host::Connection c;
    c.name = "BILDFTP";
    c.protocol = host::Protocol::Ftp;
    c.host = "127.0.0.1";
    c.user = "bilder";
    // The connection holds only a reference to its secret; the FTP test checks that the chooser's
    // screen never shows it.
    c.secret_ref = suite.host().Secrets().Put("connections/BILDFTP", "Sehr-Geheim#4417");
    suite.host().Connections().Save(c);
  }

  // A settings session as the selection dialog runs it: Init, the launcher, Done.
  void Session(framework::TVODOveerator& g, framework::TVODOveeratorEdit& edit, const Lines& stored,
               const std::vector<std::function<void()>>& steps) {
    // The lines are saved under the generator's address before Init, so the session starts from
    // them.
    suite.host().Configs().Save(Address(g), "", stored);
    g.Init("");
    // ShowModal blocks, so Execute runs as a posted task and the following steps act while its
    // form is modal; EXPECT_FALSE checks the launcher's fixed result.
    d.Then([&] { app.PostTask([&] { EXPECT_FALSE(edit.Execute(g)); }); });
    for (const auto& step : steps) d.Then(step);
    d.Run();
    // Every form must be closed by the last step, otherwise the modal depth stays above 0.
    EXPECT_EQ(app.ModalDepth(), 0);
    // Done runs only after the forms closed, and Stored then reads what it saved.
    g.Done("");
  }
  host::StoreAddress Address(framework::TVODOveerator& g) {
    return {"VELA", g.ClassType().KindInfo().key_text, "VODOVE"};
  }
  Lines Stored(framework::TVODOveerator& g) {
    // A missing config gives empty Lines, so the later Contains checks fail instead of throwing.
    return suite.host().Configs().Load(Address(g), "").value_or(Lines{});
  }
  template <class F>
  F* Top() {
    // On a wrong top form the failure is recorded and the application terminated, so no further
    // step runs; the step itself returns on nullptr.
    auto* f = dynamic_cast<F*>(app.TopForm());
    if (!f) {
      ADD_FAILURE() << "not on top: " << typeid(F).name();
      app.Terminate();
    }
    return f;
  }
  std::vector<int> Messages() {
    std::vector<int> out;
    // Only the message numbers are kept, in the order they were shown.
    for (const auto& m : suite.host().Msgs().Entries()) out.push_back(m.number);
    return out;
  }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  FormDriver d{app};
};

// The matching list with the free attributes, the value field per data type of the attribute to
// set, and what OK stores.
TEST_F(ImportFormsTest, PictureImportFormOffersAttributesByTheirType) {
  vela::testing::TempDir ordner;
  TBildImport g;
  TBildImportEdit edit;
  Session(
      g, edit,
      {"BILDERLOKAL=J", "LOKVERZEICHNIS=" + ordner.path().string(), "DUPLPRUEF=N",
       "ARTMERKMALANP=SAISON;4;Saison;HW"},
      {[&] {
         auto* f = Top<TfrmBildImport>();
         if (!f) return;
         EXPECT_THAT(platform::testing::UncaptionedControls(*f), IsEmpty());
         EXPECT_TRUE(f->rbtImportFromDisk.Checked());
         EXPECT_EQ(f->edtImportBildervz.Text(), ordner.path().string());
         EXPECT_FALSE(f->btnFTPPicImport.Enabled());
         EXPECT_FALSE(f->chbDuplikatsPruefung.Checked());
         EXPECT_EQ(f->chbDuplikatsPruefung.Hint(), TfrmBildImport::kDuplikatHinweis);
         EXPECT_THAT(
             f->cmbArtMerkmal.Items(),
             ElementsAre("Art.Nr. / Etiketten-Nr. / Produkt-ID", "Herst. oder Lief Art.Nr. ",
                         "Hersteller Art.Nr. ", "Lieferant Art.Nr. ", "Farbcode"));
         EXPECT_EQ(f->cmbArtMerkmal.ItemIndex(), 0);
         EXPECT_EQ(f->cmbMerkmalAenderung.Text(), "Saison");
         EXPECT_EQ(f->alblMerkmalsTyp.Caption(), "(Vorrat)");
         EXPECT_TRUE(f->cmbWert.Visible());
         EXPECT_THAT(f->cmbWert.Items(), ElementsAre("Frühjahr/Sommer", "Herbst/Winter"));
         EXPECT_EQ(f->cmbWert.ItemIndex(), 1);
         // Each data type shows its own value field.
         struct Case {
           const char* merkmal;
           const char* typ;
           platform::TControl* feld;
         };
         // Both Farbcode and SAISON are data type 4, yet Farbcode, being free, expects the text
         // field while SAISON expects the value combo.
         const Case cases[] = {{"Im Webshop", "(Ja/Nein)", &f->cmbWert},
                               {"Kategorie", "(ein Buchstabe)", &f->edtBuchstabe},
                               {"Priorität", "(eine Zahl)", &f->edtZahl},
                               {"Notiz", "(ein Text)", &f->edtText},
                               {"Farbcode", "(ein Text)", &f->edtText}};
         for (const Case& c : cases) {
           SCOPED_TRACE(c.merkmal);
           const auto& items = f->cmbMerkmalAenderung.Items();
           const int i =
               static_cast<int>(std::find(items.begin(), items.end(), c.merkmal) - items.begin());
           // SetItemIndex does not fire the change handler, so the test calls
           // cmbMerkmalAenderungChange itself.
           f->cmbMerkmalAenderung.SetItemIndex(i);
           f->cmbMerkmalAenderungChange();
           EXPECT_EQ(f->alblMerkmalsTyp.Caption(), c.typ);
           for (platform::TControl* feld : std::initializer_list<platform::TControl*>{
                    &f->cmbWert, &f->edtZahl, &f->edtBuchstabe, &f->edtText}) {
             EXPECT_EQ(feld->Visible(), feld == c.feld) << feld->Name();
           }
         }
         // A number of ten digits is refused; the form stays with its message.
         const auto& items = f->cmbMerkmalAenderung.Items();
         d.Select(
             *f, "cmbMerkmalAenderung",
             static_cast<int>(std::find(items.begin(), items.end(), "Priorität") - items.begin()));
         // The ten-digit number must be refused: the next step expects message 994 and the form
         // moved to page index 1.
         d.Change(*f, "edtZahl", "1234567890");
         d.Click(*f, "btnOk");
       },
       [&] {
         auto* f = Top<TfrmBildImport>();
         if (!f) return;
         EXPECT_THAT(Messages(), ElementsAre(994));
         EXPECT_EQ(f->pcMain.ActivePageIndex(), 1);
         d.Change(*f, "edtZahl", "42");
         // Index 4 is Farbcode, the fifth entry of the list checked above.
         d.Select(*f, "cmbArtMerkmal", 4);  // the free attribute
         d.Check(*f, "chbDuplikatsPruefung", true);
         d.Click(*f, "rbtNeueVorne");
         d.Click(*f, "btnOk");
       }});
  const Lines stored = Stored(g);
  // PRIO's line ends with an empty last field, and the free-attribute line must name FARBCODE with
  // type 4.
  for (const char* line : {"ARTMERKMAL=T_Y_P_T_Y_P15;Farbcode;FARBCODE;4",
                           "ARTMERKMALANP=PRIO;3;42;", "DUPLPRUEF=J", "NEUEVORNE=J"}) {
    EXPECT_THAT(stored, Contains(line));
  }
}

// FTP as the source: the connection comes from the chooser, which shows names only.
TEST_F(ImportFormsTest, PictureImportFromFtpNeedsConnectionAndFolder) {
  vela::testing::TempDir zwischen;
  TBildImport g;
  TBildImportEdit edit;
  // Without a BILDERLOKAL line the form starts with FTP as source, and the stored J shows as "Ja".
  Session(g, edit, {"ARTMERKMALANP=WEBSHOP;1;Im Webshop;J"},
          {[&] {
             auto* f = Top<TfrmBildImport>();
             if (!f) return;
             EXPECT_TRUE(f->rbtImportFromFTP.Checked());
             EXPECT_EQ(f->cmbWert.Text(), "Ja");
             d.Click(*f, "btnOk");  // no connection: the form stays
           },
           [&] {
             auto* f = Top<TfrmBildImport>();
             if (!f) return;
             EXPECT_THAT(Messages(), ElementsAre(994));
             d.Click(*f, "btnFTPPicImport");
           },
           [&] {
             auto* c = Top<platform::TfrmINETVerbindung>();
             if (!c) return;
             EXPECT_THAT(c->lbVerbindungen.Items(), ElementsAre("BILDFTP"));
             // The dumped screen of the chooser must not contain any part of the stored secret.
             EXPECT_THAT(app.ScreenJson().dump(), ::testing::Not(::testing::HasSubstr("Geheim")));
             d.Select(*c, "lbVerbindungen", 0);
             d.Click(*c, "btnOk");
           },
           [&] {
             auto* f = Top<TfrmBildImport>();
             if (!f) return;
             EXPECT_EQ(f->btnFTPPicImport.Caption(), "BILDFTP");
             d.Change(*f, "edtZwischenspeichern", zwischen.path().string());
             d.Check(*f, "chbSecureDownload", true);
             // Index 1 of the Ja/Nein combo is stored as N.
             d.Select(*f, "cmbWert", 1);
             d.Click(*f, "btnOk");
           }});
  const Lines stored = Stored(g);
  for (const std::string& line :
       {std::string("BILDERLOKAL=N"), std::string("FTPVERBINDUNG=BILDFTP"),
        "FTPZWISCHEN=" + zwischen.path().string(), std::string("SECUREDOWNLOAD=J"),
        std::string("ARTMERKMALANP=WEBSHOP;1;Im Webshop;N")}) {
    EXPECT_THAT(stored, Contains(line));
  }
}

TEST_F(ImportFormsTest, ParcelNumberImportFormRoundTrip) {
  vela::testing::TempDir ordner;
  TPaketnummernImport g;
  TPaketnummernImportEdit edit;
  // IMPORTART=J must show as rbtStandard checked.
  Session(g, edit, {"PANULOKAL=J", "LOKVERZEICHNIS=" + ordner.path().string(), "IMPORTART=J"},
          {[&] {
             auto* f = Top<TfrmPaketnummernImport>();
             if (!f) return;
             EXPECT_THAT(platform::testing::UncaptionedControls(*f), IsEmpty());
             EXPECT_TRUE(f->rbtImportFromDisk.Checked());
             EXPECT_TRUE(f->rbtStandard.Checked());
             EXPECT_EQ(f->edtDirectory.Text(), ordner.path().string());
             EXPECT_FALSE(f->edtZwischenspeichern.Enabled());
             // Switching to FTP must enable the intermediate folder field and disable the
             // directory field.
             d.Click(*f, "rbtImportFromFTP");
           },
           [&] {
             auto* f = Top<TfrmPaketnummernImport>();
             if (!f) return;
             EXPECT_TRUE(f->edtZwischenspeichern.Enabled());
             EXPECT_FALSE(f->edtDirectory.Enabled());
             d.Click(*f, "btnFTPPANUImport");
           },
           [&] {
             auto* c = Top<platform::TfrmINETVerbindung>();
             if (!c) return;
             // BILDFTP is the only saved connection, so index 0 picks it.
             d.Select(*c, "lbVerbindungen", 0);
             d.Click(*c, "btnOk");
           },
           [&] {
             auto* f = Top<TfrmPaketnummernImport>();
             if (!f) return;
             d.Click(*f, "btnOk");  // no intermediate folder: the form stays
           },
           [&] {
             auto* f = Top<TfrmPaketnummernImport>();
             if (!f) return;
             EXPECT_THAT(Messages(), ElementsAre(994));
             d.Change(*f, "edtZwischenspeichern", ordner.path().string());
             d.Click(*f, "rbtREDirer");
             d.Click(*f, "btnOk");
           }});
  // Exact equality checks the order too: it is the row order of the settings binding.
  // LOKVERZEICHNIS is kept although the source is now FTP.
  EXPECT_EQ(Stored(g), (Lines{"LOKVERZEICHNIS=" + ordner.path().string(), "PANULOKAL=N",
                              "FTPVERBINDUNG=BILDFTP", "FTPZWISCHEN=" + ordner.path().string(),
                              "IMPORTART=N"}));
}

}  // namespace
}  // namespace vela::generators
