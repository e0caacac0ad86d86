// The web-shop export's settings form through the toolkit's message queue: the settings' round
// trip, the enabling rules, every check with its message, the selections and their dialogs, the
// configuration buttons and the launcher.
#include "generators/webshop/WebShopForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "framework/Registry.h"
#include "generators/webshop/WebShopEdit.h"
#include "host/Host.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using platform::TModalResult;
using platform::testing::FormDriver;
namespace fs = std::filesystem;

// Reaches the configuration list the settings are read from and written to.
class Probe : public TWebShop {
 public:
  // Sets the lines before Config2Properties reads them, so the properties hold exactly what the
  // test gave; with an empty list they come out at their defaults.
  void Load(const Lines& lines) {
    strConfig.SetLines(lines);
    Config2Properties();
  }
  // Properties2Config writes the properties back into the same list first, so the lines returned
  // show whatever the form stored through DatenVonMaske or its OK handler since Load.
  Lines Save() {
    Properties2Config();
    return strConfig.Lines();
  }
};

// The stores the form's lists come from beside the suite's tables.
TWebShopFormQuellen Quellen() {
  // Each source is a lambda that builds a fresh vector on every call, so the form gets the same
  // entries however often it asks.
  TWebShopFormQuellen q;
  // The third field is the stored-secret flag read later as secret_stored: the first account has
  // no user and the second no stored secret, and the mail test expects both to be refused while
  // the third, "SHOPMAIL", is accepted.
  q.Mailkonten = [] {
    return std::vector<TWebShopMailkonto>{
        {"OHNEBENUTZER", "", true}, {"OHNEKENNWORT", "shop", false}, {"SHOPMAIL", "shop", true}};
  };
  // Keys print as Int1-Int2: "1-23" loaded alone shows one selected catalogue, and checking index
  // 2 ("Sale", key 2-5) then stores "1-23;2-5".
  q.Kataloge = [] {
    return std::vector<TWebShopKatalog>{{{1, 17}, "Sommer"}, {{1, 23}, "Winter"}, {{2, 5}, "Sale"}};
  };
  // Given out of order: the list shows them in key order.
  q.ExtKundIDArten = [] {
    // Listed in key order, index 0 is "Shop" (1-2) and index 1 "Markt" (3-4), which gives the
    // saved order "Shop;1-2#Markt;3-4".
    return std::vector<TWebShopExtKundIDArt>{{{3, 4}, "Markt"}, {{1, 2}, "Shop"}};
  };
  return q;
}

// Every test builds its own TWebShop (or the Probe) and form, and drives the form either by
// dispatching to a control directly or through FormDriver, whose events only take effect after
// app.ProcessPending().
class WebShopFormTest : public vela::testing::GeneratorFixture {
 protected:
  // The branches 1, 2 and 7 come back in the store lists as "0001 Mitte", "0002 Nord" and "0007
  // Lager"; only the non-default goods group systems and only the foreign label kinds reach their
  // lists.
  void SetUp() override {
    Import(R"({
      "clients": [{"client_no": 1, "partner_no": 100, "code": "01", "name": "Eins"}],
      "branches": [{"branch_no": 1, "name": "Mitte", "client_no": 1},
                   {"branch_no": 2, "name": "Nord", "client_no": 1},
                   {"branch_no": 7, "name": "Lager", "client_no": 1}],
      "article_groups": [{"id": "G1", "description": "Sandalen"},
                         {"id": "G2", "description": "Stiefel"},
                         {"id": "G3", "description": "Sneaker"}],
      "goods_group_systems": [
        {"key": "EIGEN", "name": "Eigenes", "pattern": "AABBBC", "is_default": true},
        {"key": "RIM", "name": "RIM-Kategorien", "pattern": "112233"},
        {"key": "SHOP", "name": "Shop", "pattern": "112233"}],
      "label_kinds": [{"kind": 4, "name": "Eigene"},
                      {"kind": 7, "name": "Fremd 7", "is_foreign": true},
                      {"kind": 8, "name": "Fremd 8", "is_foreign": true}]
    })");
    // The export file, the picture folder and the logo folder of the complete configuration all
    // lie under this folder, so the file and folder checks pass on it.
    ordner = suite.dir() / "shop";
    fs::create_directories(ordner / "bilder");
    fs::create_directories(ordner / "logos");
    // The schema must be present for XSDVALIDIERUNG=J to pass the checks; the check test puts it
    // back before every case because one case removes it.
    Schema(true);
  }

  // Every handler catches and logs what goes wrong: a test that passed must have left no entry.
  void TearDown() override {
    // Runs after each test, so a handler that caught an error and logged it at warning level fails
    // the test even when every expectation held.
    EXPECT_THAT(ErrorLines(host::LogLevel::Warning), ::testing::IsEmpty());
  }

  // Puts the schema into "STAHILF" or takes it away.
  void Schema(bool da) {
    // The missing-schema message names STAHILF, and this is the folder and file name the test
    // places there.
    const fs::path schema = Folder("STAHILF") / "webexport.xsd";
    if (da) {
      fs::create_directories(schema.parent_path());
      // Only a minimal schema is written; the tests here need the file to be there, not to
      // describe anything.
      std::ofstream(schema) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>";
    } else {
      // std::filesystem::remove returns false without throwing when the file is already gone, so
      // removing twice is harmless.
      fs::remove(schema);
    }
  }

  // A configuration every check passes: article document to a folder with pictures and logos,
  // documents to a file.
  Lines Vollstaendig() {
    // Stock from store 1, prices from store 2 and goods intakes for 5 days all pass, the named FTP
    // connections and import profile let the same lines pass with the medium switched to FTP, and
    // the document export writes beside the article file.
    const std::string o = ordner.string();
    return {"EXPORTUMFANG=G",
            "AGRGRP0=G1",
            "EXPORTART=D",
            "EXPORTBEST=J",
            "BESTFILS0=1",
            "EXPORTWE=J",
            "EXPORTWEANZTAGE=5",
            "PREISFIL=2",
            "EXPMEDIUM=DISC",
            "EXPFILENAME=" + o + "/webexport.xml",
            "EXPORTPICS=J",
            "EXPPICDIR=" + o + "/bilder/",
            "EXPORTHERSTINFOS=J",
            "EXPORTHERSTBEM=J",
            "EXPORTHERSTLOGOS=J",
            "EXPORTHERSTMARKEN=J",
            "EXPORTLOGODIR=" + o + "/logos/",
            "XSDVALIDIERUNG=J",
            "IMPORTVOREXPORT=J",
            "IMPVOREXPPROFIL=SHOP1",
            "FTPFILECNCT=SHOP",
            "FTPPICCNCT=BILDER",
            "FTPLOGOCNCT=LOGOS",
            "EXPORTBELEGDATA=J",
            "EXPORTBELEGFILENAME=" + o + "/belege.xml",
            "EXPORTBELEGFTPFILECNCT=BELEGE"};
  }

  // The lines with others set over them: "KEY=value" replaces the key's line, "-KEY" removes it.
  static Lines Ueber(Lines zeilen, const Lines& andere) {
    // Applied in order, so a later entry wins: Ueber({"A=1","B=2"}, {"-A","B=3"}) leaves {"B=3"}.
    for (const std::string& a : andere) {
      const bool weg = a.starts_with('-');
      // A setting keeps its '=' in the key, so "EXPFILENAME=x" matches only lines of exactly that
      // key; a removal gets the key without the dash.
      const std::string key = weg ? a.substr(1) : a.substr(0, a.find('=') + 1);
      std::erase_if(zeilen, [&](const std::string& z) {
        // Matching "KEY=" rather than "KEY" keeps "-AGRGRP0" from also removing a line such as
        // "AGRGRP01=...".
        return weg ? z.starts_with(key + "=") : z.starts_with(key);
      });
      // The new line goes to the end, after every line it replaced was erased.
      if (!weg) zeilen.push_back(a);
    }
    return zeilen;
  }

  // Returns a copy of the host's message log; tests compare its size before and after an action
  // because messages from earlier cases stay in it.
  std::vector<host::MessageLogEntry> Meldungen() { return H().Msgs().Entries(); }

  fs::path ordner;
  // The toolkit application whose message queue ProcessPending, PostTask and the driver's steps
  // run on.
  platform::TApplication app;
};

