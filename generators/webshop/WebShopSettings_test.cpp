// The web-shop export's settings: each key's reader and default, the list keys, the rules after
// reading, and a full configuration written and read back unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "generators/webshop/WebShop.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// Reaches the configuration list the settings are read from and written to.
class Probe : public TWebShop {
 public:
  // Replaces the configuration's lines and reads them as Config_Load does after the base has
  // loaded, without going through the base.
  void Load(const Lines& lines) {
    strConfig.SetLines(lines);
    Config2Properties();
  }
  // Writes the fields back and returns the lines in the binding's order, so tests can compare them
  // with the input.
  Lines Save() {
    Properties2Config();
    return strConfig.Lines();
  }
};

class WebShopSettingsTest : public vela::testing::GeneratorFixture {};

TEST_F(WebShopSettingsTest, ReadersAndDefaults) {
  // Each case names itself, lists its configuration lines and checks the fields that
  // Config2Properties leaves.
  struct Case {
    const char* name;
    Lines lines;
    std::function<void(const Probe&)> check;
  };
  const std::vector<Case> cases = {
      {"an empty configuration",
       {},
       [](const Probe& p) {
         // All header defaults hold, except that FExportAvis reads false: with no stores, stock is
         // switched off, and advised stock with it.
         EXPECT_EQ(p.FWebExportUmfang, kUmfangArtikelgruppen);
         EXPECT_EQ(p.FArtikelgruppenKind, kAuswahlAlle);
         EXPECT_TRUE(p.FExportArtikelData);  // not N
         EXPECT_FALSE(p.FExportBelegData);   // =J
         EXPECT_TRUE(p.FDifferenzenBuchungen);
         EXPECT_FALSE(p.FExportBest);
         EXPECT_FALSE(p.FExportAvis);  // stock is off
         EXPECT_EQ(p.FWebExportArt, 0);
         EXPECT_EQ(p.FFTPFileName, "webexport.xml");
         EXPECT_EQ(p.FExportBelegFTPFileName, "webbelegexport.xml");
         EXPECT_EQ(p.FExpMedium, kMediumVerzeichnis);
         EXPECT_EQ(p.FLoeschgrenze, 25);
         EXPECT_EQ(p.FMindestbest, 0);
         // The older remark keys: the article remark as text.
         EXPECT_EQ(p.FBemerkExport, (TBemerkungsArr{{1, 1}}));
       }},
      {"yes/no readers",
       {"EXPORTARTIKELDATA=X", "EXPORTBELEGDATA=j", "DIFEXPBUCHUN=N", "EXPORTPISI=J",
        "LIEFBESTALSFIL=X"},
       [](const Probe& p) {
         // NotN takes any value but "N" as yes, so "X" is yes. IsJ needs exactly "J", so lowercase
         // "j" is no. JN reads "X" as no.
         EXPECT_TRUE(p.FExportArtikelData);
         EXPECT_FALSE(p.FExportBelegData);
         EXPECT_FALSE(p.FDifferenzenBuchungen);
         EXPECT_TRUE(p.FExportPicsSimple);
         EXPECT_FALSE(p.FLiefBestAlsFil);
       }},
      {"without EXPORTAVIS advised stock is on when stock is",
       {"EXPORTBEST=J", "BESTFILS0=1", "EXPORTFILBEST=J"},
       [](const Probe& p) {
         // With EXPORTAVIS missing, its default of true stays; the one store keeps stock, and with
         // it advised and store stock, switched on.
         EXPECT_TRUE(p.FExportBest);
         EXPECT_TRUE(p.FExportAvis);
         EXPECT_TRUE(p.FExportFilBest);
         EXPECT_THAT(p.FBestFils, ElementsAre(1));
       }},
      {"store entries that are no integers or below 1 switch stock off",
       {"EXPORTBEST=J", "EXPORTAVIS=J", "EXPORTFILBEST=J", "BESTFILS0=abc", "BESTFILS1=0",
        "BESTFILS2=-3", "BESTFILS3= 4"},
       [](const Probe& p) {
         // Every store entry is rejected, " 4" too because of its leading space. The empty store
         // list then switches stock off, and advised and store stock with it, despite their "J".
         EXPECT_THAT(p.FBestFils, IsEmpty());
         EXPECT_FALSE(p.FExportBest);
         EXPECT_FALSE(p.FExportAvis);
         EXPECT_FALSE(p.FExportFilBest);
       }},
      {"list keys with gaps and foreign lines between them",
       {"BESTFILS0=3", "MINBEST=2", "BESTFILS7=5", "AGRGRP3=G9", "BESTFILSX=2", "AGRGRP0=G1",
        "PREISFILS1=12", "ARTVERWTYP5=VE", "ALTWGS0=RIM", "ALTWGS2=EIGEN",
        "EXPORTFREMDETIKETTEN9=7", "EXPORTFREMDETIKETTEN0=8"},
       [](const Probe& p) {
         // List entries are kept in the order their lines occur, not by index. BESTFILS0,
         // BESTFILS7 and BESTFILSX give 3, 5, 2, and AGRGRP3 before AGRGRP0 gives "G9", "G1". The
         // MINBEST line between them is still read as its own key.
         EXPECT_THAT(p.FBestFils, ElementsAre(3, 5, 2));
         EXPECT_THAT(p.FArtikelgruppen, ElementsAre("G9", "G1"));
         EXPECT_THAT(p.FPreisFils, ElementsAre(12));
         EXPECT_THAT(p.FArtVerwTypen, ElementsAre("VE"));
         EXPECT_THAT(p.FAltWGS, ElementsAre("RIM", "EIGEN"));
         EXPECT_THAT(p.FFremdEtiketten, ElementsAre("7", "8"));
         EXPECT_EQ(p.FMindestbest, 2);
       }},
      {"blank FTP file names",
       {"FTPFILENAME=   ", "EXPORTBELEGFTPFILENAME="},
       [](const Probe& p) {
         // TextOr replaces both a value of spaces and an empty value with its fallback name.
         EXPECT_EQ(p.FFTPFileName, "webexport.xml");
         EXPECT_EQ(p.FExportBelegFTPFileName, "webbelegexport.xml");
       }},
      {"pictures without folder and connection are off",
       {"EXPORTPICS=J", "EXPPICDIR=  "},
       [](const Probe& p) { EXPECT_FALSE(p.FExportPics); }},
      {"pictures with a connection stay on",
       {"EXPORTPICS=J", "FTPPICCNCT=BILDER"},
       [](const Probe& p) { EXPECT_TRUE(p.FExportPics); }},
      {"integers, 16-bit integers and code letters",
       {"MINBEST=abc", "MINBESTGROESSE=3", "BESTZUSFIL=12", "EXPORTUMFANG=E", "EXPORTART=D",
        "AGRSELKIND=O", "EXPMEDIUM=MAIL", "EXPORTHERSTBEMFORMAT=H", "LOESCHGRENZE=0"},
       [](const Probe& p) {
         // "abc" is not an integer, so MINBEST keeps its default of 0. LOESCHGRENZE=0 lies within
         // the rule's range of 0 to 100 and is kept. E is scope 2, D is kind 2 and H is format 3.
         EXPECT_EQ(p.FMindestbest, 0);
         EXPECT_EQ(p.FMindestbestGroesse, 3);
         EXPECT_EQ(p.FBestZusFil, 12);
         EXPECT_EQ(p.FWebExportUmfang, kUmfangEANOderBildNr);
         EXPECT_EQ(p.FWebExportArt, kArtDifferenzexport);
         EXPECT_EQ(p.FArtikelgruppenKind, kAuswahlOder);
         EXPECT_EQ(p.FExpMedium, kMediumMail);
         EXPECT_EQ(p.FExportHerstBemFormat, 3);
         EXPECT_EQ(p.FLoeschgrenze, 0);
       }},
      {"unknown code letters",
       {"EXPORTUMFANG=Q", "EXPORTART=X", "AGRSELKIND=Z", "EXPMEDIUM=USB"},
       [](const Probe& p) {
         // An unknown scope letter reads as -1, while the other code rows fall back to their
         // defaults.
         EXPECT_EQ(p.FWebExportUmfang, -1);
         EXPECT_EQ(p.FWebExportArt, 0);
         EXPECT_EQ(p.FArtikelgruppenKind, kAuswahlAlle);
         EXPECT_EQ(p.FExpMedium, kMediumVerzeichnis);
       }},
      {"document origins by their code letters, 50 to 55 included",
       {"EXPORTBELEGH0=B", "EXPORTBELEGH1=1", "EXPORTBELEGH2=t", "EXPORTBELEGH3=AB",
        "EXPORTBELEGH4=u", "EXPORTBELEGH5=1"},
       [](const Probe& p) { EXPECT_THAT(p.FExportBelegHerkuenfte, ElementsAre(1, 11, 55)); }},
      {"remarks with bad entries",
       {"BEMERKEXPORT=A;R#X;T#E;H#1;;#I;TT#AA;T#7;T", "RTFCOMMENTS=J", "INTTEXTEXPORT=J"},
       [](const Probe& p) {
         // BEMERKEXPORT is present, so RTFCOMMENTS and INTTEXTEXPORT are ignored. The bad entries
         // are skipped, and "7;T" is additional remark 7, code 10.
         EXPECT_EQ(p.FBemerkExport, (TBemerkungsArr{{1, 2}, {2, 3}, {10, 1}}));
       }},
      {"an empty remark list stays empty",
       {"BEMERKEXPORT="},
       [](const Probe& p) { EXPECT_THAT(p.FBemerkExport, IsEmpty()); }},
      {"the older remark keys",
       {"RTFCOMMENTS=J", "BEMERKEXTEXPORT=J", "RTFBEMERKEXT=N", "INTTEXTEXPORT=J", "RTFINTTEXT=J"},
       [](const Probe& p) {
         // BEMERKEXPORT is missing, so the list is built from the older keys; RTFBEMERKEXT=N makes
         // the external remark plain text.
         EXPECT_EQ(p.FBemerkExport, (TBemerkungsArr{{1, 2}, {2, 1}, {3, 2}}));
       }},
      {"external customer ids",
       {"EXTKUNDIDEXPORT=Shop;1-2#Bad#Ohne;12#Neg;-1-5#Text;a-b#Mehr;3-4;x"},
       [](const Probe& p) {
         // "Bad", "Ohne;12" and "Text;a-b" are dropped. The negative first number survives, and
         // the third part of "Mehr;3-4;x" is ignored.
         EXPECT_EQ(p.FExportBelegExtKundIDArr,
                   (TExtKundIDArr{{"Shop", {1, 2}}, {"Neg", {-1, 5}}, {"Mehr", {3, 4}}}));
       }},
      {"SKU types by their names",
       {"SKUTYPEN=SKU3;SKU1;SKU9;"},
       [](const Probe& p) { EXPECT_THAT(p.FSKUTypen, ElementsAre(16, 18)); }},
      {"catalogues",
       {"EXPORTKATALOGARTIKEL=1-17;1-23"},
       [](const Probe& p) {
         // Pairs keep the order of the value; equal clients are not merged.
         EXPECT_EQ(p.FKataloge_Selektiert, (std::vector<TIntPair>{{1, 17}, {1, 23}}));
       }},
      {"catalogues that do not parse",
       {"EXPORTKATALOGARTIKEL=1-17;x"},
       [](const Probe& p) { EXPECT_THAT(p.FKataloge_Selektiert, IsEmpty()); }},
      {"file and folder names are trimmed and normalised",
       {"EXPFILENAME= out/./web/../webexport.xml ", "EXPPICDIR=bilder", "EXPORTLOGODIR=  "},
       [](const Probe& p) {
         // The file name is trimmed and normalised, and the folder gains a "/". A folder value of
         // only spaces stays empty.
         EXPECT_EQ(p.FExpFilename, "out/webexport.xml");
         EXPECT_EQ(p.FExpPicDir, "bilder/");
         EXPECT_EQ(p.FExpLogoDir, "");
       }},
  };
  // Each case gets a fresh Probe, so no field carries over from an earlier case. SCOPED_TRACE
  // names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p;
    p.Load(c.lines);
    c.check(p);
  }
}

