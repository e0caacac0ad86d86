// The item of a normal article on a small suite (testdata/item.json): a whole document with every
// option on against a document written by hand, the cases the settings decide, the SKU codes
// across runs, and every document against the schema webexport.xsd.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopItemText.h"
#include "host/Host.h"
#include "platform/LibXml.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoSuite.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using vela::testing::FileHolds;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;
const fs::path kSchema = WEBSHOP_SCHEMA;

// Local noon of the given day for the fixed clocks. Hour 12 keeps the time point inside that day
// even if mktime applies a DST shift, and tm_isdst = -1 lets mktime decide whether DST holds.
platform::Clock::time_point Mittag(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return platform::Clock::from_time_t(std::mktime(&t));
}

// The document against the schema through libxml2 (loaded as the program loads it): the errors,
// one line each; empty when it is valid.
std::string SchemaFehler(const fs::path& document) {
  // Gathers every message from schema parsing and from validation into one string through a
  // structured error handler. Any message from parsing also stays in the result, so a non-empty
  // result counts as failure.
  const auto& xml = platform::LibXml();
  std::string fehler;
  // A lambda without captures converts to a plain function pointer, which the C API requires; the
  // context pointer carries the target string.
  auto sammeln = [](void* ctx, const xmlError* e) {
    auto& out = *static_cast<std::string*>(ctx);
    out += std::to_string(e->line) + ": " + (e->message ? e->message : "?");
  };
  using Handler = void (*)(void*, const xmlError*);
  // The parser context is needed only until the schema is built, so it is freed right after
  // parsing.
  xmlSchemaParserCtxtPtr pc = xml.xmlSchemaNewParserCtxt(kSchema.c_str());
  xml.xmlSchemaSetParserStructuredErrors(
      pc, reinterpret_cast<xmlStructuredErrorFunc>(static_cast<Handler>(sammeln)), &fehler);
  xmlSchemaPtr schema = xml.xmlSchemaParse(pc);
  xml.xmlSchemaFreeParserCtxt(pc);
  // A schema that fails to parse is reported with a "schema: " prefix, keeping it apart from
  // document errors.
  if (!schema) return "schema: " + fehler;
  xmlSchemaValidCtxtPtr vc = xml.xmlSchemaNewValidCtxt(schema);
  xml.xmlSchemaSetValidStructuredErrors(
      vc, reinterpret_cast<xmlStructuredErrorFunc>(static_cast<Handler>(sammeln)), &fehler);
  const int rc = xml.xmlSchemaValidateFile(vc, document.c_str(), 0);
  xml.xmlSchemaFreeValidCtxt(vc);
  xml.xmlSchemaFree(schema);
  // A failing status without any message still yields a non-empty result, so an invalid document
  // never returns "".
  if (rc != 0 && fehler.empty()) fehler = "status " + std::to_string(rc);
  return fehler;
}

