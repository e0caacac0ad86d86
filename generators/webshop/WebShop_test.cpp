// The web-shop export's runs on a small suite: the document frame under its conditions, both
// encodings, the export scopes, templates, the minimum stocks, a reading failure, the checks of
// the settings, the run log and the names of the files.
#include "generators/webshop/WebShop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "host/testing/EndedProcess.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using vela::testing::FileHolds;
using vela::testing::FileNames;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

// The folder comes from the WEBSHOP_TESTDATA macro; it holds suite.json, which every test imports
// in SetUp, and the expected documents utf8.xml and latin1.xml.
const fs::path kTestData = WEBSHOP_TESTDATA;

// Splits a file's text at each newline and drops the newline itself. A trailing newline yields no
// empty last element, so "a\nb\n" gives {"a", "b"}.
Lines SplitLines(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  // std::getline stops at end of input, so empty text yields an empty list.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The children of an article's item after its numbers, in a run without stock (testdata/suite.json:
// the goods group 110100 of the system EIGEN, whose levels 11 and 1101 have no group; 1004's group
// is missing; 1001, 1002 and 1005 are members of article groups).
std::string ItemBody(const std::string& n) {
  // The goods-group block shared by every article of group 110100. Levels 11 and 1101 appear with
  // the text "n.a.", and the main group stays empty.
  const std::string gruppe =
      "      <dates/>\n"
      "      <articlesystem>\n        <id>110100</id>\n        <text>Damen Pumps</text>\n"
      "        <system>Eigenes Warengruppensystem</system>\n"
      "        <systemhierarchy></systemhierarchy>\n        <structures>\n"
      "          <structure>\n            <id>11</id>\n            <text>n.a.</text>\n"
      "          </structure>\n"
      "          <structure>\n            <id>1101</id>\n            <text>n.a.</text>\n"
      "          </structure>\n"
      "          <structure>\n            <id>110100</id>\n            <text>Damen Pumps</text>\n"
      "          </structure>\n        </structures>\n        <attributes/>\n"
      "      </articlesystem>\n"
      "      <maingroup>\n        <id></id>\n        <text></text>\n      </maingroup>\n"
      "      <ArticlesystemZuordnungen/>\n";
  // G1 lists one id, while G2 lists two (G2 and S2). The group-scope cases below rely on 1001
  // being in both, 1002 only in G1 and 1005 only in G2.
  const std::string g1 = "        <itemgroup>\n          <id>G1</id>\n        </itemgroup>\n";
  const std::string g2 =
      "        <itemgroup>\n          <id>G2</id>\n          <id>S2</id>\n        </itemgroup>\n";
  const std::string groesse =
      "      <sizetable>\n        <id>101</id>\n        <text>Damen 38-40</text>\n"
      "      </sizetable>\n      <standard>Standard</standard>\n";
  // The tail of articles without size table or item groups, namely 1003 and 1004.
  const std::string ohne = "      <attributes/>\n      <standard>Standard</standard>\n";
  if (n == "1001") {
    return "      <productid>1-1001-0</productid>\n" + gruppe +
           "      <modelname>Pumps</modelname>\n      <attributes/>\n" + groesse +
           "      <itemgroups>\n" + g1 + g2 + "      </itemgroups>\n";
  }
  if (n == "1002") {
    return "      <productid>1-1002-0</productid>\n" + gruppe +
           "      <modelname>Stiefel</modelname>\n      <attributes/>\n" + groesse +
           "      <itemgroups>\n" + g1 + "      </itemgroups>\n";
  }
  if (n == "1003") {
    return "      <productid>1-1003-0</productid>\n" + gruppe +
           "      <modelname>Vorlage</modelname>\n" + ohne;
  }
  // 1004 has no articlesystem block, because its goods group is missing; its modelname follows
  // ArticlesystemZuordnungen directly.
  if (n == "1004") {
    return "      <productid>1-1004-0</productid>\n      <dates/>\n"
           "      <ArticlesystemZuordnungen/>\n      <modelname>ohne Warengruppe</modelname>\n" +
           ohne;
  }
  // 1005 is the only article carrying a portal picture number, and its size table 103 holds
  // non-ASCII text. This is why it passes the EAN-or-picture scope and tests UTF-8 output.
  if (n == "1005") {
    return "      <productid>1-1005-0</productid>\n      <schuhede_bildnr>P-5</schuhede_bildnr>\n" +
           gruppe + "      <modelname>Größe €</modelname>\n      <attributes/>\n" +
           "      <sizetable>\n        <id>103</id>\n        <text>mit Lücke</text>\n"
           "      </sizetable>\n      <standard>Standard</standard>\n"
           "      <itemgroups>\n" +
           g2 + "      </itemgroups>\n";
  }
  // Any other number gets no body, so its item ends right after numberformated.
  return "";
}

// The expected document of a run in UTF-8 without stock: the head with the suite's stores, one
// item per article number, the new and deleted articles.
std::string Document(const std::string& kind, const std::string& scope, const Lines& items,
                     const Lines& neu, const Lines& geloescht) {
  // The head always declares UTF-8, so this builder can only stand in for runs with
  // CODIERUNG=UTF-8.
  std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<itemdata>\n";
  d += "  <exporttype>" + kind + "</exporttype>\n";
  d += "  <exportumfang>" + scope + "</exportumfang>\n";
  // No systems chosen: an empty section (none for the scope of EANs and picture numbers).
  if (scope != "Artikel mit EAN oder Portal-Bildnummer") d += "  <articlesystems/>\n";
  d += "  <stores>\n    <store>\n      <number>1</number>\n      <name>Filiale Straße €</name>\n"
       "      <strasse>Königstraße</strasse>\n      <hausnr>12</hausnr>\n      <plz>40213</plz>\n"
       "      <ort>Düsseldorf</ort>\n      <land>DE</land>\n    </store>\n    <store>\n"
       "      <number>2</number>\n      <name>Lager Süd</name>\n    </store>\n  </stores>\n";
  // Appends one list section to d. An empty list becomes a self-closing element such as
  // "<deleteditems/>". Otherwise each number becomes a child, and only "item" children get the
  // full article body.
  auto liste = [&](const char* name, const char* element, const Lines& numbers) {
    if (numbers.empty()) {
      d += std::string("  <") + name + "/>\n";
      return;
    }
    d += std::string("  <") + name + ">\n";
    for (const std::string& n : numbers) {
      // numberformated puts a dot after the first character: "1001" becomes "1.001".
      if (std::string(element) == "item") {
        d += "    <item>\n      <itemtype>A</itemtype>\n      <number>" + n +
             "</number>\n      <numberformated>" + n.substr(0, 1) + "." + n.substr(1) +
             "</numberformated>\n" + ItemBody(n) + "    </item>\n";
      } else {
        d += std::string("    <") + element + ">" + n + "</" + element + ">\n";
      }
    }
    d += std::string("  </") + name + ">\n";
  };
  // Callers pass the exported articles both as products and as new items, which is what a full
  // export without prior state is expected to list.
  liste("products", "item", items);
  liste("newitems", "newitem", neu);
  liste("deleteditems", "deleteditem", geloescht);
  d += "</itemdata>\n";
  return d;
}

class WebShopTest : public vela::testing::GeneratorFixture {
 protected:
  // suite.json supplies the articles 1001 to 1005, the two stores and the goods groups that
  // ItemBody and Document spell out.
  void SetUp() override { ImportFile(kTestData / "suite.json"); }
  fs::path Out() { return suite.home() / "out"; }
  fs::path Target() { return Out() / "webexport.xml"; }
  // Stores the configuration SHOP with the target file first.
  void Configure(Lines lines, const std::string& name = "SHOP") {
    // The out folder must exist before a run, since the checks reject a target whose folder is
    // missing.
    fs::create_directories(Out());
    // A case that sets EXPFILENAME itself, for example to test an empty or missing folder, keeps
    // its own value. Otherwise the default target is put in front.
    const bool named = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("EXPFILENAME=");
    });
    if (!named) lines.insert(lines.begin(), "EXPFILENAME=" + Target().string());
    SetConfig(TWebShop::Class(), name, lines);
  }
  // One batch run of the configuration SHOP.
  int Run(const Lines& lines) {
    // Returns the batch status: 0 when the run succeeded, 1 when a check or an article failed.
    Configure(lines);
    return RunBatch(TWebShop::Class(), "shop");
  }
  // The run log is named after the kind and the configuration, for example Voll-SHOP for a full
  // export of SHOP.
  Lines RunLogLines(const std::string& entry) {
    return SplitLines(ReadFile(Folder("LOG") / "webshop" / (entry + ".log")));
  }
};