// Loading a configuration into the form and reading it straight back must give the same lines, in
// the same order.
TEST_F(WebShopFormTest, EverySettingSurvivesTheFormLineForLine) {
  // Every key away from its default, its lists already in the form's order.
  const Lines voll = {
      "EXPORTUMFANG=E",
      "AGRSELKIND=O",
      "AGRGRP0=G2",
      "AGRGRP1=G1",
      "EXPORTARTIKELDATA=N",
      "EXPORTBELEGDATA=J",
      "EXPORTBELEGH0=1",
      "EXPORTBELEGH1=Z",
      "EXPORTBELEGH2=n",
      "EXPORTBELEGH3=t",
      "PICSLOGOSFIRST=J",
      "EXPORTPICS=J",
      "EXPORTPISI=J",
      "EXPORTPIATTR=J",
      "EXPORTBEST=J",
      "EXPORTAVIS=N",
      "EXPORTFILBEST=J",
      "EXPFILBESTALL=J",
      "EXPORTDI=J",
      "EXPORTWE=J",
      "EXPORTARTGRU=J",
      "EXPORTALTARTNR=J",
      "EXPORTEIGENEETIK=J",
      "EXPORTWEANZTAGE=30",
      "PROZBESTANDEXPORT=80",
      "EXPORTARTIKELVORLAGEN=J",
      "MINBEST=2",
      "MINBESTGROESSE=1",
      "DIMEINCLUDE=J",
      "DIMEGRINCLUDE=J",
      "LIEFBESTMINUS=1",
      "EXPLIEFVERFSTD=48",
      "EXPORTLIEFBEST=J",
      "LIEFBESTALSFIL=J",
      "LIEFBESTFILNR=99",
      "BESTZUSFIL=7",
      "BESTFILS0=1",
      "BESTFILS1=2",
      "PREISFILS0=2",
      "PREISFILS1=7",
      "ARTVERWTYP0=D",
      "ARTVERWTYP1=VE",
      "ARTVERWTYP2=AL",
      "ALTWGS0=RIM",
      "ALTWGS1=SHOP",
      "EXPFILENAME=/srv/shop/webexport.xml",
      "EXPPICDIR=/srv/shop/bilder/",
      "FTPPICCNCT=BILDER",
      "CLEARPICDIR=J",
      "CODIERUNG=UTF-8",
      "SECUREUPLOAD=J",
      "EXPMEDIUM=FTP",
      "FTPFILENAME=artikel.xml",
      "FTPFILECNCT=SHOP",
      "MAILADRESSE=shop@example.org",
      "MAILDATEINAME=artikel.xml",
      "MAILACCOUNTEXPORT=EXPORT",
      "MAILAFTERUPLOAD=J",
      "MAILACCOUNT=HINWEIS",
      "MERKMALBEZ=2",
      "MERKMALFARB=3",
      "BEMERKEXPORT=A;R#E;H#7;T",
      "PARAMS=eins#zwei",
      "PREISFIL=1",
      "LOGSCHREIBEN=J",
      "DIFEXPBUCHUN=N",
      "UPCISEAN=J",
      "EAN13=J",
      "EXPORTART=V",
      "EXPORTHERSTINFOS=J",
      "EXPORTHERSTBEM=J",
      "EXPORTHERSTBEMFORMAT=H",
      "EXPORTHERSTLOGOS=J",
      "EXPORTHERSTMARKEN=J",
      "EXPORTHERSTMARKENBEMFORMAT=R",
      "EXPORTLOGODIR=/srv/shop/logos/",
      "CLEARLOGODIR=J",
      "FTPLOGOCNCT=LOGOS",
      "XSDVALIDIERUNG=J",
      "EXPORTBELEGEXPMEDIUM=FTP",
      "EXPORTBELEGFILENAME=/srv/shop/belege.xml",
      "EXPORTBELEGFTPFILENAME=belege.xml",
      "EXPORTBELEGFTPFILECNCT=BELEGE",
      "EXPORTBELEGANZTAGE=14",
      "EXPORTBELEGKUNDID=J",
      "EXPORTBELEGEXTKUNDID=J",
      "EXTKUNDIDEXPORT=Shop;1-2#Markt;3-4",
      "EXPORTBELEGPLATINFKZ=J",
      "EXPORTKATALOGARTIKEL=1-17;1-23",
      "IMPORTVOREXPORT=J",
      "IMPVOREXPPROFIL=SHOP1",
      "ALTGG=J",
      "EKPREISE=J",
      "ZIPARCHIVERSTELLEN=J",
      "ZEITSTEMPELINDATEI=J",
      "BMHAENDLERARTNR=J",
      "EXPORTFREMDETIKETTEN0=7",
      "EXPORTFREMDETIKETTEN1=8",
      "SKUTYPEN=SKU1;SKU4;",
      "LOESCHGRENZE=40",
  };
  // The lines an empty configuration saves without any form, so the form can be shown to add and
  // change nothing on its own.
  Probe standard;
  standard.Load({});
  const Lines standard_zeilen = standard.Save();
  struct Fall {
    const char* was;
    Lines zeilen;
    Lines erwartet;
  };
  // The full list must come back unchanged, the empty one as the defaults; each comparison covers
  // count and order as well as values.
  const Fall faelle[] = {
      {"every key set", voll, voll},
      {"the default configuration", {}, standard_zeilen},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.was);
    Probe p;
    p.Load(fall.zeilen);
    // SetWebShop fills the controls from the properties and DatenVonMaske writes them back, with
    // no user action in between.
    TfrmWebShop f(Quellen());
    f.SetWebShop(&p);
    f.DatenVonMaske();
    // Comparing whole vectors also catches a key the form drops or adds.
    EXPECT_EQ(p.Save(), fall.erwartet);
  }
}