// The same check by the command-line validator a shop's developer would use.
bool XmllintAkzeptiert(const fs::path& document) {
  // Both paths are wrapped in single quotes for the shell. All output is discarded, so only the
  // exit status counts, with 0 meaning the document is valid.
  const std::string cmd = "xmllint --noout --stream --schema '" + kSchema.string() + "' '" +
                          document.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Each test starts from a suite with item.json imported. All output goes to the out folder in that
// suite's home.
class WebShopItemTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "item.json"); }
  fs::path Out() { return suite.home() / "out"; }
  fs::path Target() { return Out() / "webexport.xml"; }
  // Every option of the item on, in UTF-8, without bookings.
  Lines Voll() {
    // The target file and the logo folder both lie under Out(), so every run writes only into the
    // test suite's home.
    return {"EXPFILENAME=" + Target().string(),
            "EXPORTLOGODIR=" + (Out() / "logos").string(),
            "EXPORTUMFANG=A",
            "EXPORTART=V",
            "DIFEXPBUCHUN=N",
            "CODIERUNG=UTF-8",
            "EXPORTBEST=J",
            "BESTFILS0=1",
            "BESTFILS1=2",
            "EXPORTFILBEST=J",
            "EXPFILBESTALL=J",
            "EXPORTDI=J",
            "EXPORTWE=J",
            "EXPORTWEANZTAGE=30",
            "EXPORTALTARTNR=J",
            "EXPORTEIGENEETIK=J",
            "EXPORTLIEFBEST=J",
            "LIEFBESTMINUS=1",
            "EXPLIEFVERFSTD=48",
            "LIEFBESTALSFIL=J",
            "LIEFBESTFILNR=9",
            "MINBESTGROESSE=1",
            "PREISFIL=1",
            "PREISFILS0=2",
            "PREISFILS1=1",
            "ARTVERWTYP0=D",
            "ARTVERWTYP1=ZU",
            "ARTVERWTYP2=XX",
            "ALTWGS0=SHOP",
            "ALTWGS1=OTTO",
            "MERKMALBEZ=1",
            "MERKMALFARB=2",
            "BEMERKEXPORT=E;T#A;H#I;R#1;T",
            "EXPORTHERSTMARKEN=J",
            "ALTGG=J",
            "EKPREISE=J",
            "BMHAENDLERARTNR=J",
            "EXPORTFREMDETIKETTEN0=8",
            "EXPORTFREMDETIKETTEN1=7",
            "SKUTYPEN=SKU1;SKU3;"};
  }
  // One batch run on 2026-03-15 with the lines given (replacing those of the same key).
  int Run(Lines lines, const Lines& aenderungen = {}) {
    // The key keeps its '=', so a change to EXPORTWE= replaces that line and not
    // EXPORTWEANZTAGE=30. A key not yet present is appended.
    for (const std::string& a : aenderungen) {
      const std::string key = a.substr(0, a.find('=') + 1);
      auto it = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.starts_with(key); });
      if (it != lines.end()) {
        *it = a;
      } else {
        lines.push_back(a);
      }
    }
    fs::create_directories(Out());
    SetConfig(TWebShop::Class(), "SHOP", lines);
    // The clock stays fixed while the batch runs, so date-dependent output such as intake windows
    // is the same on every run. The tests expect the returned status to be 0.
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    return RunBatch(TWebShop::Class(), "shop");
  }
  std::string Dokument() { return ReadFile(Target()); }
  // The text of one article's item, from "<item>" to its "</item>".
  std::string Item(const std::string& nummer) {
    // Finds the article by its itemtype A element followed directly by its number at the
    // document's indentation. An absent article gives "" so callers can assert on emptiness.
    const std::string d = Dokument();
    const size_t at = d.find("<itemtype>A</itemtype>\n      <number>" + nummer + "</number>");
    if (at == std::string::npos) return "";
    // The slice starts at that item's opening tag and stops before the line holding its closing
    // tag.
    const size_t start = d.rfind("<item>", at);
    const size_t end = d.find("\n    </item>", at);
    return d.substr(start, end - start);
  }
};

// Compares the bytes against item-full.xml, then validates through both the library and the
// command-line tool.
TEST_F(WebShopItemTest, TheWholeDocumentWithEveryOptionOnMatchesTheHandWrittenOne) {
  EXPECT_EQ(Run(Voll()), 0);
  EXPECT_TRUE(FileHolds(Target(), ReadFile(kTestData / "item-full.xml")));
  EXPECT_EQ(SchemaFehler(Target()), "");
  EXPECT_TRUE(XmllintAkzeptiert(Target()));
}

// One store's element of "stockperstore", as the document indents it inside a size.
std::string Filiale(int id, int summe, const std::vector<std::pair<std::string, int>>& arten) {
  // Builds the exact lines of one store, indented by 12 and 14 blanks. The total is passed in, not
  // summed: Filiale(5, 9, …) lists kinds 4, 2, 2 and 1.
  std::string s = "            <store>\n              <storeid>" + std::to_string(id) +
                  "</storeid>\n              <stockstore>" + std::to_string(summe) +
                  "</stockstore>\n";
  for (const auto& [art, menge] : arten) {
    s += "              <" + art + ">" + std::to_string(menge) + "</" + art + ">\n";
  }
  return s + "            </store>\n";
}