TEST_F(WebShopTest, WholeDocumentsInBothEncodingsWithStockAndMinimumPerSize) {
  // Stock is read from store 1 only, with a minimum of one piece per size. Three foreign label
  // kinds are exported, and PARAMS carries non-ASCII text so the two encodings differ.
  const Lines config = {"EXPORTUMFANG=A",
                        "EXPORTART=V",
                        "EXPORTBEST=J",
                        "BESTFILS0=1",
                        "PARAMS=Preis in €##Maß",
                        "EXPORTFREMDETIKETTEN0=8",
                        "EXPORTFREMDETIKETTEN1=99",
                        "EXPORTFREMDETIKETTEN2=7",
                        "MINBESTGROESSE=1",
                        "LOGSCHREIBEN=J",
                        "DIFEXPBUCHUN=N"};
  struct Case {
    const char* name;
    Lines extra;
    const char* expected;
  };
  // Only the exact spelling "UTF-8" selects UTF-8. The lower-case spelling falls back to the
  // default encoding, whose output is compared with latin1.xml.
  for (const Case& c : {Case{"UTF-8", {"CODIERUNG=UTF-8"}, "utf8.xml"},
                        Case{"the default encoding", {"CODIERUNG=utf-8"}, "latin1.xml"}}) {
    SCOPED_TRACE(c.name);
    Lines lines = config;
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Run(lines), 0);
    EXPECT_TRUE(FileHolds(Target(), ReadFile(kTestData / c.expected)));
  }
  // Both runs together must leave no warning in the error log.
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning), IsEmpty());
  // The run log of the last run, line by line: header, settings, the per-article lines, the end
  // block with the four counters.
  const Lines log = RunLogLines("Voll-SHOP");
  // The separator line the run log uses between its blocks, 80 dashes.
  const std::string sep(80, '-');
  // The time stamp is matched loosely as digits with dots, a space, then digits with colons,
  // followed by two spaces.
  const std::string stamp = "[0-9.]+ [0-9:]+  ";
  // The four articles dropped sizes 1 + 3 + 1 + 1, which gives the count of 6 in the end block.
  // 1003 is a template and is not read, which is why 4 articles appear.
  const Lines expected_tail = {
      sep,
      "Beginn XML-Datenexport für Onlineshop. Durch Planer gestartet: J",
      "KWAInfoTerminalID: KASSE7",
      "Art des Datenexports: Vollexport",
      "Mindestbestand pro Artikel: 0",
      "Mindestbestand pro Größe: 1",
      sep,
      "Beginn Warengruppen-Hierarchien.",
      "Ende Warengruppen-Hierarchien.",
      "Artikel 1001 unterschreitet die Mindestmenge in der Größe 39",
      "Daten zu Artikel 1001 in temporäre XML-Datei geschrieben.",
      "Artikel 1002 unterschreitet die Mindestmenge in der Größe 38",
      "Artikel 1002 unterschreitet die Mindestmenge in der Größe 39",
      "Artikel 1002 unterschreitet die Mindestmenge in der Größe 40",
      "Daten zu Artikel 1002 in temporäre XML-Datei geschrieben.",
      "Artikel 1004 unterschreitet die Mindestmenge in der Größe XXX",
      "Daten zu Artikel 1004 in temporäre XML-Datei geschrieben.",
      "Artikel 1005 unterschreitet die Mindestmenge in der Größe ",
      "Daten zu Artikel 1005 in temporäre XML-Datei geschrieben.",
      "Artikel-XML-Datei unter " + Target().string() + " gespeichert.",
      sep,
      "",  // the header line with its time stamp
      sep,
      "Ende XML-Datenexport für Onlineshop",
      "Es wurden 4 Artikel gelesen.",
      "Es wurden 0 Katalogartikel gelesen.",
      "Es wurden 0 Belege gelesen.",
      "Es wurden 6 Größen aufgrund der Angaben zu Minimalbeständen verworfen.",
      sep,
  };
  // Both runs appended to the one file; the last block starts at its header.
  ASSERT_GE(log.size(), expected_tail.size() + 2);
  // The last expected_tail.size() lines are the end of the second run's block.
  const Lines tail(log.end() - static_cast<long>(expected_tail.size()), log.end());
  // The line just before the tail is the second run's header, which proves the tail starts at the
  // start of a block.
  EXPECT_THAT(log[log.size() - expected_tail.size() - 1],
              MatchesRegex(stamp + "Onlineshop-Export"));
  for (size_t i = 0; i < tail.size(); ++i) {
    // An empty expected entry stands for a line whose time stamp varies, so it is matched by
    // pattern and not by text.
    if (expected_tail[i].empty()) {
      EXPECT_THAT(tail[i], MatchesRegex(stamp + "Onlineshop-Export"));
    } else {
      EXPECT_EQ(tail[i], expected_tail[i]) << "line " << i;
    }
  }
}