// The lists are filled from the fixture's tables and from Quellen() when the form is built, before
// any configuration is set.
TEST_F(WebShopFormTest, ListsShowTheSuitesEntries) {
  TfrmWebShop f(Quellen());
  // Index 0 of the price store list is "Unternehmen", which stores PREISFIL=0; the branches follow
  // with four-digit numbers.
  EXPECT_THAT(f.cbxPreisFil.Items(),
              ElementsAre("Unternehmen", "0001 Mitte", "0002 Nord", "0007 Lager"));
  // Index 0 "-" stores BESTZUSFIL=0, meaning no combined store.
  EXPECT_THAT(f.cmbBestandZus.Items(), ElementsAre("-", "0001 Mitte", "0002 Nord", "0007 Lager"));
  EXPECT_THAT(f.rgrpArtExport.Items(), ElementsAre("Vollexport", "Differenzexport"));
  EXPECT_THAT(f.cmbExportumfang.Items(), ElementsAre("Alle Artikel", "Ausgewählte Artikelgruppen",
                                                     "Artikel mit EAN oder Portal-Bildnummer"));
  // EIGEN is the default system and is left out; only RIM and SHOP can be chosen as other systems.
  EXPECT_THAT(f.clbAltWGS.Items(), ElementsAre("RIM RIM-Kategorien", "SHOP Shop"));
  // Kind 4 is not foreign and so does not appear; the round trip stores the foreign kinds 7 and 8
  // by their numbers.
  EXPECT_THAT(f.clbFremdEtik.Items(), ElementsAre("Fremd 7", "Fremd 8"));
  EXPECT_THAT(f.clbSKUTypen.Items(), ElementsAre("SKU1 (Shop-SKU)", "SKU2 (Marktplatz-SKU)",
                                                 "SKU3 (Lieferanten-SKU)", "SKU4 (Filial-SKU)"));
  EXPECT_THAT(f.clbSuchStratVerwArt.Items(), ElementsAre("Direkte Verwendungen"));
  EXPECT_THAT(f.clbTypenVerwArt.Items(), ElementsAre("Verwendung", "Zubehör", "Alternative"));
  EXPECT_EQ(f.clbBelegHerkunft.Count(), 55u);
  // Ten remark rows, each with one of three formats; choice 1 ("RTF") is stored as R, as the
  // remark edit case shows.
  EXPECT_EQ(f.vtBemerkungen.Count(), 10u);
  EXPECT_EQ(f.vtBemerkungen.At(0).caption, "Artikelbemerkung");
  EXPECT_THAT(f.vtBemerkungen.Choices(), ElementsAre("Text", "RTF", "HTML"));
  EXPECT_THAT(f.cmbExportformatHerstBem.Items(), ElementsAre("Text", "RTF", "HTML"));
  // ASSERT rather than EXPECT so that At(0) is not reached on an empty list.
  ASSERT_EQ(f.vrlExtKundID.Count(), 2u);
  EXPECT_EQ(f.vrlExtKundID.At(0).caption, "Shop");
  EXPECT_THAT(f.cmbCodierung.Items(), ElementsAre("ISO-8859-1", "UTF-8"));
  // Later tests find these controls by name through the driver, so each must be reachable with
  // FindControl.
  for (const char* name : {"tsSelektion",
                           "tsOptionen",
                           "tsParams",
                           "tsAusgabe",
                           "tsFilialen",
                           "tsPreise",
                           "tsExperteneinst",
                           "tsBeleginfos",
                           "tsBarcodes",
                           "tsKundendaten",
                           "rgrpArtExport",
                           "vrlExtKundID",
                           "panExtKundID",
                           "grpLiefBest",
                           "grpBelegeAusgabe",
                           "grpBelegeHerkunft",
                           "FilSelectFrame4Bestand",
                           "FilSelectFrame4Preise",
                           "btnConfigSave",
                           "btnConfigLoad",
                           "btnConfigDelete",
                           "btnOk",
                           "btnAbbrechen"}) {
    EXPECT_NE(f.FindControl(name), nullptr) << name;
  }
}

// Each case loads its lines, edits the form as a user would, stores with DatenVonMaske and checks
// only the lines it names, not the whole configuration.
TEST_F(WebShopFormTest, ListEditsBecomeTheirSettings) {
  struct Fall {
    const char* was;
    Lines zeilen;
    std::function<void(TfrmWebShop&)> aendern;
    Lines erwartet;  // lines the saved configuration holds
  };
  // For example, the parameter box "a=1\r\n\r\nb=2\r\n" has three line breaks but stores only its
  // two non-empty lines, joined with '#': PARAMS=a=1#b=2.
  const Fall faelle[] = {
      {"a newly checked remark starts as text; a chosen format is kept",
       {"BEMERKEXPORT=E;H"},
       [](TfrmWebShop& f) {
         // With E;H loaded, row 9 checked, row 0's format set to choice 1 and row 0 checked gives
         // A;R#E;H#7;T: rows appear in row order, row 9 stores 7 with the text format T, row 0
         // keeps R, and E keeps H.
         f.vtBemerkungen.Dispatch("check", {{"index", 9}, {"checked", true}});
         f.vtBemerkungen.Dispatch("choose", {{"index", 0}, {"choice", 1}});
         f.vtBemerkungen.Dispatch("check", {{"index", 0}, {"checked", true}});
       },
       {"BEMERKEXPORT=A;R#E;H#7;T"}},
      {"checked strategies before checked types",
       {"ARTVERWTYP0=ZU"},
       [](TfrmWebShop& f) {
         // The checked strategy stores D and the first type VE; both come before the ZU that was
         // already set, giving D, VE, ZU under indices 0 to 2.
         f.clbSuchStratVerwArt.Dispatch("check", {{"index", 0}, {"checked", true}});
         f.clbTypenVerwArt.Dispatch("check", {{"index", 0}, {"checked", true}});
       },
       {"ARTVERWTYP0=D", "ARTVERWTYP1=VE", "ARTVERWTYP2=ZU"}},
      {"parameters one per line, empty lines dropped",
       {},
       [](TfrmWebShop& f) { f.edtParams.Dispatch("change", "a=1\r\n\r\nb=2\r\n"); },
       {"PARAMS=a=1#b=2"}},
      {"external ids in key order",
       {"EXTKUNDIDEXPORT=Markt;3-4"},
       [](TfrmWebShop& f) {
         // EXPORTBELEGEXTKUNDID is not set in this case, so the list's master is off and the list
         // is enabled by hand before the check is sent to it.
         f.vrlExtKundID.SetEnabled(true);
         // Index 0 is "Shop" because the list is in key order; with "Markt" already checked from
         // the loaded line, both are stored in that order.
         f.vrlExtKundID.Dispatch("check", {{"index", 0}, {"checked", true}});
       },
       {"EXTKUNDIDEXPORT=Shop;1-2#Markt;3-4"}},
      {"an external id of a kind the list does not show is kept",
       {"EXTKUNDIDEXPORT=Alt;9-9"},
       [](TfrmWebShop&) {},
       {"EXTKUNDIDEXPORT=Alt;9-9"}},
      {"a coding the box does not list is kept",
       {"CODIERUNG=windows-1252"},
       [](TfrmWebShop&) {},
       {"CODIERUNG=windows-1252"}},
      {"picking a coding stores it",
       {"CODIERUNG=windows-1252"},
       [](TfrmWebShop& f) { f.cmbCodierung.Dispatch("select", 0); },
       {"CODIERUNG=ISO-8859-1"}},
      {"numbers that are none store 0",
       {"MINBEST=5", "MERKMALBEZ=3"},
       [](TfrmWebShop& f) {
         // Text that is no number and an empty field both store 0 rather than keeping the loaded 5
         // and 3.
         f.edtMindestbestand.SetText("viele");
         f.edtMerkmalBezeich.SetText("");
       },
       {"MINBEST=0", "MERKMALBEZ=0"}},
      {"a scope the list does not know stays",
       {"EXPORTUMFANG=Q"},
       [](TfrmWebShop& f) { EXPECT_EQ(f.cmbExportumfang.ItemIndex(), -1); },
       {"EXPORTUMFANG=?"}},
      {"'-' is no combined store, 'Unternehmen' store 0",
       {"BESTZUSFIL=7", "PREISFIL=2"},
       [](TfrmWebShop& f) {
         // Index 0 in both boxes, "-" and "Unternehmen", stores the number 0.
         f.cmbBestandZus.Dispatch("select", 0);
         f.cbxPreisFil.Dispatch("select", 0);
       },
       {"BESTZUSFIL=0", "PREISFIL=0"}},
  };
  // A fresh Probe and form for each case, so no edit carries over into the next.
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.was);
    Probe p;
    p.Load(fall.zeilen);
    TfrmWebShop f(Quellen());
    f.SetWebShop(&p);
    fall.aendern(f);
    f.DatenVonMaske();
    const Lines gespeichert = p.Save();
    for (const std::string& z : fall.erwartet) {
      // Contains, not equality, because the other keys keep their defaults and are of no interest
      // here.
      EXPECT_THAT(gespeichert, ::testing::Contains(z));
    }
  }
}