// The cases the settings decide, each a change of the full configuration with the parts of the
// document it must hold and must not hold; every document is valid.
TEST_F(WebShopItemTest, TheSettingsDecide) {
  // One case holds a name for the trace, the lines changed against Voll(), the article number, and
  // the substrings its item must and must not contain.
  struct Case {
    const char* name;
    Lines aenderungen;
    std::string artikel;
    std::vector<std::string> enthaelt, nicht;
  };
  const std::string size1_2001 = "<sizeid>1</sizeid>";
  // Expected codes end in the digit GS1Pruefziffer gives, as 03600029145 plus 2 makes
  // 036000291452. At 50 per cent, every figure is halved and rounded down, so stock 9 becomes 4
  // and stockreal 6 becomes 3.
  const std::vector<Case> cases = {
      {"UPC as EAN",
       {"UPCISEAN=J"},
       "2004",
       {"<ean>036000291452</ean>", "<ean>4006381333931</ean>", "<ean>96385074</ean>"},
       {"<upc>", "4006381333932"}},
      {"codes padded to 13",
       {"EAN13=J"},
       "2004",
       {"<ean>0036000291452</ean>", "<ean>0000096385074</ean>", "<ean>4006381333931</ean>"},
       {"<upc>", "2000000000022", "4006381333932"}},
      {"stores combined",
       {"BESTZUSFIL=5"},
       "2001",
       {"          <stockperstore>\n" +
        Filiale(5, 9, {{"lager", 4}, {"ausstellung", 2}, {"kommission", 2}, {"avis", 1}}) +
        Filiale(9, 4, {{"lager", 4}}) + "          </stockperstore>\n"},
       {"<storeid>1</storeid>\n              <stockstore>"}},
      {"stores combined, the supplier's stock in the combined store",
       {"BESTZUSFIL=5", "LIEFBESTFILNR=5"},
       "2001",
       {"          <stockperstore>\n" +
        Filiale(5, 13, {{"lager", 8}, {"ausstellung", 2}, {"kommission", 2}, {"avis", 1}}) +
        "          </stockperstore>\n"},
       {"<storeid>9</storeid>"}},
      {"the supplier's stock in a selected store",
       {"LIEFBESTFILNR=2"},
       "2001",
       {"          <stockperstore>\n" +
        Filiale(1, 7, {{"lager", 4}, {"ausstellung", 2}, {"avis", 1}}) +
        Filiale(2, 6, {{"lager", 4}, {"kommission", 2}}) + "          </stockperstore>\n"},
       {"<storeid>9</storeid>"}},
      {"half of the stock",
       {"PROZBESTANDEXPORT=50"},
       "2001",
       {"<stock>4</stock>\n          <stockreal>3</stockreal>\n          <stockavis>1</stockavis>",
        "          <stockperstore>\n" + Filiale(1, 3, {{"lager", 2}, {"ausstellung", 1}}) +
            Filiale(2, 1, {{"kommission", 1}}) + Filiale(9, 2, {{"lager", 2}}) +
            "          </stockperstore>\n"},
       {"<stock>9</stock>"}},
      {"above 100 per cent is all of it",
       {"PROZBESTANDEXPORT=150"},
       "2001",
       {"<stock>9</stock>\n          <stockreal>6</stockreal>\n          <stockavis>1</stockavis>"},
       {}},
      {"supplier figures of any age, without the deduction",
       {"EXPLIEFVERFSTD=0", "LIEFBESTMINUS=0"},
       "2001",
       {"<warehouse>Lederwerk AG</warehouse>\n              <stock>5</stock>",
        "<warehouse>Schuhgroß KG</warehouse>\n              <stock>3</stock>",
        Filiale(9, 8, {{"lager", 8}})},
       {}},
      {"no advised stock, the kinds 1 and 8 only",
       {"EXPORTAVIS=N", "EXPFILBESTALL=N"},
       "2001",
       {"<stock>6</stock>\n          <stockperstore>\n" + Filiale(1, 4, {{"lager", 4}}) +
        Filiale(2, 2, {{"kommission", 2}})},
       {"<stockreal>", "<stockavis>", "<avis>", "<ausstellung>"}},
      {"model name from the article text",
       {"MERKMALBEZ=0"},
       "2001",
       {"<modelname>Pumps Classic</modelname>"},
       {"<modelname>Classic</modelname>"}},
      {"no remarks", {"BEMERKEXPORT="}, "2001", {}, {"<comment", "<line>"}},
      {"an intake window of four days",
       {"EXPORTWEANZTAGE=4"},
       "2001",
       {"<intakes>\n          <intake>\n            <intakedate>2026-03-12</intakedate>\n"
        "          </intake>\n        </intakes>"},
       {"<intakedate>2026-03-10</intakedate>"}},
      {"only the types the usage service knows, VE first",
       {"ARTVERWTYP0=AL", "ARTVERWTYP1=VE", "ARTVERWTYP2=XX"},
       "2001",
       {"<type>Verwendung</type>", "<type>Alternative</type>"},
       {"<type>Zubehör</type>"}},
      {"no known usage type: no related items",
       {"ARTVERWTYP0=XX", "ARTVERWTYP1=D", "ARTVERWTYP2=YY"},
       "2001",
       {},
       {"<relateditems>"}},
      {"order information without stock",
       {"EXPORTBEST=N"},
       "2001",
       {"<recspcurrency>CHF</recspcurrency>\n          <priceperstore>", "<order>3</order>"},
       {"<stock>", "<stockperstore>", "<stockperbrand>"}},
  };
  // Each case starts again from Voll() with only its own changes, so no case depends on an earlier
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(Voll(), c.aenderungen), 0);
    const std::string item = Item(c.artikel);
    // Without this check, a missing item would let every must-not-contain check pass on an empty
    // string.
    ASSERT_FALSE(item.empty());
    for (const std::string& e : c.enthaelt) EXPECT_THAT(item, HasSubstr(e));
    for (const std::string& n : c.nicht) EXPECT_THAT(item, Not(HasSubstr(n)));
    // Each case runs only the library validator; the command-line tool runs in the tests on whole
    // documents.
    EXPECT_EQ(SchemaFehler(Target()), "");
  }
}