// Each case exports in full, in UTF-8 and without posting the export, then compares the whole
// document and checks selected run-log lines.
TEST_F(WebShopTest, ExportScopesAndTemplates) {
  struct Case {
    const char* name;
    Lines lines;
    std::string scope;
    Lines items;
    Lines log;  // lines the run log must hold
  };
  // The expected order follows the export, not the article numbers: with groups G1 or G2 it is
  // 1002, 1001, 1005. "In every one" of G2 and G1 leaves only 1001. "In none" of G1 leaves 1004,
  // which has no group, and 1005, which is only in G2. 1003 appears only when templates are
  // exported.
  const std::vector<Case> cases = {
      {"all articles", {"EXPORTUMFANG=A"}, "Alle Artikel", {"1001", "1002", "1004", "1005"}, {}},
      {"all articles with templates",
       {"EXPORTUMFANG=A", "EXPORTARTIKELVORLAGEN=J"},
       "Alle Artikel",
       {"1001", "1002", "1003", "1004", "1005"},
       {}},
      {"groups, in at least one",
       {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G1", "AGRGRP1=G2"},
       "Ausgewählte Artikelgruppen",
       {"1002", "1001", "1005"},
       {}},
      {"groups, in every one",
       {"EXPORTUMFANG=G", "AGRSELKIND=A", "AGRGRP0=G2", "AGRGRP1=G1"},
       "Ausgewählte Artikelgruppen",
       {"1001"},
       {}},
      {"groups, in none",
       {"EXPORTUMFANG=G", "AGRSELKIND=N", "AGRGRP0=G1"},
       "Ausgewählte Artikelgruppen",
       {"1004", "1005"},
       {}},
      {"groups, in none, with templates",
       {"EXPORTUMFANG=G", "AGRSELKIND=N", "AGRGRP0=G1", "EXPORTARTIKELVORLAGEN=J"},
       "Ausgewählte Artikelgruppen",
       {"1003", "1004", "1005"},
       {}},
      {"EAN or portal picture number",
       {"EXPORTUMFANG=E"},
       "Artikel mit EAN oder Portal-Bildnummer",
       {"1001", "1005"},
       {"Artikel 1002 hat keine EANs und keine Schuhportal-Bildnummer. Kein Export!",
        "Artikel 1004 hat keine EANs und keine Schuhportal-Bildnummer. Kein Export!"}},
      {"EAN or portal picture number, UPC counts",
       {"EXPORTUMFANG=E", "UPCISEAN=J"},
       "Artikel mit EAN oder Portal-Bildnummer",
       {"1001", "1004", "1005"},
       {"Artikel 1002 hat keine EANs und keine Schuhportal-Bildnummer. Kein Export!"}},
      {"EAN or portal picture number, padded to 13",
       {"EXPORTUMFANG=E", "EAN13=J"},
       "Artikel mit EAN oder Portal-Bildnummer",
       {"1001", "1004", "1005"},
       {}},
  };
  // The log folder is removed each time, so the Contains checks see only this case's run log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder("LOG") / "webshop");
    Lines lines = c.lines;
    lines.insert(lines.end(),
                 {"CODIERUNG=UTF-8", "EXPORTART=V", "DIFEXPBUCHUN=N", "LOGSCHREIBEN=J"});
    EXPECT_EQ(Run(lines), 0);
    // The scope text differs per case; the EAN scope also drops the empty articlesystems section,
    // as Document handles.
    EXPECT_TRUE(FileHolds(Target(), Document("Vollexport", c.scope, c.items, c.items, {})));
    const Lines log = RunLogLines("Voll-SHOP");
    for (const std::string& l : c.log) EXPECT_THAT(log, Contains(l));
  }
}