// For each master the dependents are enabled while it is checked; where nur_enabled is false,
// unchecking the master also clears the dependent check boxes, and where it is true they keep
// their check.
TEST_F(WebShopFormTest, DependentsFollowTheirMasters) {
  struct Zeile {
    const char* master;
    std::vector<const char*> abhaengige;
    bool nur_enabled;
  };
  const Zeile tabelle[] = {
      {"cbExportPics", {"cbexportPicsSimple"}, false},
      {"cbExportDI", {"cbDIInclude", "cbDIGrInclude"}, false},
      {"cbExportBestand",
       {"cbExportAvis", "cbExportFilBest", "chbExpBestandFilAlles", "FilSelectFrame4Bestand"},
       false},
      {"cbExportFilBest", {"cmbBestandZus"}, true},
      {"cbHerstInfos", {"cbHerstBemerkung", "cbHerstLogos", "cbHerstMarken"}, false},
      {"cbHerstBemerkung", {"cmbExportformatHerstBem", "lblExportformatHerstBem"}, true},
      {"cbHerstMarken", {"cmbExportformatMarkeBem", "lblExportformatMarkeBem"}, true},
      {"cbxMailnachFTPUpload", {"btnMailaccount"}, true},
      {"cbExpExtKundenID", {"panExtKundID", "vrlExtKundID"}, true},
      {"chbImportVorExport", {"edtImpVorExpProfil", "lblImpVorExpProfil"}, true},
      {"cbWareneingaenge", {"edtWareneingaenge", "lblWareneingaenge1", "lblWareneingaenge2"}, true},
      {"cbLiefBestAlsFil", {"edtLiefBestFilNr"}, true},
  };
  // Every master starts checked, FTP makes the mail account button depend only on its check box,
  // and a stock store is set so the stock controls have something to work on.
  Probe p;
  // Every master on, the medium FTP (for the account button), stock with a store.
  p.Load({"EXPORTPICS=J", "EXPPICDIR=/x/", "EXPORTDI=J", "EXPORTBEST=J", "BESTFILS0=1",
          "EXPORTFILBEST=J", "EXPORTHERSTINFOS=J", "EXPORTHERSTBEM=J", "EXPORTHERSTMARKEN=J",
          "MAILAFTERUPLOAD=J", "EXPMEDIUM=FTP", "EXPORTBELEGEXTKUNDID=J", "IMPORTVOREXPORT=J",
          "EXPORTWE=J", "EXPORTWEANZTAGE=9", "LIEFBESTALSFIL=J"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  // The form is shown so that the driver's events reach its handlers through the queue.
  f.Show();
  FormDriver d(app);
  // On check boxes: with nur_enabled they must stay checked in every phase; otherwise they must be
  // cleared whenever the master is off, while their check after it comes back on is left untested.
  auto pruefen = [&](const Zeile& z, bool an) {
    for (const char* name : z.abhaengige) {
      platform::TControl* c = f.FindControl(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->Enabled(), an) << name;
      if (auto* cb = dynamic_cast<platform::TCheckBox*>(c)) {
        if (!an && !z.nur_enabled) {
          EXPECT_FALSE(cb->Checked()) << name;
        }
        if (z.nur_enabled) {
          EXPECT_TRUE(cb->Checked()) << name;
        }
      }
    }
  };
  // Checking the master first enables the dependents, so they can be checked before the master
  // goes off; that order is what shows whether switching off clears them.
  for (const Zeile& z : tabelle) {
    SCOPED_TRACE(z.master);
    // Each dependent check box on, then the master off and on again.
    d.Check(f, z.master, true);
    // The driver's check only queues the event; the master's handler, and with it the enabling,
    // runs when the pending messages are processed.
    app.ProcessPending();
    for (const char* name : z.abhaengige) {
      // Non-check-box dependents such as edits, labels and lists are skipped here and only tested
      // for their enabled state.
      if (auto* cb = dynamic_cast<platform::TCheckBox*>(f.FindControl(name))) cb->SetChecked(true);
    }
    pruefen(z, true);
    d.Check(f, z.master, false);
    app.ProcessPending();
    pruefen(z, false);
    d.Check(f, z.master, true);
    app.ProcessPending();
    pruefen(z, true);
  }
  // Unchecking the goods intakes sets the days to 0.
  f.edtWareneingaenge.SetText("9");
  d.Check(f, "cbWareneingaenge", false);
  app.ProcessPending();
  EXPECT_EQ(f.edtWareneingaenge.Text(), "0");
  // All stock kinds per store set store stock and advised stock to its own state.
  for (bool an : {true, false, true}) {
    d.Check(f, "chbExpBestandFilAlles", an);
    app.ProcessPending();
    EXPECT_EQ(f.cbExportFilBest.Checked(), an);
    EXPECT_EQ(f.cbExportAvis.Checked(), an);
  }
  // A chain: producers off takes the remark off, and with it its format box.
  d.Check(f, "cbHerstInfos", false);
  app.ProcessPending();
  EXPECT_FALSE(f.cbHerstBemerkung.Checked());
  EXPECT_FALSE(f.cmbExportformatHerstBem.Enabled());
}

// Each medium radio enables exactly its own controls in the list and disables every other one
// there.
TEST_F(WebShopFormTest, TheMediaEnableTheirControls) {
  struct Fall {
    const char* radio;
    std::vector<const char*> an;
  };
  const std::vector<const char*> alle = {
      "edtExportFilename",    "btnExportFilename",    "edtPicDirectory",  "btnPicDirectory",
      "cbClearPicDirectory",  "edtLogoDirectory",     "btnLogoDirectory", "cbClearLogoDirectory",
      "edtFTPExportFileName", "btnFTPFileExport",     "btnFTPPicExport",  "btnFTPLogoExport",
      "cbxSecureUpload",      "cbxMailnachFTPUpload", "btnMailaccount",   "edtMailAdressen",
      "edtMailDateiName",     "btnExpMailAbsender"};
  const Fall faelle[] = {
      {"rbExportToDisk",
       {"edtExportFilename", "btnExportFilename", "edtPicDirectory", "btnPicDirectory",
        "cbClearPicDirectory", "edtLogoDirectory", "btnLogoDirectory", "cbClearLogoDirectory"}},
      {"rbExportToFTP",
       {"edtFTPExportFileName", "btnFTPFileExport", "btnFTPPicExport", "btnFTPLogoExport",
        "cbxSecureUpload", "cbxMailnachFTPUpload", "btnMailaccount"}},
      {"rbExportByMail", {"edtMailAdressen", "edtMailDateiName", "btnExpMailAbsender"}},
  };
  Probe p;
  // MAILAFTERUPLOAD=J checks the upload mail box, so btnMailaccount, which follows that box, is
  // enabled whenever FTP is.
  p.Load({"MAILAFTERUPLOAD=J"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  FormDriver d(app);
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.radio);
    d.Check(f, fall.radio, true);
    app.ProcessPending();
    for (const char* name : alle) {
      // The names are compared as string_view because comparing two const char* with == would
      // compare pointers, not text.
      const bool soll = std::find_if(fall.an.begin(), fall.an.end(), [&](const char* n) {
                          return std::string_view(n) == name;
                        }) != fall.an.end();
      EXPECT_EQ(f.FindControl(name)->Enabled(), soll) << name;
    }
  }
  // The document export's medium works the same way.
  d.Check(f, "rbBelegeAusgabeFTP", true);
  app.ProcessPending();
  EXPECT_FALSE(f.edtBelegeAusgabeLokal.Enabled());
  EXPECT_TRUE(f.btnBelegeAusgabeFTP.Enabled());
  d.Check(f, "rbBelegeAusgabeLokal", true);
  app.ProcessPending();
  EXPECT_TRUE(f.btnBelegeAusgabeLokal.Enabled());
  EXPECT_FALSE(f.edtBelegeAusgabeFTP.Enabled());
}

// Only scope index 1, "Ausgewählte Artikelgruppen", shows the group button and the display of the
// group count.
TEST_F(WebShopFormTest, GroupControlsShowOnlyForTheScopeOfSelectedGroups) {
  Probe p;
  p.Load({"EXPORTUMFANG=A"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  // The loaded scope A is not index 1, so the group controls start hidden.
  EXPECT_FALSE(f.btnGruppen.Visible());
  FormDriver d(app);
  // Goes through every scope, so the controls are shown on 1 and hidden again on 2.
  for (int scope : {0, 1, 2}) {
    d.Select(f, "cmbExportumfang", scope);
    app.ProcessPending();
    EXPECT_EQ(f.btnGruppen.Visible(), scope == 1) << scope;
    EXPECT_EQ(f.dspGruppen.Visible(), scope == 1) << scope;
  }
}

// The percentage is capped at 100 only when the field is left, not while it is typed.
TEST_F(WebShopFormTest, ThePercentageIsCappedWhenTheFieldIsLeft) {
  Probe p;
  p.Load({});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  FormDriver d(app);
  d.Change(f, "edtProzBestandExport", "150");
  app.ProcessPending();
  // After the change event the typed 150 still stands.
  EXPECT_EQ(f.edtProzBestandExport.Text(), "150");
  d.Send(f, "edtProzBestandExport", "exit", "150");
  app.ProcessPending();
  // The exit event with 150 sets the field to 100.
  EXPECT_EQ(f.edtProzBestandExport.Text(), "100");
  d.Send(f, "edtProzBestandExport", "exit", "100");
  // Both exits are queued and handled in order by the one ProcessPending below, so the last one,
  // 45, is what the field shows; values up to 100 stay as given.
  d.Send(f, "edtProzBestandExport", "exit", "45");
  app.ProcessPending();
  EXPECT_EQ(f.edtProzBestandExport.Text(), "45");
}

// Each case spoils one setting of a configuration that otherwise passes; pressing OK must log
// exactly that check's message, leave the form open and write nothing back.
TEST_F(WebShopFormTest, EveryCheckShowsItsMessageKeepsTheFormOpenAndWritesNothing) {
  const std::string o = ordner.string();
  struct Fall {
    const char* was;
    Lines zusaetzlich;  // lines set over the complete configuration
    std::function<void(TfrmWebShop&)> aendern;
    const char* gruppe;
    int nummer;
    const char* text;
  };
  auto nichts = [](TfrmWebShop&) {};
  // Switches the medium by dispatching the radio's check, for cases whose failing setting only
  // counts under FTP.
  auto ftp = [](TfrmWebShop& f) { f.rbExportToFTP.Dispatch("check", true); };
  // The same message is expected for the article and the document export when no kind is chosen.
  const char* const keine_art = "Bitte wählen Sie die Art des Datenexports.";
  const std::vector<Fall> faelle = {
      // The article document.
      {"no export kind", {"EXPORTART="}, nichts, "STANDARD", 994, keine_art},
      {"selected groups without a group", {"-AGRGRP0"}, nichts, "WEBSHPEX", 1000, ""},
      {"stock without a store",
       {},
       [](TfrmWebShop& f) { f.FilSelectFrame4Bestand.clbFilialen.SetChecked(0, false); },
       "WEBSHPEX",
       1001,
       ""},
      {"goods intakes for 0 days", {"EXPORTWEANZTAGE=0"}, nichts, "WEBSHPEX", 1014, ""},
      {"a price store that no longer exists", {"PREISFIL=5"}, nichts, "WEBSHPEX", 1013, ""},
      {"no file name", {"EXPFILENAME="}, nichts, "WEBSHPEX", 1002, ""},
      {"the file's folder missing",
       {"EXPFILENAME=" + o + "/fehlt/webexport.xml"},
       nichts,
       "WEBSHPEX",
       1003,
       ""},
      {"the file a folder", {"EXPFILENAME=" + o + "/bilder"}, nichts, "WEBSHPEX", 1004, ""},
      {"no picture folder", {"EXPPICDIR="}, nichts, "WEBSHPEX", 1005, ""},
      {"picture folder missing", {"EXPPICDIR=" + o + "/fehlt/"}, nichts, "WEBSHPEX", 1006, ""},
      {"no logo folder",
       {"EXPORTLOGODIR="},
       nichts,
       "STANDARD",
       994,
       "Bitte geben Sie das Verzeichnis für die Logos an."},
      {"logo folder missing",
       {"EXPORTLOGODIR=" + o + "/fehlt/"},
       nichts,
       "STANDARD",
       994,
       "Das angegebene Verzeichnis für die Logos existiert nicht."},
      {"brands alone need the logo folder",
       {"EXPORTHERSTLOGOS=N", "EXPORTLOGODIR="},
       nichts,
       "STANDARD",
       994,
       "Bitte geben Sie das Verzeichnis für die Logos an."},
      {"schema missing",
       {},
       [this](TfrmWebShop&) { Schema(false); },
       "STANDARD",
       994,
       "XML-Schema nicht in STAHILF gefunden!"},
      {"producer remark without format",
       {},
       [](TfrmWebShop& f) { f.cmbExportformatHerstBem.SetItemIndex(-1); },
       "STANDARD",
       994,
       "Bitte selektieren Sie das Exportformat der Hersteller-Bemerkung."},
      {"brands without remark format",
       {},
       [](TfrmWebShop& f) { f.cmbExportformatMarkeBem.SetItemIndex(-1); },
       "STANDARD",
       994,
       "Bitte selektieren Sie das Exportformat der Marken-Bemerkung."},
      {"import without profile",
       {"IMPVOREXPPROFIL="},
       nichts,
       "STANDARD",
       994,
       "Bitte geben Sie das Import-Profil an!"},
      {"FTP without file name",
       {},
       [&](TfrmWebShop& f) {
         // A file name of a single blank counts as no file name for the FTP check.
         ftp(f);
         f.edtFTPExportFileName.SetText(" ");
       },
       "WEBSHPEX",
       1010,
       ""},
      {"FTP without connection", {"FTPFILECNCT="}, ftp, "WEBSHPEX", 1011, ""},
      {"FTP pictures without connection", {"FTPPICCNCT="}, ftp, "WEBSHPEX", 1012, ""},
      {"FTP logos without connection",
       {"FTPLOGOCNCT="},
       ftp,
       "STANDARD",
       994,
       "Bitte geben Sie eine FTP-Verbindung für den Logoexport an.\r\n(Hersteller-Logos oder "
       "Marken-Logos)"},
      // The document export alone.
      {"documents: no export kind",
       {"EXPORTARTIKELDATA=N", "EXPORTART="},
       nichts,
       "STANDARD",
       994,
       keine_art},
      {"documents: no file name",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGFILENAME="},
       nichts,
       "WEBSHPEX",
       1002,
       ""},
      {"documents: folder missing",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGFILENAME=" + o + "/fehlt/b.xml"},
       nichts,
       "WEBSHPEX",
       1003,
       ""},
      {"documents: a folder",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGFILENAME=" + o},
       nichts,
       "WEBSHPEX",
       1004,
       ""},
      {"documents: FTP without file name",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGEXPMEDIUM=FTP"},
       [](TfrmWebShop& f) { f.edtBelegeAusgabeFTP.SetText(""); },
       "WEBSHPEX",
       1010,
       ""},
      {"documents: FTP without connection",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGEXPMEDIUM=FTP", "EXPORTBELEGFTPFILECNCT="},
       nichts,
       "WEBSHPEX",
       1011,
       ""},
      // Ours.
      {"a parameter holding '#'",
       {},
       [](TfrmWebShop& f) { f.edtParams.SetText("a=1\nb#2"); },
       "STANDARD",
       994,
       "Ein Parameter darf kein \"#\" enthalten, da \"#\" die Parameter trennt."},
      {"deletion limit above 100",
       {},
       [](TfrmWebShop& f) { f.edtLoeschgrenze.SetText("101"); },
       "STANDARD",
       994,
       "Die Löschgrenze muss eine ganze Zahl von 0 bis 100 sein."},
      {"deletion limit no number",
       {},
       [](TfrmWebShop& f) { f.edtLoeschgrenze.SetText("x"); },
       "STANDARD",
       994,
       "Die Löschgrenze muss eine ganze Zahl von 0 bis 100 sein."},
  };
  // The cases run one after another in the same fixture, so everything a case changes is rebuilt
  // here for the next.
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.was);
    // Puts the schema back, since the missing-schema case removes it and every later case would
    // otherwise fail on that message instead of its own.
    Schema(true);
    const Lines zeilen = Ueber(Vollstaendig(), fall.zusaetzlich);
    Probe p;
    p.Load(zeilen);
    // Saved before the form touches the properties, so the comparison below shows that a refused
    // OK wrote nothing into the configuration.
    const Lines vorher = p.Save();
    TfrmWebShop f(Quellen());
    f.SetWebShop(&p);
    f.Show();
    fall.aendern(f);
    // Messages from earlier cases stay in the log, so only the growth by one is checked.
    const size_t schon = Meldungen().size();
    FormDriver d(app);
    d.Click(f, "btnOk");
    app.ProcessPending();
    const auto m = Meldungen();
    // Exactly one new message: the case's setting is the only one wrong, and its message is the
    // only one shown.
    ASSERT_EQ(m.size(), schon + 1);
    EXPECT_EQ(m.back().group, fall.gruppe);
    EXPECT_EQ(m.back().number, fall.nummer);
    EXPECT_EQ(m.back().text, fall.text);
    // mrNone keeps the modal form open, and Ergebnis stays false.
    EXPECT_EQ(f.ModalResult(), TModalResult::mrNone);
    EXPECT_FALSE(f.Ergebnis());
    EXPECT_EQ(p.Save(), vorher);
  }
  // The complete configuration closes with OK, on both media.
  for (const char* medium : {"EXPMEDIUM=DISC", "EXPMEDIUM=FTP"}) {
    SCOPED_TRACE(medium);
    Schema(true);
    const Lines zeilen = Ueber(Vollstaendig(), {medium});
    Probe p;
    p.Load(zeilen);
    TfrmWebShop f(Quellen());
    f.SetWebShop(&p);
    f.Show();
    const size_t schon = Meldungen().size();
    FormDriver d(app);
    d.Click(f, "btnOk");
    app.ProcessPending();
    // No message at all when every check passes.
    EXPECT_EQ(Meldungen().size(), schon);
    EXPECT_EQ(f.ModalResult(), TModalResult::mrOk);
    EXPECT_TRUE(f.Ergebnis());
  }
}

// A difference export stores DIFEXPBUCHUN=J even with the booking box unchecked; a full export
// stores the unchecked box as N.
TEST_F(WebShopFormTest, ADifferenceExportAlwaysBooks) {
  struct Fall {
    int art;  // index of rgrpArtExport
    const char* erwartet;
  };
  for (const Fall& fall : {Fall{1, "DIFEXPBUCHUN=J"}, Fall{0, "DIFEXPBUCHUN=N"}}) {
    SCOPED_TRACE(fall.erwartet);
    Probe p;
    p.Load(Vollstaendig());
    TfrmWebShop f(Quellen());
    f.SetWebShop(&p);
    f.Show();
    FormDriver d(app);
    // Index 1 is the difference export and index 0 the full export, in the order the list shows
    // them.
    d.Select(f, "rgrpArtExport", fall.art);
    d.Check(f, "chbDifferenzenbuchungen", false);
    d.Click(f, "btnOk");
    app.ProcessPending();
    // ASSERT so the saved lines are only read when OK closed the form and so wrote the settings.
    ASSERT_EQ(f.ModalResult(), TModalResult::mrOk);
    EXPECT_THAT(p.Save(), ::testing::Contains(fall.erwartet));
  }
}

// The index of an item in a list, failing the test when it is missing.
int Index(const std::vector<std::string>& items, const std::string& item) {
  // On a missing item EXPECT_NE fails the test and the returned value is the list's size.
  const auto it = std::find(items.begin(), items.end(), item);
  EXPECT_NE(it, items.end()) << item;
  return static_cast<int>(it - items.begin());
}

// The caption shows the configuration's name from Init, after loading by name and after saving
// under a new one.
TEST_F(WebShopFormTest, CaptionNamesTheConfigurationAlsoAfterLoading) {
  // Two named configurations with different MINBEST values, so the form's field shows which one
  // was loaded.
  SetConfig(TWebShop::Class(), "SHOP1", {"EXPORTUMFANG=A", "MINBEST=4"});
  SetConfig(TWebShop::Class(), "SHOP2",
            {"EXPORTUMFANG=A", "MINBEST=6", "EXPORTART=V",
             "EXPFILENAME=" + (ordner / "web.xml").string()});
  struct Fall {
    const char* nutzer;
    const char* caption;
  };
  // With the empty name the caption has no suffix; with a name it ends with ": " and that name.
  for (const Fall& fall : {Fall{"", "Einstellungen für den Onlineshop-Export"},
                           Fall{"SHOP1", "Einstellungen für den Onlineshop-Export: SHOP1"}}) {
    TWebShop g;
    g.Init(fall.nutzer);
    TfrmWebShop f(Quellen());
    f.SetWebShop(&g);
    EXPECT_EQ(f.Caption(), fall.caption);
    g.Done(fall.nutzer);
  }
  TWebShop g;
  g.Init("");
  TfrmWebShop f(Quellen());
  f.SetWebShop(&g);
  f.Show();
  FormDriver d(app);
  // Each step is written for the form that the previous step's click leaves on top: the name
  // dialog after a click on load or save, the main form after one of its buttons is pressed.
  d.Then([&] { d.Click(f, "btnConfigLoad"); })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TChooseNameForm*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        // Looked up by text so the test does not depend on how the name list is ordered.
        d.Select(*dlg, "lbNamen", Index(dlg->lbNamen.Items(), "SHOP2"));
        d.Click(*dlg, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(f.Caption(), "Einstellungen für den Onlineshop-Export: SHOP2");
        // The loaded SHOP2 sets MINBEST=6 in the field.
        EXPECT_EQ(f.edtMindestbestand.Text(), "6");
        // Saving under a name runs the checks first: without a kind nothing is saved.
        f.rgrpArtExport.SetItemIndex(-1);
        d.Click(f, "btnConfigSave");
      })
      .Then([&] {
        // The main form is still on top, so no name dialog was opened.
        EXPECT_EQ(app.TopForm(), &f);
        ASSERT_FALSE(Meldungen().empty());
        EXPECT_EQ(Meldungen().back().text, "Bitte wählen Sie die Art des Datenexports.");
        // Index 1 is the difference export, stored as EXPORTART=D, replacing the V loaded from
        // SHOP2.
        d.Select(f, "rgrpArtExport", 1);
        d.Change(f, "edtMindestbestand", "8");
        d.Click(f, "btnConfigSave");
      })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TChooseNameForm*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        d.Change(*dlg, "edName", "NEU");
        d.Click(*dlg, "btnOk");
      })
      .Then([&] { EXPECT_EQ(f.Caption(), "Einstellungen für den Onlineshop-Export: NEU"); })
      .Run();
  // NEU holds the changed minimum stock and kind together with the scope carried over from SHOP2.
  const std::optional<Lines> neu = StoredConfig(TWebShop::Class(), "NEU");
  ASSERT_TRUE(neu.has_value());
  EXPECT_THAT(*neu, ::testing::IsSupersetOf({"MINBEST=8", "EXPORTART=D", "EXPORTUMFANG=A"}));
  // The configuration loaded before keeps its values.
  EXPECT_THAT(StoredConfig(TWebShop::Class(), "SHOP2").value_or(Lines{}),
              ::testing::Contains("MINBEST=6"));
}