// With the decimal separator set to '.', amounts use a point, and sp and gpp are right-aligned to
// seven characters, as in "  79.90".
TEST_F(WebShopItemTest, TheSuitesDecimalSeparator) {
  Import(R"({"system_parameters": [{"key": "DEZIMALTRENNER", "type": "text", "value": "."}]})");
  EXPECT_EQ(Run(Voll()), 0);
  const std::string item = Item("2001");
  EXPECT_THAT(item, HasSubstr("<value>19.00</value>"));
  EXPECT_THAT(item, HasSubstr("<sp>  79.90</sp>"));
  EXPECT_THAT(item, HasSubstr("<gpp>  40.13</gpp>"));
  EXPECT_THAT(Item("2002"), HasSubstr("<sp>   5.00</sp>"));
  EXPECT_EQ(SchemaFehler(Target()), "");
}

// Codes are assigned once: the first run stores and concludes them, the next reuses them; the
// preview computes the codes without storing any.
TEST_F(WebShopItemTest, SKUCodesAreAssignedOnceAndConcluded) {
  // Lists every stored SKU code in the reader's order as article/size/type=code, adding "
  // concluded" when that flag is set.
  auto codes = [&] {
    std::vector<std::string> out;
    auto rd = H().Data().SkuCodes();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::SkuCode& c = rd->Current();
      out.push_back(std::to_string(c.article_id) + "/" + std::to_string(c.size_position) + "/" +
                    std::to_string(c.sku_type) + "=" + c.code + (c.concluded ? " concluded" : ""));
    }
    return out;
  };
  // Before any run, a concluded code is already stored for article 2002, size 1, type 18.
  Import(R"({"sku_codes": [{"article_id": 2002, "size_position": 1, "sku_type": 18,
             "code": "EIGEN-7", "concluded": true}]})");
  SetConfig(TWebShop::Class(), "SHOP", Voll());
  TWebShopVorschau vorschau;
  std::string fehler;
  {
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    ASSERT_TRUE(TWebShop::Vorschau("SHOP", true, vorschau, fehler)) << fehler;
  }
  // After the preview the store holds only the entries from item.json and the import, so the
  // preview stored nothing.
  const std::vector<std::string> vorher = {"2001/1/16=ALT-SKU", "2002/1/18=EIGEN-7 concluded"};
  EXPECT_EQ(codes(), vorher);
  ASSERT_EQ(Run(Voll()), 0);
  const std::string erstes = Dokument();
  // The run stores codes made of the article number and a three-digit size position, such as
  // 2004-006, and concludes them. The unconcluded ALT-SKU of 2001/1/16 stays as it was, while type
  // 18 of that size gets 2001-001.
  const std::vector<std::string> gespeichert = {"2001/1/16=ALT-SKU",
                                                "2001/1/18=2001-001 concluded",
                                                "2001/2/16=2001-002 concluded",
                                                "2001/2/18=2001-002 concluded",
                                                "2002/1/16=2002-001 concluded",
                                                "2002/1/18=EIGEN-7 concluded",
                                                "2004/1/16=2004-001 concluded",
                                                "2004/1/18=2004-001 concluded",
                                                "2004/2/16=2004-002 concluded",
                                                "2004/2/18=2004-002 concluded",
                                                "2004/3/16=2004-003 concluded",
                                                "2004/3/18=2004-003 concluded",
                                                "2004/4/16=2004-004 concluded",
                                                "2004/4/18=2004-004 concluded",
                                                "2004/5/16=2004-005 concluded",
                                                "2004/5/18=2004-005 concluded",
                                                "2004/6/16=2004-006 concluded",
                                                "2004/6/18=2004-006 concluded"};
  // The pairing in the next check shows type 16 appears as SKU1 and type 18 as SKU3.
  EXPECT_EQ(codes(), gespeichert);
  // A stored code wins over the rule.
  EXPECT_THAT(Item("2002"), HasSubstr("<SKU1>2002-001</SKU1>\n          <SKU3>EIGEN-7</SKU3>"));
  // The next run sends the same codes and assigns none.
  ASSERT_EQ(Run(Voll()), 0);
  // A second run writes a byte-identical document and leaves the store unchanged.
  EXPECT_EQ(Dokument(), erstes);
  EXPECT_EQ(codes(), gespeichert);
}