// An unrecognised scope letter yields no article and a status of 1. The document is still written,
// with an empty exportumfang, and exactly one error is logged under the article-selection step.
TEST_F(WebShopTest, AnUnknownScopeListsNoArticle) {
  const vela::testing::LogMark mark = Mark();
  EXPECT_EQ(Run({"EXPORTUMFANG=Q", "CODIERUNG=UTF-8", "EXPORTART=V"}), 1);
  EXPECT_TRUE(FileHolds(Target(), Document("Vollexport", "", {}, {}, {})));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(LoggedUnder("TWebShop.GetZuExportierendeArtikel")));
}

// The supplier rows give 1002 two pieces and 1004 one. Neither has store stock, and both rows
// carry an old time stamp.
TEST_F(WebShopTest, MinimumStockPerArticleWithAndWithoutTheSupplierFallBack) {
  // 1001 has 8 in store 1 (kinds 1, 8, 10), 1005 has 4; 1002 none, but a supplier offers it.
  Import(R"({"supplier_availability": [
    {"partner_no": 70001, "article_id": 1002, "size_position": 1, "quantity": 2, "updated_at": "2020-01-01T00:00:00"},
    {"partner_no": 70002, "article_id": 1004, "size_position": 1, "quantity": 1, "updated_at": "2020-01-01T00:00:00"}]})");
  struct Case {
    const char* name;
    Lines lines;
    Lines items;
  };
  // 1001 has 8 and 1005 has 4, so a minimum of 4 keeps both and 5 keeps only 1001. With the
  // supplier fall-back, 1002 (2) and 1004 (1) come back even below 5. A deduction of 1 leaves 1004
  // at 0, which drops it. A 24-hour age limit discards both supplier rows.
  const std::vector<Case> cases = {
      {"minimum 0", {"MINBEST=0"}, {"1001", "1002", "1004", "1005"}},
      {"minimum 5", {"MINBEST=5"}, {"1001"}},
      {"minimum 4", {"MINBEST=4"}, {"1001", "1005"}},
      {"supplier fall-back", {"MINBEST=5", "EXPORTLIEFBEST=J"}, {"1001", "1002", "1004"}},
      {"supplier stock less the deduction",
       {"MINBEST=5", "EXPORTLIEFBEST=J", "LIEFBESTMINUS=1"},
       {"1001", "1002"}},
      {"supplier figures too old",
       {"MINBEST=5", "EXPORTLIEFBEST=J", "EXPLIEFVERFSTD=24"},
       {"1001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines = c.lines;
    // Stock is taken from store 1 only, matching the counts above.
    lines.insert(lines.end(), {"EXPORTUMFANG=A", "CODIERUNG=UTF-8", "EXPORTART=V", "DIFEXPBUCHUN=N",
                               "BESTFILS0=1"});
    EXPECT_EQ(Run(lines), 0);
    EXPECT_TRUE(FileHolds(Target(), Document("Vollexport", "Alle Artikel", c.items, c.items, {})));
  }
}

// Article 1006 points at size run 999, which the suite does not hold. Its reading fails, the
// status becomes 1, and the other four articles are still exported.
TEST_F(WebShopTest, AReadingFailureLeavesOnlyThatArticleOut) {
  Import(R"({"articles": [
    {"id": 1006, "client_no": 1, "article_number": "1006", "type_code": "1", "goods_group_no": "110100", "size_run_id": "999"}]})");
  const vela::testing::LogMark mark = Mark();
  EXPECT_EQ(Run({"EXPORTUMFANG=A", "CODIERUNG=UTF-8", "EXPORTART=V", "LOGSCHREIBEN=J"}), 1);
  const Lines items = {"1001", "1002", "1004", "1005"};
  EXPECT_TRUE(FileHolds(Target(), Document("Vollexport", "Alle Artikel", items, items, {})));
  EXPECT_THAT(RunLogLines("Voll-SHOP"),
              Contains("FEHLER: Fehler beim Lesen des Größengangs zu Artikel 1006"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(LoggedUnder("TWebShop.Artikel_Bearbeiten")));
}

// ---- the checks before a run ----