// The group dialog starts from the configuration's groups and its combination; its OK updates the
// count display and, after the form's own OK, the stored lines.
TEST_F(WebShopFormTest, TheGroupDialogStoresGroupsAndCombination) {
  Probe p;
  p.Load(Vollstaendig());
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  // Vollstaendig holds one group, G1.
  EXPECT_EQ(f.dspGruppen.Caption(), "1selektiert");
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnGruppen"); })
      .Then([&] {
        auto* dlg = dynamic_cast<TfrmArtikelgruppenWahl*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        EXPECT_THAT(dlg->clbGruppen.Items(),
                    ElementsAre("G1 Sandalen", "G2 Stiefel", "G3 Sneaker"));
        EXPECT_TRUE(dlg->clbGruppen.Checked(0));
        // No AGRSELKIND line is loaded, so the combination shows index 1.
        EXPECT_THAT(dlg->rgrpVerknuepfung.ItemIndex(), 1);  // "A", the default
        d.CheckItem(*dlg, "clbGruppen", 0, false);
        d.CheckItem(*dlg, "clbGruppen", 1, true);
        d.CheckItem(*dlg, "clbGruppen", 2, true);
        // Index 2 is stored as AGRSELKIND=N.
        d.Select(*dlg, "rgrpVerknuepfung", 2);
        d.Click(*dlg, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(f.dspGruppen.Caption(), "2selektiert");
        // The complete configuration with two groups still passes the checks, so OK closes the
        // form and writes the settings.
        d.Click(f, "btnOk");
      })
      .Run();
  // No DatenVonMaske here: the OK handler itself has written the settings into the properties.
  ASSERT_EQ(f.ModalResult(), TModalResult::mrOk);
  const Lines gespeichert = p.Save();
  EXPECT_THAT(gespeichert, ::testing::IsSupersetOf({"AGRSELKIND=N", "AGRGRP0=G2", "AGRGRP1=G3"}));
  // G1 was unchecked, and the remaining groups are numbered from 0 again, so no line still holds
  // G1.
  EXPECT_THAT(gespeichert, ::testing::Not(::testing::Contains("AGRGRP0=G1")));
}

// The catalogue dialog starts from the stored keys and its OK updates the count display.
TEST_F(WebShopFormTest, TheCatalogueDialogShowsItsCount) {
  Probe p;
  p.Load({"EXPORTKATALOGARTIKEL=1-23"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  EXPECT_EQ(f.dspKataloge.Caption(), "1 selektiert");
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnKataloge"); })
      .Then([&] {
        auto* dlg = dynamic_cast<TfrmKatalogWahl*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        // Shown in the order the source gives them, with names only.
        EXPECT_THAT(dlg->clbKataloge.Items(), ElementsAre("Sommer", "Winter", "Sale"));
        d.CheckItem(*dlg, "clbKataloge", 2, true);
        d.Click(*dlg, "btnOk");
      })
      .Run();
  // The display counts the checked catalogues: the loaded 1-23 and the newly checked 2-5.
  EXPECT_EQ(f.dspKataloge.Caption(), "2 selektiert");
  f.DatenVonMaske();
  EXPECT_THAT(p.Save(), ::testing::Contains("EXPORTKATALOGARTIKEL=1-23;2-5"));
}

TEST_F(WebShopFormTest, TheConnectionChooserOffersTheShopsAndTheGeneralConnections) {
  // SHOP and BILDER belong to this export's program key, ALLE has no key, and MDE belongs to
  // another program.
  for (const auto& [name, key] : std::vector<std::pair<std::string, std::string>>{
           {"SHOP", "WEBSHPEX"}, {"ALLE", ""}, {"MDE", "VODOVE"}, {"BILDER", "WEBSHPEX"}}) {
    host::Connection c;
    c.name = name;
    c.program_key = key;
    c.host = "127.0.0.1";
    H().Connections().Save(c);
  }
  Probe p;
  p.Load({"EXPMEDIUM=FTP", "FTPPICCNCT=BILDER"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  // A connection button shows its connection's name as its caption.
  EXPECT_EQ(f.btnFTPPicExport.Caption(), "BILDER");
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnFTPFileExport"); })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TfrmINETVerbindung*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        // The other program's MDE is left out, and the rest is sorted by name, which makes index 2
        // "SHOP".
        EXPECT_THAT(dlg->lbVerbindungen.Items(), ElementsAre("ALLE", "BILDER", "SHOP"));
        d.Select(*dlg, "lbVerbindungen", 2);
        d.Click(*dlg, "btnOk");
      })
      .Then([&] { d.Click(f, "btnFTPPicExport"); })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TfrmINETVerbindung*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        // The dialog opens with the button's current connection preselected.
        EXPECT_EQ(dlg->Gewaehlt(), "BILDER");  // the current one preselected
        // Cancel leaves BILDER in place, as the captions below show.
        d.Click(*dlg, "btnAbbrechen");
      })
      .Run();
  EXPECT_EQ(f.btnFTPFileExport.Caption(), "SHOP");
  EXPECT_EQ(f.btnFTPPicExport.Caption(), "BILDER");
  f.DatenVonMaske();
  // DatenVonMaske writes the chosen names from the button captions back to their keys.
  EXPECT_THAT(p.Save(), ::testing::IsSupersetOf({"FTPFILECNCT=SHOP", "FTPPICCNCT=BILDER"}));
}

// A mail account without a user or without a stored secret is refused with a message and the
// dialog stays open; a complete one becomes the button's caption.
TEST_F(WebShopFormTest, AnIncompleteMailAccountIsRefused) {
  Probe p;
  p.Load({"EXPMEDIUM=MAIL"});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  const char* const text =
      "Bei der eingestellten Verbindung müssen\r\nBenutzername und Passwort vollständig\r\n"
      "eingegeben werden.";
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnExpMailAbsender"); })
      .Then([&] {
        auto* dlg = dynamic_cast<TfrmMailkontoWahl*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        // Both refusals happen in one step because each leaves the same dialog on top.
        for (int unvollstaendig : {0, 1}) {
          d.Select(*dlg, "lbKonten", unvollstaendig);
          d.Click(*dlg, "btnOk");
        }
      })
      .Then([&] {
        ASSERT_EQ(app.TopForm()->Name(), "frmMailkontoWahl");
        const auto m = Meldungen();
        // The log held nothing before in this test, so these two are the two refusals.
        ASSERT_EQ(m.size(), 2u);
        for (const auto& e : m) {
          EXPECT_EQ(e.group, "STANDARD");
          EXPECT_EQ(e.number, 994);
          EXPECT_EQ(e.text, text);
        }
        // Index 2, "SHOPMAIL", has both a user and a stored secret.
        d.Select(*app.TopForm(), "lbKonten", 2);
        d.Click(*app.TopForm(), "btnOk");
      })
      .Run();
  EXPECT_EQ(f.btnExpMailAbsender.Caption(), "SHOPMAIL");
}

// The file button opens a save dialog in the current file's folder; the folder buttons open a
// folder chooser.
TEST_F(WebShopFormTest, TheFileAndFolderButtonsOpenTheirDialogs) {
  Probe p;
  p.Load({"EXPFILENAME=" + (ordner / "alt.xml").string()});
  TfrmWebShop f(Quellen());
  f.SetWebShop(&p);
  f.Show();
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnExportFilename"); })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TfrmSpeichern*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), "Exportdateinamen wählen...");
        EXPECT_THAT(dlg->cmbFilter.Items(),
                    ElementsAre("XML-Dateien (*.xml)", "Alle Dateien (*.*)"));
        // fs::equivalent compares the folders themselves, so a different spelling of the same path
        // still passes; both paths exist here.
        EXPECT_TRUE(fs::equivalent(dlg->edtOrdner.Text(), ordner)) << dlg->edtOrdner.Text();
        d.Change(*dlg, "edtDateiname", "neu");
        d.Click(*dlg, "btnOk");
      })
      .Run();
  // The dialog adds ".xml" to the typed "neu" and puts the chosen folder before it.
  EXPECT_EQ(f.edtExportFilename.Text(), (ordner / "neu.xml").string());
  // The folder buttons: the folder chooser, starting in the field's folder.
  f.edtPicDirectory.SetText((ordner / "bilder").string());
  d.Then([&] { d.Click(f, "btnPicDirectory"); })
      .Then([&] {
        auto* dlg = dynamic_cast<platform::TfrmVerzeichnis*>(app.TopForm());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), "Verzeichnis wählen");
        d.Change(*dlg, "edtPfad", (ordner / "logos").string());
        d.Click(*dlg, "btnOk");
      })
      .Run();
  // The field takes the chosen path as it was given, without a trailing separator added.
  EXPECT_EQ(f.edtPicDirectory.Text(), (ordner / "logos").string());
}

