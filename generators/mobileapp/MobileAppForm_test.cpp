// The mobile-app export's settings form through the toolkit: the settings into the controls and
// back, the interval that is no number, the tree of apps and clients, Cancel.
#include "generators/mobileapp/MobileAppForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/testing/TempSuite.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;

// The fixture imports a suite with two clients, three branches (1, 7, 12) and app_count 2, then
// sets the options the tests read back.
class MobileAppFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::testing::ImportSuiteData(suite, R"({
      "program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
        "customer_name": "T", "default_currency_code": "EUR", "home_currency_code": "EUR",
        "default_tax_country": "DE", "session_suffix": "T1", "booking_stamp": "TEST",
        "app_count": 2}],
      "clients": [{"client_no": 1, "partner_no": 101, "code": "01", "name": "Nord"},
                  {"client_no": 2, "partner_no": 202, "code": "02", "name": "Süd"}],
      "branches": [{"branch_no": 1, "name": "Eins", "client_no": 1},
                   {"branch_no": 7, "name": "Sieben", "client_no": 2},
                   {"branch_no": 12, "name": "Zwölf", "client_no": 1}]
    })");
    g.Init("");
    auto& o = g.Optionen();
    o.ExportIntervall = 30;
    o.ExportVergleichdaten = true;
    // Branch 7 is the second item of the list, so index 1 must show as checked.
    o.Filial_NegativListe = {7};
    o.Passwort = " geheim ";
    // Each entry pairs a client key {client, partner} with an app: app 1 has both clients, app 2
    // only Nord.
    o.LizNrMand_Zuordnung = {{{1, 101}, 1}, {{2, 202}, 1}, {{1, 101}, 2}};
    // With no connection set, the form shows a connection name on the button, and OK stores it
    // (checked below).
    o.FTP_Verbindung = "";
  }
  // Done balances the Init of SetUp.
  void TearDown() override { g.Done(""); }

  // Renders each tree node as one text: indented when it has a parent, its check mark, its text,
  // then columns 0 and 2 between bars, for example "  [x] Nord (1-101) ||1-101".
  std::vector<std::string> Zeilen(const TORB_Mobile_App_DataGen_frm& f) {
    std::vector<std::string> out;
    for (const auto& n : f.vtLizenzNr_Mandant.Nodes()) {
      out.push_back(std::string(n.parent < 0 ? "" : "  ") + (n.checked ? "[x] " : "[ ] ") + n.text +
                    " |" + f.vtLizenzNr_MandantGetText(n.id, 0) + "|" +
                    f.vtLizenzNr_MandantGetText(n.id, 2));
    }
    return out;
  }

  vela::testing::TempSuite suite;
  platform::TApplication app;
  TORB_Mobile_App_DataGen g;
};

// The options into the controls and, unchanged, back: the same options; a changed form gives
// the new ones, an interval that is no number gives 14.
TEST_F(MobileAppFormTest, RoundTripAndTree) {
  TORB_Mobile_App_DataGen_frm f;
  f.SetGenerator(&g);
  f.FormShow();
  EXPECT_EQ(f.edtExportIntervall.Text(), "30");
  EXPECT_TRUE(f.chbExportVergleichsdaten.Checked());
  EXPECT_EQ(f.edtPasswort.Text(), " geheim ");
  EXPECT_EQ(f.btnFTP_Aendern.Caption(), "KWAFTPDFÜ");
  EXPECT_THAT(f.lbFilialNegListe.Items(), ElementsAre("1", "7", "12"));
  EXPECT_FALSE(f.lbFilialNegListe.Checked(0));
  EXPECT_TRUE(f.lbFilialNegListe.Checked(1));
  // One group per app, from app_count 2, each listing every client. A client line is checked when
  // the assignment pairs it with that app; group lines show unchecked and have no key.
  EXPECT_THAT(Zeilen(f), ElementsAre("[ ] Lizenznummern: 1 |1|", "  [x] Nord (1-101) ||1-101",
                                     "  [x] Süd (2-202) ||2-202", "[ ] Lizenznummern: 2 |2|",
                                     "  [x] Nord (1-101) ||1-101", "  [ ] Süd (2-202) ||2-202"));
  // A copy taken before OK, so the round trip can be compared field by field.
  const TORB_Mobile_App_Optionen vorher = g.Optionen();
  f.btnOkClick();
  EXPECT_EQ(f.ModalResult(), platform::TModalResult::mrOk);
  EXPECT_EQ(g.Optionen().ExportIntervall, vorher.ExportIntervall);
  EXPECT_EQ(g.Optionen().Filial_NegativListe, vorher.Filial_NegativListe);
  EXPECT_EQ(g.Optionen().Passwort, vorher.Passwort);
  EXPECT_EQ(g.Optionen().LizNrMand_Zuordnung, vorher.LizNrMand_Zuordnung);
  EXPECT_EQ(g.Optionen().FTP_Verbindung, "KWAFTPDFÜ");

  TORB_Mobile_App_DataGen_frm h;
  h.SetGenerator(&g);
  h.FormShow();
  // Not a number; after OK the interval becomes 14.
  h.edtExportIntervall.SetText("vierzehn");
  h.chbExportVergleichsdaten.SetChecked(false);
  h.lbFilialNegListe.SetChecked(1, false);
  h.lbFilialNegListe.SetChecked(2, true);
  // Node 2 is Süd under app 1 and node 5 is Süd under app 2, so Süd moves from app 1 to app 2.
  h.vtLizenzNr_Mandant.FindNode(h.vtLizenzNr_Mandant.Nodes()[2].id)->checked = false;
  h.vtLizenzNr_Mandant.FindNode(h.vtLizenzNr_Mandant.Nodes()[5].id)->checked = true;
  h.btnOkClick();
  EXPECT_EQ(g.Optionen().ExportIntervall, 14);
  EXPECT_FALSE(g.Optionen().ExportVergleichdaten);
  EXPECT_EQ(g.Optionen().Filial_NegativListe, (std::vector<int>{12}));
  // The new assignment follows the tree's order: app 1's lines, then app 2's.
  EXPECT_EQ(g.Optionen().LizNrMand_Zuordnung,
            (std::vector<TORB_LizNrMand>{{{1, 101}, 1}, {{1, 101}, 2}, {{2, 202}, 2}}));
}

// An empty assignment shows every line checked; Cancel leaves the options as they were.
TEST_F(MobileAppFormTest, EmptyAssignmentAndCancel) {
  // With nothing assigned, the form shows every line checked, groups included.
  g.Optionen().LizNrMand_Zuordnung.clear();
  TORB_Mobile_App_DataGen_frm f;
  f.SetGenerator(&g);
  f.FormShow();
  for (const auto& n : f.vtLizenzNr_Mandant.Nodes()) EXPECT_TRUE(n.checked) << n.text;
  f.edtPasswort.SetText("anders");
  // Cancel must not copy the changed password, or anything else, back into the options.
  f.btnAbbrechenClick();
  EXPECT_EQ(f.ModalResult(), platform::TModalResult::mrCancel);
  EXPECT_EQ(g.Optionen().Passwort, " geheim ");
  EXPECT_TRUE(g.Optionen().LizNrMand_Zuordnung.empty());
}

}  // namespace
}  // namespace vela::generators