TEST_F(WebShopTest, EveryCheckSwitchesItsFeatureOffAndSaysWhy) {
  // A folder named like an XML file, so a target "ordner.xml" exists but is not a file.
  fs::create_directories(Out() / "ordner.xml");
  const std::string missing = (suite.home() / "fehlt" / "webexport.xml").string();
  struct Case {
    const char* name;
    Lines lines;  // after the target file of the directory medium
    const char* text;
    const char* identifier;
    // This tells whether the check disabled the article export or some other part. When true, the
    // article document is still written.
    bool document_written;  // the article document (when false, it was switched off)
  };
  // The leading numbers group the cases by the check step they hit. Each case must stop with
  // exactly one message, STANDARD 991, under the identifier given here.
  const std::vector<Case> cases = {
      {"2, empty name",
       {"EXPFILENAME= "},
       "Es ist kein Dateiname angegeben!",
       "TWebShop.TestVerarbeitung.3",
       false},
      {"2, folder missing",
       {"EXPFILENAME=" + missing},
       "Das angegebene Verzeichnis existiert nicht!",
       "TWebShop.TestVerarbeitung.4",
       false},
      {"2, name is a folder",
       {"EXPFILENAME=" + (Out() / "ordner.xml").string()},
       "Das angegebene Verzeichnis existiert nicht!",
       "TWebShop.TestVerarbeitung.5",
       false},
      {"3, FTP file name",
       {"EXPMEDIUM=FTP", "FTPFILENAME=x", "FTPFILECNCT="},
       "Es ist keine FTP-Verbindung angegeben!",
       "TWebShop.TestVerarbeitung.7",
       false},
      {"3, mail recipients",
       {"EXPMEDIUM=MAIL"},
       "Es ist keine E-Mail-Adresse angegeben!",
       "TWebShop.TestVerarbeitung.13",
       false},
      {"3, attachment name",
       {"EXPMEDIUM=MAIL", "MAILADRESSE=a@example.org"},
       "Es ist kein Dateiname für den E-Mail-Versand angegeben!",
       "TWebShop.TestVerarbeitung.13",
       false},
      {"3, sender account",
       {"EXPMEDIUM=MAIL", "MAILADRESSE=a@example.org", "MAILDATEINAME=a.xml"},
       "Es ist kein Absender für den E-Mail-Versand angegeben!",
       "TWebShop.TestVerarbeitung.13",
       false},
      {"5, picture folder cannot be made",
       {"EXPORTPICS=J",
        "EXPPICDIR=" + (Out() / "ordner.xml" / "x\0y").string().substr(0, 0) + "/proc/nicht/da/"},
       "Es ist kein Verzeichnis angegeben!",
       "TWebShop.TestVerarbeitung.9",
       true},
      {"6, logo folder empty",
       {"EXPORTHERSTLOGOS=J"},
       "Es ist kein Verzeichnis angegeben!",
       "TWebShop.TestVerarbeitung.11",
       true},
      {"6, brands without a logo folder",
       {"EXPORTHERSTMARKEN=J"},
       "Es ist kein Verzeichnis angegeben!",
       "TWebShop.TestVerarbeitung.11",
       true},
      {"7, schema missing",
       {"XSDVALIDIERUNG=J"},
       "XML-Schema nicht in STAHILF gefunden!",
       "TWebShop.TestVerarbeitung",
       false},
      {"8, document FTP file name",
       {"EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=FTP", "EXPORTBELEGFTPFILECNCT="},
       "Es ist keine FTP-Verbindung für den Belegexport angegeben!",
       "TWebShop.TestVerarbeitung.7",
       true},
      {"8, document empty name",
       {"EXPORTBELEGDATA=J"},
       "Es ist kein Dateiname angegeben!",
       "TWebShop.TestVerarbeitung.13",
       true},
      {"8, document folder missing",
       {"EXPORTBELEGDATA=J", "EXPORTBELEGFILENAME=" + missing},
       "Das angegebene Verzeichnis existiert nicht!",
       "TWebShop.TestVerarbeitung.14",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the target first makes fs::exists reflect only this case's run.
    fs::remove(Target());
    Lines lines = {"EXPORTUMFANG=A", "CODIERUNG=UTF-8", "EXPORTART=V", "DIFEXPBUCHUN=N"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const vela::testing::LogMark mark = Mark();
    EXPECT_EQ(Run(lines), 1);
    const std::vector<host::MessageLogEntry> m = Messages(mark);
    // Only one message appears, even where later checks could also fail.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].group, "STANDARD");
    EXPECT_EQ(m[0].number, 991);
    EXPECT_EQ(m[0].operation, c.identifier);
    EXPECT_THAT(m[0].text, HasSubstr(c.text));
    EXPECT_EQ(fs::exists(Target()), c.document_written);
  }
}

// These cases need a named file or connection to get past earlier checks, so they only compare the
// identifier of the single message.
TEST_F(WebShopTest, TheRemainingChecks) {
  // The checks that FTP needs (names given, connections missing) and stock without stores.
  struct Case {
    const char* name;
    Lines lines;
    const char* identifier;
  };
  const std::vector<Case> cases = {
      {"3, FTP name blank reads as the default, connection missing",
       {"EXPMEDIUM=FTP", "FTPFILENAME= "},
       "TWebShop.TestVerarbeitung.7"},
      {"5, picture connection",
       {"EXPMEDIUM=FTP", "FTPFILECNCT=SHOP", "EXPORTPICS=J", "EXPPICDIR=/tmp/x/"},
       "TWebShop.TestVerarbeitung.10"},
      {"6, logo connection",
       {"EXPMEDIUM=FTP", "FTPFILECNCT=SHOP", "EXPORTHERSTLOGOS=J"},
       "TWebShop.TestVerarbeitung.12"},
      {"8, document FTP name blank reads as the default",
       {"EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=FTP", "EXPORTBELEGFTPFILENAME= "},
       "TWebShop.TestVerarbeitung.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No encoding is set here; the checks run before anything is written.
    Lines lines = {"EXPORTUMFANG=A", "EXPORTART=V", "DIFEXPBUCHUN=N"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const vela::testing::LogMark mark = Mark();
    EXPECT_EQ(Run(lines), 1);
    const std::vector<host::MessageLogEntry> m = Messages(mark);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].operation, c.identifier);
  }
}

// Stock without stores, checked on the fields as a settings form could leave them (reading the
// configuration already switches stock off without stores).
class CheckProbe : public TWebShop {
 public:
  using TWebShop::TestVerarbeitung;
};

// The settings set MAIL, but the fields are then set to a directory medium with stock on and no
// stores. This reaches the store check without earlier failures.
TEST_F(WebShopTest, StockWithoutStoresAndTheStopAtTheFirstFailure) {
  Configure({"EXPORTUMFANG=A", "EXPMEDIUM=MAIL"});
  // CheckProbe only lifts TestVerarbeitung into public view, so the checks can run without a full
  // export.
  CheckProbe g;
  g.Init("SHOP");
  g.SetBatchMode(true);
  g.FExpMedium = kMediumVerzeichnis;
  g.FExportBest = true;
  g.FBestFils.clear();
  g.FExportHerstLogos = true;  // would fail too, after stock
  const vela::testing::LogMark mark = Mark();
  // The store check fails first, so the logo check behind it is never reached.
  g.TestVerarbeitung();
  const std::vector<host::MessageLogEntry> m = Messages(mark);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].operation, "TWebShop.TestVerarbeitung.8");
  EXPECT_EQ(m[0].text, "Es sind keine Filialen selektiert!");
  // The failing check turns off its own feature, stock. The logo export and the article export
  // stay as they were, because the checks stop at the first failure.
  EXPECT_FALSE(g.FExportBest);
  EXPECT_TRUE(g.FExportHerstLogos);
  EXPECT_TRUE(g.FExportArtikelData);
  // Done pairs with Init and must run even though no export took place.
  g.Done("SHOP");
}