// The brand's id comes from the brand section's dictionary; a brand missing from it is written as
// an unknown id.
TEST_F(WebShopItemTest, TheBrandDictionary) {
  // Drives the generator by hand instead of RunBatch, so the brand dictionary can be filled after
  // Init and before processing starts.
  fs::create_directories(Out());
  SetConfig(TWebShop::Class(), "", Voll());
  platform::FixedClock uhr(Mittag(2026, 3, 15));
  TWebShop g;
  g.Init("");
  // The single dictionary entry whose id the item's brand element must carry.
  g.MarkenDictionary()["Lumo"] = "B-7";
  g.SetBatchMode(true);
  g.Verarbeiten_Start();
  g.Verarbeiten();
  g.Verarbeiten_Ende();
  g.Done("");
  EXPECT_THAT(Item("2001"), HasSubstr("<brand>\n        <id>B-7</id>\n        <name>Lumo</name>\n"
                                      "      </brand>"));
  EXPECT_EQ(SchemaFehler(Target()), "");
}

// The schema must be strict: the same document with two elements swapped, or with one unknown
// element added, must fail in both validators.
TEST_F(WebShopItemTest, TheSchemaRefusesSwappedAndUnknownElements) {
  ASSERT_EQ(Run(Voll()), 0);
  const std::string d = Dokument();
  ASSERT_EQ(SchemaFehler(Target()), "");
  // Writes each variant to its own file and returns the library's messages together with the
  // tool's verdict.
  auto pruefen = [&](const std::string& text) {
    const fs::path p = Out() / "changed.xml";
    std::ofstream(p, std::ios::binary) << text;
    return std::make_pair(SchemaFehler(p), XmllintAkzeptiert(p));
  };
  std::string vertauscht = d;
  const std::string a = "      <productid>1-2001-7</productid>\n";
  const std::string b = "      <numberformated>2.001</numberformated>\n";
  const size_t at = vertauscht.find(b);
  ASSERT_NE(at, std::string::npos);
  // Replaces b followed directly by a with a followed by b, which relies on productid coming right
  // after numberformated.
  vertauscht.replace(at, b.size() + a.size(), a + b);
  auto [fehler1, lint1] = pruefen(vertauscht);
  EXPECT_NE(fehler1, "");
  EXPECT_FALSE(lint1);
  std::string unbekannt = d;
  // Inserts an element the schema does not define just before standard.
  unbekannt.insert(unbekannt.find("      <standard>"), "      <colour>Rot</colour>\n");
  auto [fehler2, lint2] = pruefen(unbekannt);
  EXPECT_NE(fehler2, "");
  EXPECT_FALSE(lint2);
}