// The edit class must be registered for TWebShop; launched on a configuration, Cancel must leave
// the stored lines as they were and OK must save the change.
TEST_F(WebShopFormTest, TheLauncherIsRegisteredAndCancelKeepsTheConfiguration) {
  const framework::TVODOveeratorEditClass* edit = nullptr;
  // Goes through every registered class and keeps the edit class whose class is TWebShop's.
  framework::EnumVODOveerators(false, [&](const framework::TVODOveeratorClass& cls,
                                          const framework::TVODOveeratorEditClass* e) {
    if (&cls == &TWebShop::Class()) edit = e;
  });
  ASSERT_EQ(edit, &TWebShopEdit::Class());

  // What Done saves of the configuration when nobody edits it.
  const Lines zeilen = Vollstaendig();
  // Init and Done without any edit give the lines Done writes for this configuration, which Cancel
  // must reproduce exactly.
  SetConfig(TWebShop::Class(), "", zeilen);
  {
    TWebShop g;
    g.Init("");
    g.Done("");
  }
  const Lines gespeichert_vorher = *StoredConfig(TWebShop::Class(), "");
  struct Fall {
    const char* knopf;
    bool geaendert;
  };
  for (const Fall& fall : {Fall{"btnAbbrechen", false}, Fall{"btnOk", true}}) {
    SCOPED_TRACE(fall.knopf);
    // Resets the stored configuration before each case, so the OK case starts from the same lines
    // as Cancel.
    SetConfig(TWebShop::Class(), "", zeilen);
    TWebShop g;
    g.Init("");
    FormDriver d(app);
    d.Then([&] {
       // The launcher's form is found as the top form once its modal loop is running.
       auto* f = dynamic_cast<TfrmWebShop*>(app.TopForm());
       ASSERT_NE(f, nullptr);
       d.Change(*f, "edtMindestbestand", "12");
       d.Click(*f, fall.knopf);
     }).Then([] {});
    std::unique_ptr<framework::TVODOveeratorEdit> launcher = edit->create();
    // The launcher runs the modal loop; the driver's steps run whenever it waits.
    app.PostTask([&] { launcher->Execute(g); });
    d.Run();
    // Done is what writes the configuration to the store, so the result is read only after it.
    g.Done("");
    const Lines gespeichert = *StoredConfig(TWebShop::Class(), "");
    EXPECT_EQ(std::find(gespeichert.begin(), gespeichert.end(), "MINBEST=12") != gespeichert.end(),
              fall.geaendert);
    if (!fall.geaendert) {
      // Cancel must leave every line as Init and Done alone left it, not just MINBEST.
      EXPECT_EQ(gespeichert, gespeichert_vorher);
    }
  }
}