// The progress file count set by Verarbeiten_Start depends on the media. A directory export counts
// 1. A document export or FTP transfer makes 2. FTP with a picture connection makes 3, as does
// mail with schema validation.
TEST_F(WebShopTest, FileCountsOfTheMedia) {
  struct Case {
    Lines lines;
    int32_t count;
  };
  const std::vector<Case> cases = {
      {{}, 1},
      {{"EXPORTBELEGDATA=J", "EXPORTBELEGFILENAME=" + (Out() / "belege.xml").string()}, 2},
      {{"EXPMEDIUM=FTP", "FTPFILECNCT=SHOP"}, 2},
      {{"EXPMEDIUM=FTP", "FTPFILECNCT=SHOP", "EXPORTPICS=J", "FTPPICCNCT=BILDER"}, 3},
      {{"EXPMEDIUM=MAIL", "MAILADRESSE=a@example.org", "MAILDATEINAME=a.xml",
        "MAILACCOUNTEXPORT=EXPORT", "XSDVALIDIERUNG=J"},
       3},
  };
  for (const Case& c : cases) {
    Lines lines = {"EXPORTUMFANG=A"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Configure(lines);
    TWebShop g;
    g.Init("SHOP");
    g.SetBatchMode(true);
    // Verarbeiten_Start and Verarbeiten_Ende bracket the counting; nothing is exported in between.
    g.Verarbeiten_Start();
    EXPECT_EQ(g.FileCount(), c.count) << ::testing::PrintToString(c.lines);
    g.Verarbeiten_Ende();
    g.Done("SHOP");
  }
}

// A missing target folder makes the checks fail. Yet the stored lines, including the unknown key
// FREMD, must come back unchanged in content and order.
TEST_F(WebShopTest, AnInteractiveRunLeavesTheStoredConfigurationAsItWas) {
  const Lines lines = {"EXPFILENAME=" + (suite.home() / "fehlt" / "webexport.xml").string(),
                       "EXPORTUMFANG=A", "EXPORTBEST=J", "BESTFILS0=1", "FREMD=bleibt"};
  SetConfig(TWebShop::Class(), "", lines);
  TWebShop g;
  RunGenerator(g, "", false);
  EXPECT_EQ(StoredConfig(TWebShop::Class(), ""), lines);
}

TEST_F(WebShopTest, TheActivityIsRegisteredAndEnded) {
  EXPECT_EQ(Run({"EXPORTUMFANG=A", "EXPORTART=V"}), 0);
  // Activities are read through a cursor: Open, then First and Next until false.
  auto rd = H().Data().Activities();
  rd->Open();
  int n = 0;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    ++n;
    EXPECT_EQ(rd->Current().activity, "EXPONLINESHOP");
    EXPECT_EQ(rd->Current().user, "SHOP");
    // The single run must leave one EXPONLINESHOP record for the user SHOP with value 120 and an
    // end time.
    EXPECT_EQ(rd->Current().value, 120);
    EXPECT_FALSE(rd->Current().ended_at.empty());
  }
  EXPECT_EQ(n, 1);
}

// ---- names ----

TEST_F(WebShopTest, TimeStampsInNames) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // The stamp goes in front of the last extension of the file name. A dot in a folder name is not
  // taken as the extension. A name without an extension gets the stamp at its end.
  for (const Case& c : {Case{"/export/webexport.xml", "/export/webexport_20240131_142501.xml"},
                        Case{"/export/webexport", "/export/webexport_20240131_142501"},
                        Case{"/ex.port/web.export.xml", "/ex.port/web.export_20240131_142501.xml"},
                        Case{"webbelegexp.T1", "webbelegexp_20240131_142501.T1"}}) {
    // tm_year counts from 1900 and tm_mon from 0, so these fields give 31 January 2024, 14:25:01.
    // tm_isdst of -1 lets mktime decide daylight saving.
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 31;
    tm.tm_hour = 14;
    tm.tm_min = 25;
    tm.tm_sec = 1;
    tm.tm_isdst = -1;
    // The fixed clock makes the stamp predictable: "_20240131_142501".
    platform::FixedClock clock(platform::Clock::from_time_t(std::mktime(&tm)));
    TWebShop g;
    g.FZeitstempelImDateinamen = true;
    EXPECT_EQ(g.Zeitstempel2Filename_WennNoetig(c.name), fs::path(c.expected));
    // One time per run: a later naming keeps the first time.
    clock.Set(platform::Clock::from_time_t(std::mktime(&tm) + 61));
    // 61 seconds later would read 142602, but the stamp taken on the first call is kept.
    EXPECT_EQ(g.Zeitstempel2Filename_WennNoetig(c.name), fs::path(c.expected));
    g.FZeitstempelImDateinamen = false;
    // With the switch off, the name comes back unchanged, even after a stamp was taken.
    EXPECT_EQ(g.Zeitstempel2Filename_WennNoetig(c.name), fs::path(c.name));
  }
}