// Marketplace mode: the account's seller id and token from the secret store, every size kept, the
// ASINs of the sizes, and the token nowhere but in the document, which its owner alone reads.
TEST_F(WebShopItemTest, MarketplaceMode) {
  const std::string kanarienvogel = "TOKEN-c4n4ry-7f3e";
  // Put returns references, and the credentials configuration stores only those references, not
  // the values themselves.
  const std::string id_ref = H().Secrets().Put("amazon/1/seller", "SELLER-42");
  const std::string token_ref = H().Secrets().Put("amazon/1/token", kanarienvogel);
  H().Configs().Save({"VELA", "VODOVE", "AMWSKEY"}, "1",
                     {"SELLERID=" + id_ref, "SPAPIToken=" + token_ref});
  // Gives size 3 of article 2001 an ASIN.
  Import(R"({"asins": [{"article_id": 2001, "size_position": 3, "asin": "B00TEST123"}]})");
  fs::create_directories(Out());
  Lines lines = Voll();
  // With LOGSCHREIBEN=J added, the LOG folder checked below must exist after the run.
  lines.push_back("LOGSCHREIBEN=J");
  SetConfig(TWebShop::Class(), "", lines);
  // One manual run in marketplace mode with its own fixed clock. It runs once with credentials and
  // once without.
  auto lauf = [&] {
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    TWebShop g;
    g.Init("");
    g.SetWebShopfuerAmazon(true);
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
  };
  // Log entries after this mark come from the run that follows.
  const vela::testing::LogMark mark = Mark();
  lauf();
  const std::string d = Dokument();
  // The token appears in clear only in the marketplace settings at the end of the document.
  EXPECT_THAT(d, HasSubstr("  <marketplaces>\n    <amazon>\n      <settings>\n"
                           "        <id>SELLER-42</id>\n        <token>" +
                           kanarienvogel +
                           "</token>\n      </settings>\n    </amazon>\n"
                           "  </marketplaces>\n</itemdata>\n"));
  // Size 38 of 2001 has no stock and is still sent, with its ASIN.
  EXPECT_THAT(Item("2001"), HasSubstr("<sizeid>3</sizeid>"));
  EXPECT_THAT(Item("2001"), HasSubstr("<asin>B00TEST123</asin>"));
  EXPECT_EQ(SchemaFehler(Target()), "");
  // The written file grants no permissions to group or others.
  EXPECT_EQ(fs::status(Target()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // No log line, message or file in the LOG folder may contain the token.
  for (const std::string& l : ErrorLines(host::LogLevel::Info, mark)) {
    EXPECT_THAT(l, Not(HasSubstr(kanarienvogel)));
  }
  for (const host::MessageLogEntry& m : Messages(mark)) {
    EXPECT_THAT(m.text, Not(HasSubstr(kanarienvogel)));
  }
  ASSERT_TRUE(fs::is_directory(Folder("LOG")));
  for (const auto& f : fs::recursive_directory_iterator(Folder("LOG"))) {
    if (f.is_regular_file()) {
      EXPECT_THAT(ReadFile(f.path()), Not(HasSubstr(kanarienvogel)));
    }
  }
  // Without credentials both elements are empty and the run reports the error.
  ASSERT_TRUE(H().Configs().Delete({"VELA", "VODOVE", "AMWSKEY"}, "1"));
  const vela::testing::LogMark ohne = Mark();
  lauf();
  EXPECT_THAT(Dokument(), HasSubstr("<settings>\n        <id></id>\n        <token></token>"));
  // The failed credential lookup must leave an error line that names
  // TWebShop.Schreibe_Plattformen.
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, ohne),
              ::testing::Contains(HasSubstr("TWebShop.Schreibe_Plattformen")));
}