TEST_F(WebShopSettingsTest, JNLeavesTheFieldWhenTheKeyIsMissing) {
  // This test reuses one Probe on purpose, to see which fields survive a second load.
  Probe p;
  p.Load({"LIEFBESTALSFIL=J", "EAN13=J", "XSDVALIDIERUNG=J", "UPCISEAN=J"});
  EXPECT_TRUE(p.FLiefBestAlsFil);
  EXPECT_TRUE(p.FUPCisEAN);
  // A second configuration without the keys: JN fields keep their value, =J fields read no.
  p.Load({"EAN13=", "MINBEST=1"});
  // After the second load, the JN fields keep their value when the key is missing, and also when
  // its value is empty, as "EAN13=" shows. The IsJ field FUPCisEAN reads no.
  EXPECT_TRUE(p.FLiefBestAlsFil);
  EXPECT_TRUE(p.FEANUPC13);
  EXPECT_TRUE(p.FXSDValidierung);
  EXPECT_FALSE(p.FUPCisEAN);
  // Only an explicit "N" turns a JN field off.
  p.Load({"EAN13=N"});
  EXPECT_FALSE(p.FEANUPC13);
}

TEST_F(WebShopSettingsTest, AFullConfigurationIsWrittenInOrderAndReadBackUnchanged) {
  // The lines are in binding order with every key present, so the saved lines must equal them
  // exactly.
  const Lines full = {
      "EXPORTUMFANG=G",
      "AGRSELKIND=O",
      "AGRGRP0=G1",
      "AGRGRP1=G2",
      "EXPORTARTIKELDATA=J",
      "EXPORTBELEGDATA=J",
      "EXPORTBELEGH0=1",
      "EXPORTBELEGH1=Z",
      "EXPORTBELEGH2=n",
      "EXPORTBELEGH3=t",
      "PICSLOGOSFIRST=J",
      "EXPORTPICS=J",
      "EXPORTPISI=J",
      "EXPORTPIATTR=N",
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
      "PREISFILS0=1",
      "ARTVERWTYP0=VE",
      "ARTVERWTYP1=ZU",
      "ALTWGS0=RIM",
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
      "DIFEXPBUCHUN=J",
      "UPCISEAN=J",
      "EAN13=J",
      "EXPORTART=D",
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
  Probe p;
  p.Load(full);
  // Equal lines check both the values and the order of the table. The EXPORTBELEGH letters 1, Z, n
  // and t are origins 1, 35, 49 and 55, already ascending, so the sort after reading leaves their
  // order alone.
  EXPECT_EQ(p.Save(), full);
  Probe q;
  // A second round from the saved lines shows that reading and writing are stable, not only
  // correct once.
  q.Load(p.Save());
  EXPECT_EQ(q.Save(), full);
}

TEST_F(WebShopSettingsTest, SavingWritesTheRemarkListNeverTheOlderKeys) {
  Probe p;
  // RTFCOMMENTS=J and INTTEXTEXPORT=J rebuild {1,2} and {3,1}, which are written as "A;R#I;T".
  // KEINSCHLUESSEL is a key that no row reads.
  p.Load({"RTFCOMMENTS=J", "INTTEXTEXPORT=J", "KEINSCHLUESSEL=1"});
  const Lines saved = p.Save();
  EXPECT_THAT(saved, ::testing::Contains("BEMERKEXPORT=A;R#I;T"));
  // No saved line may start with an older remark key or with the unknown key.
  for (const std::string& l : saved) {
    for (const char* old : {"RTFCOMMENTS", "RTFBEMERKEXT", "RTFINTTEXT", "BEMERKEXTEXPORT",
                            "INTTEXTEXPORT", "KEINSCHLUESSEL"}) {
      EXPECT_FALSE(l.starts_with(std::string(old) + "=")) << l;
    }
  }
}

}  // namespace
}  // namespace vela::generators