TEST_F(WebShopTest, NamesOfTheMedia) {
  const fs::path temp = Folder("statemp");
  // The working folder carries the suffix T1 and this process id, so parallel runs do not share
  // it.
  const std::string work = "webshop.T1." + std::to_string(::getpid());
  struct Case {
    const char* name;
    Lines lines;
    fs::path file, pics, logos, belege;
  };
  // In a directory export, relative names resolve against the suite's home, and folders get a
  // trailing separator. FTP and mail write under the working folder instead, with the extension
  // replaced by ".T1". FTP also gets a logo folder there. Paths left empty mean the part is not
  // produced.
  const std::vector<Case> cases = {
      {"directory, relative names in the suite's home",
       {"EXPFILENAME=out/webexport.xml", "EXPPICDIR=bilder", "EXPORTLOGODIR=logos"},
       suite.home() / "out/webexport.xml",
       suite.home() / "bilder/",
       suite.home() / "logos/",
       {}},
      {"FTP",
       {"EXPMEDIUM=FTP", "FTPFILENAME=artikel.xml", "EXPPICDIR=bilder"},
       temp / work / "artikel.T1",
       {},
       temp / work / "weblogos.T1/",
       {}},
      {"mail with time stamp",
       {"EXPMEDIUM=MAIL", "MAILDATEINAME=anhang.xml", "ZEITSTEMPELINDATEI=J"},
       temp / work / "anhang_20240131_142501.T1",
       {},
       {},
       {}},
      {"document export by FTP",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=FTP"},
       {},
       {},
       {},
       temp / work / "webbelegexp.T1"},
      {"document export to a folder with time stamp",
       {"EXPORTARTIKELDATA=N", "EXPORTBELEGDATA=J", "EXPORTBELEGFILENAME=out/belege.xml",
        "ZEITSTEMPELINDATEI=J"},
       {},
       {},
       {},
       suite.home() / "out/belege_20240131_142501.xml"},
  };
  // The same fixed instant as in TimeStampsInNames; tm_mon stays 0 from the value-initialisation.
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mday = 31;
  tm.tm_hour = 14;
  tm.tm_min = 25;
  tm.tm_sec = 1;
  tm.tm_isdst = -1;
  platform::FixedClock clock(platform::Clock::from_time_t(std::mktime(&tm)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetConfig(TWebShop::Class(), "SHOP", c.lines);
    TWebShop g;
    g.Init("SHOP");
    // SetExportFileAndDir computes all four paths from the configuration read in Init.
    g.SetExportFileAndDir();
    EXPECT_EQ(g.TmpFilename(), c.file);
    EXPECT_EQ(g.TmpPicDir(), c.pics);
    EXPECT_EQ(g.TmpLogoDir(), c.logos);
    EXPECT_EQ(g.ExportBelegTmpFilename(), c.belege);
    g.Done("SHOP");
  }
}

TEST_F(WebShopTest, FilesClearTouchesExactlyItsFiles) {
  namespace vt = vela::testing;
  const fs::path out = Out();
  const fs::path pics = suite.home() / "bilder";
  fs::create_directories(out);
  fs::create_directories(pics / "unter");
  // Next to the target itself, this adds a zip and a hidden temporary file of the same stem, which
  // the clearing must remove. Files with other stems or extensions must stay.
  for (const char* f : {"webexport.xml", "webexport.zip", "webexport.txt", "belege.xml",
                        "andere.xml", ".webexport.xml.999999-3fa81c07.tmp"}) {
    vt::WriteFile(out / f, "x");
  }
  // A png next to a jpg, and a jpg in a subfolder, show that clearing removes only top-level jpg
  // files.
  for (const char* f : {"a.jpg", "b.png"}) vt::WriteFile(pics / f, "x");
  vt::WriteFile(pics / "unter" / "c.jpg", "x");
  struct Case {
    const char* name;
    Lines lines;
    Lines out, pics;  // what is left
  };
  // The files are made once, so each case sees what earlier cases left. The first case removes the
  // target, its zip and its temporary file. The second also removes belege.xml and a.jpg. The last
  // two show that nothing more goes.
  const std::vector<Case> cases = {
      {"directory medium, picture folder kept",
       {"EXPPICDIR=bilder"},
       {"andere.xml", "belege.xml", "webexport.txt"},
       {"a.jpg", "b.png", "unter"}},
      {"directory medium, picture folder cleared",
       {"EXPPICDIR=bilder", "CLEARPICDIR=J", "EXPORTBELEGDATA=J",
        "EXPORTBELEGFILENAME=out/belege.xml"},
       {"andere.xml", "webexport.txt"},
       {"b.png", "unter"}},
      {"FTP with a stale picture folder: the user's folder is not touched",
       {"EXPMEDIUM=FTP", "EXPPICDIR=bilder"},
       {"andere.xml", "webexport.txt"},
       {"b.png", "unter"}},
      {"empty folder names",
       {"EXPFILENAME= ", "CLEARPICDIR=J", "CLEARLOGODIR=J"},
       {"andere.xml", "webexport.txt"},
       {"b.png", "unter"}},
  };
  vt::WriteFile(pics / "a.jpg", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines = {"EXPFILENAME=out/webexport.xml"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    SetConfig(TWebShop::Class(), "SHOP", lines);
    TWebShop g;
    g.Init("SHOP");
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten_Ende();
    g.Done("SHOP");
    // FileNames lists names sorted, which lets ElementsAreArray compare in a fixed order.
    EXPECT_THAT(FileNames(out), ElementsAreArray(c.out));
    EXPECT_THAT(FileNames(pics), ElementsAreArray(c.pics));
  }
}

}  // namespace
}  // namespace vela::generators

