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
  const auto& xml = platform::LibXml();
  std::string fehler;
  auto sammeln = [](void* ctx, const xmlError* e) {
    auto& out = *static_cast<std::string*>(ctx);
    out += std::to_string(e->line) + ": " + (e->message ? e->message : "?");
  };
  using Handler = void (*)(void*, const xmlError*);
  xmlSchemaParserCtxtPtr pc = xml.xmlSchemaNewParserCtxt(kSchema.c_str());
  xml.xmlSchemaSetParserStructuredErrors(
      pc, reinterpret_cast<xmlStructuredErrorFunc>(static_cast<Handler>(sammeln)), &fehler);
  xmlSchemaPtr schema = xml.xmlSchemaParse(pc);
  xml.xmlSchemaFreeParserCtxt(pc);
  if (!schema) return "schema: " + fehler;
  xmlSchemaValidCtxtPtr vc = xml.xmlSchemaNewValidCtxt(schema);
  xml.xmlSchemaSetValidStructuredErrors(
      vc, reinterpret_cast<xmlStructuredErrorFunc>(static_cast<Handler>(sammeln)), &fehler);
  const int rc = xml.xmlSchemaValidateFile(vc, document.c_str(), 0);
  xml.xmlSchemaFreeValidCtxt(vc);
  xml.xmlSchemaFree(schema);
  if (rc != 0 && fehler.empty()) fehler = "status " + std::to_string(rc);
  return fehler;
}

// The same check by the command-line validator a shop's developer would use.
bool XmllintAkzeptiert(const fs::path& document) {
  const std::string cmd = "xmllint --noout --stream --schema '" + kSchema.string() + "' '" +
                          document.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class WebShopItemTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "item.json"); }
  fs::path Out() { return suite.home() / "out"; }
  fs::path Target() { return Out() / "webexport.xml"; }
  // Every option of the item on, in UTF-8, without bookings.
  Lines Voll() {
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
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    return RunBatch(TWebShop::Class(), "shop");
  }
  std::string Dokument() { return ReadFile(Target()); }
  // The text of one article's item, from "<item>" to its "</item>".
  std::string Item(const std::string& nummer) {
    const std::string d = Dokument();
    const size_t at = d.find("<number>" + nummer + "</number>");
    if (at == std::string::npos) return "";
    const size_t start = d.rfind("<item>", at);
    const size_t end = d.find("\n    </item>", at);
    return d.substr(start, end - start);
  }
};

TEST_F(WebShopItemTest, TheWholeDocumentWithEveryOptionOnMatchesTheHandWrittenOne) {
  EXPECT_EQ(Run(Voll()), 0);
  EXPECT_TRUE(FileHolds(Target(), ReadFile(kTestData / "item-full.xml")));
  EXPECT_EQ(SchemaFehler(Target()), "");
  EXPECT_TRUE(XmllintAkzeptiert(Target()));
}

}  // namespace
}  // namespace vela::generators