// The host's sources sort catalogues and customer id kinds by key, and offer the mail accounts of
// this program and those without a program key, sorted by name.
TEST_F(WebShopFormTest, TheHostOffersItsCataloguesMailAccountsAndCustomerIdKinds) {
  Import(R"({
    "catalogues": [{"client_no": 2, "catalogue_no": 5, "name": "Sale"},
                   {"client_no": 1, "catalogue_no": 23, "name": "Winter"}],
    "mail_accounts": [
      {"name": "SHOPMAIL", "program_key": "WEBSHPEX", "sender_address": "shop@example.org",
       "smtp_host": "127.0.0.1", "user": "shop", "secret_ref": "secret:mail/WEBSHPEX/SHOPMAIL"},
      {"name": "ALLE", "sender_address": "alle@example.org", "smtp_host": "127.0.0.1",
       "user": "alle", "secret_ref": "secret:mail/ALLE"},
      {"name": "FREMD", "program_key": "ANDERES", "sender_address": "x@example.org",
       "smtp_host": "127.0.0.1", "user": "x", "secret_ref": "secret:mail/ANDERES/FREMD"}],
    "external_customer_id_kinds": [{"kind_a": 3, "kind_b": 4, "name": "Markt"},
                                   {"kind_a": 1, "kind_b": 2, "name": "Shop"}]
  })");
  const TWebShopFormQuellen q = TWebShopFormQuellen::AusDemHost();
  std::vector<std::string> kataloge;
  for (const TWebShopKatalog& k : q.Kataloge()) {
    kataloge.push_back(std::to_string(k.key.Int1) + "-" + std::to_string(k.key.Int2) + " " +
                       k.name);
  }
  // Given with 2-5 first, the catalogues come back in key order.
  EXPECT_THAT(kataloge, ElementsAre("1-23 Winter", "2-5 Sale"));
  // The shop export's accounts and the general ones; no secret is stored for either yet.
  std::vector<std::string> konten;
  for (const TWebShopMailkonto& m : q.Mailkonten()) {
    konten.push_back(m.name + "/" + m.user + (m.secret_stored ? "/*" : ""));
  }
  // FREMD belongs to another program and is left out; neither account is marked as having a stored
  // secret.
  EXPECT_THAT(konten, ElementsAre("ALLE/alle", "SHOPMAIL/shop"));
  std::vector<std::string> arten;
  for (const TWebShopExtKundIDArt& a : q.ExtKundIDArten()) {
    arten.push_back(std::to_string(a.key.Int1) + "-" + std::to_string(a.key.Int2) + " " + a.name);
  }
  // Given with 3-4 first, the kinds come back in key order, which is the order the form's list
  // shows.
  EXPECT_THAT(arten, ElementsAre("1-2 Shop", "3-4 Markt"));
}

}  // namespace
}  // namespace vela::generators