namespace vela::generators {
namespace {

// A scheduler's entry chooses the kind through the environment; the run log is named by it, and
// a run log that grew too large is moved aside at the start of a run.
TEST_F(WebShopTest, TheScheduledKindAndTheRunLog) {
  // The first run is a full export and writes Voll-SHOP.log.
  Configure({"EXPORTUMFANG=A", "EXPORTART=V", "CODIERUNG=UTF-8", "LOGSCHREIBEN=J"});
  ASSERT_EQ(RunBatch(TWebShop::Class(), "shop"), 0);
  const fs::path logs = Folder("LOG") / "webshop";
  EXPECT_THAT(FileNames(logs), ElementsAre("Voll-SHOP.log"));
  // A log above 64 MiB (a sparse file) goes aside, replacing the part moved aside before.
  vela::testing::WriteFile(logs / "Diff-SHOP.1.log", "älter");
  vela::testing::WriteFile(logs / "Diff-SHOP.log", "alt");
  // resize_file makes the log one byte over 64 MiB (67108865 bytes) without writing its contents.
  fs::resize_file(logs / "Diff-SHOP.log", (int64_t{64} << 20) + 1);
  ::setenv("VELA_EXPORTART", "D", 1);
  const int status = RunBatch(TWebShop::Class(), "shop");
  ::unsetenv("VELA_EXPORTART");
  EXPECT_EQ(status, 0);
  // With no change since the full run, the differential export lists no product.
  EXPECT_THAT(ReadFile(Target()), HasSubstr("<exporttype>Differenzexport</exporttype>"));
  EXPECT_THAT(ReadFile(Target()), HasSubstr("<products/>"));
  EXPECT_THAT(FileNames(logs), ElementsAre("Diff-SHOP.1.log", "Diff-SHOP.log", "Voll-SHOP.log"));
  // The oversized log moved aside, replacing the earlier "älter" file, and a new Diff-SHOP.log was
  // started.
  EXPECT_EQ(fs::file_size(logs / "Diff-SHOP.1.log"), (uint64_t{64} << 20) + 1);
  EXPECT_THAT(RunLogLines("Diff-SHOP"), Contains("Art des Datenexports: Differenzexport"));
  EXPECT_THAT(RunLogLines("Diff-SHOP"),
              Contains("Artikel 1001 hat keine Differenz und wurde nicht exportiert."));
  // An interactive run keeps the configuration's kind.
  ::setenv("VELA_EXPORTART", "D", 1);
  // The interactive run is given the default configuration and the kind V while the variable still
  // says D.
  SetConfig(
      TWebShop::Class(), "",
      {"EXPFILENAME=" + Target().string(), "EXPORTUMFANG=A", "EXPORTART=V", "DIFEXPBUCHUN=N"});
  TWebShop g;
  RunGenerator(g, "", false);
  ::unsetenv("VELA_EXPORTART");
  EXPECT_THAT(ReadFile(Target()), HasSubstr("<exporttype>Vollexport</exporttype>"));
}

}  // namespace
}  // namespace vela::generators

namespace vela::generators {
namespace {

// The working folders in "statemp" are a run's own (suffix and process id): a run clears those
// of runs that ended and leaves those of runs that still go on.
TEST_F(WebShopTest, WorkingFoldersOfEndedRunsAreCleared) {
  const fs::path temp = Folder("statemp");
  // A folder named with the id of a process known to have ended, and one named with id 1.
  const std::string ended = "webshop.T1." + std::to_string(vela::testing::EndedProcessId());
  const std::string running = "webshop.T1.1";  // init never ends
  for (const std::string& d : {ended, running}) {
    fs::create_directories(temp / d / "weblogos.T1");
    vela::testing::WriteFile(temp / d / "webexport.T1", "x");
    vela::testing::WriteFile(temp / d / "weblogos.T1" / "logo.jpg", "x");
  }
  // A file of another owner in statemp must survive the clearing.
  vela::testing::WriteFile(temp / "fremd.txt", "bleibt");
  EXPECT_EQ(Run({"EXPORTUMFANG=A", "EXPORTART=V", "DIFEXPBUCHUN=N"}), 0);
  // Only the folder of the ended process goes; the running one keeps its contents.
  EXPECT_THAT(FileNames(temp), ElementsAre("fremd.txt", running));
  EXPECT_THAT(FileNames(temp / running), ElementsAre("webexport.T1", "weblogos.T1"));
}

}  // namespace
}  // namespace vela::generators

namespace vela::generators {
namespace {

// An error that escapes in the middle of the run (the log folder cannot be made) still ends the
// activity.
TEST_F(WebShopTest, TheActivityEndsWhenAnErrorEscapes) {
  fs::create_directories(Folder("LOG"));
  // A file where the log folder should be means the run cannot create its log folder.
  vela::testing::WriteFile(Folder("LOG") / "webshop", "eine Datei, kein Ordner");
  const vela::testing::LogMark mark = Mark();
  EXPECT_EQ(Run({"EXPORTUMFANG=A", "EXPORTART=V", "LOGSCHREIBEN=J"}), 1);
  // Exactly one error is logged, under the processing step that the failure escaped to.
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(LoggedUnder("TWebShop.Verarbeiten")));
  auto rd = H().Data().Activities();
  rd->Open();
  // The activity was still closed: one record, with its end time set.
  ASSERT_TRUE(rd->First());
  EXPECT_EQ(rd->Current().activity, "EXPONLINESHOP");
  EXPECT_FALSE(rd->Current().ended_at.empty());
  EXPECT_FALSE(rd->Next());
}

}  // namespace
}  // namespace vela::generators