// A demo suite with every option of the item on: in both encodings and in marketplace mode the
// document is valid, and its items carry what the demo fills.
TEST_F(WebShopItemTest, DemoSuiteDocumentsAreValid) {
  // Builds a demo suite of 300 articles with a fixed today, so dates in the documents do not
  // drift.
  tools::DemoOptions o;
  o.articles = 300;
  o.today = "2026-03-15";
  vela::testing::BuildDemoData(suite, o);
  const std::string token_ref = H().Secrets().Put("amazon/1/token", "T-1");
  const std::string id_ref = H().Secrets().Put("amazon/1/seller", "S-1");
  H().Configs().Save({"VELA", "VODOVE", "AMWSKEY"}, "1",
                     {"SELLERID=" + id_ref, "SPAPIToken=" + token_ref});
  fs::create_directories(Out());
  Lines lines = Voll();
  // Three option lines are swapped for other values. CODIERUNG is removed so the default applies
  // unless the loop adds it back.
  std::replace(lines.begin(), lines.end(), std::string("ALTWGS1=OTTO"),
               std::string("ALTWGS1=EIGEN"));
  std::replace(lines.begin(), lines.end(), std::string("ARTVERWTYP2=XX"),
               std::string("ARTVERWTYP2=VE"));
  std::replace(lines.begin(), lines.end(), std::string("EXPORTFREMDETIKETTEN1=7"),
               std::string("EXPORTFREMDETIKETTEN1=3"));
  std::erase(lines, std::string("CODIERUNG=UTF-8"));
  // UTF-8, the default encoding, and marketplace mode in the default encoding.
  for (const char* codierung : {"UTF-8", "", "AMAZON"}) {
    SCOPED_TRACE(codierung);
    Lines l = lines;
    if (std::string(codierung) == "UTF-8") l.push_back("CODIERUNG=UTF-8");
    SetConfig(TWebShop::Class(), "", l);
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    TWebShop g;
    g.Init("");
    // Only the third mode switches to marketplace mode, and it keeps the default encoding.
    g.SetWebShopfuerAmazon(std::string(codierung) == "AMAZON");
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
    EXPECT_EQ(SchemaFehler(Target()), "");
    EXPECT_TRUE(XmllintAkzeptiert(Target()));
    const std::string d = Dokument();
    // Without a CODIERUNG line, the declaration must name ISO-8859-1.
    EXPECT_THAT(d, HasSubstr(std::string("encoding=\"") +
                             (std::string(codierung) == "UTF-8" ? "UTF-8" : "ISO-8859-1")));
    // Each element must occur somewhere in the document, not necessarily in every item.
    for (const char* teil : {"<alternatenumbers>\n        <item>",
                             "<ArticlesystemZuord>",
                             "<relateditem>",
                             "<comment>",
                             "<commentext>",
                             "<MatchedGG>",
                             "<MatchedAltGG>",
                             "<artLabel>",
                             "<foreignArtLabel>",
                             "<redsp>",
                             "<recsp>",
                             "<gpp>",
                             "<stockavis>",
                             "<stockperstore>",
                             "<priceperstore>",
                             "<orderdeliverydate>",
                             "<alterssaisonkurzziffer>",
                             "<variant>",
                             "<flyer>",
                             "<vat>",
                             "<SKU1>",
                             "<brand>",
                             "<ean>"}) {
      EXPECT_THAT(d, HasSubstr(teil));
    }
  }
}

}  // namespace
}  // namespace vela::generators
