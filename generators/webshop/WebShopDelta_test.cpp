// The difference export as a sequence of runs on one suite: what each run sends, lists as new
// and deleted, and books; the digest; the guard against mass deletion and its permission; the
// preview.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopCommands.h"
#include "host/Documents.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoSuite.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

// Root of the test's input files; the build supplies the path as WEBSHOP_TESTDATA, and each
// fixture imports suite.json from it.
const fs::path kTestData = WEBSHOP_TESTDATA;

// The texts of the elements of a name inside a section of the document ("products"/"number").
Lines Texts(const std::string& doc, const std::string& section, const std::string& element) {
  Lines out;
  // Only the first opening tag of the section is searched; a self-closed section such as
  // "<products/>" contains no "<products>", so it yields an empty list, just as a missing one
  // does.
  const size_t from = doc.find("<" + section + ">");
  if (from == std::string::npos) return out;
  // Without a closing tag, to is npos and to - from makes substr take the rest of the document.
  const size_t to = doc.find("</" + section + ">", from);
  const std::string part = doc.substr(from, to - from);
  // The pattern takes elements without attributes or child tags and returns their text as written,
  // entities still escaped: "<number>1002</number>" yields "1002".
  const std::regex re("<" + element + ">([^<]*)</" + element + ">");
  for (std::sregex_iterator it(part.begin(), part.end(), re), end; it != end; ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

// A booking as the table holds it.
struct Booking {
  std::string number, hash;
  // Defaulted equality compares number and hash, so a test can assert that a run left every
  // booking exactly as it was.
  bool operator==(const Booking&) const = default;
};
using Bookings = std::map<std::string, Booking>;  // "CONFIG/TYPE/ID"

// The helpers below configure the generator, run it in batch and read back the booking table.
class WebShopDeltaTest : public vela::testing::GeneratorFixture {
 protected:
  // Every test starts from the same articles, so the article numbers asserted below come from
  // suite.json.
  void SetUp() override { ImportFile(kTestData / "suite.json"); }
  fs::path Target() { return suite.home() / "out" / "webexport.xml"; }
  void Configure(const std::string& name, const std::string& kind, Lines extra = {}) {
    fs::create_directories(Target().parent_path());
    // The lines given first: the first line of a key is the one that counts.
    Lines lines = extra;
    // The fixed keys go after the caller's lines, so a caller overrides them: with extra
    // {"EXPORTUMFANG=G"} that line stands before "EXPORTUMFANG=A", and G is used.
    lines.insert(lines.end(),
                 {"EXPFILENAME=" + Target().string(), "EXPORTUMFANG=A", "EXPORTART=" + kind,
                  "EXPORTBEST=J", "BESTFILS0=1", "CODIERUNG=UTF-8"});
    SetConfig(TWebShop::Class(), name, lines);
  }
  // A batch run of SHOP of the kind ("V", "D"); the document (empty when none was written).
  std::string Run(const std::string& kind, Lines extra = {}, int status = 0) {
    // Removing the old file first makes an empty return mean that this run wrote no document, not
    // that a stale one was read.
    fs::remove(Target());
    Configure("SHOP", kind, std::move(extra));
    // EXPECT rather than ASSERT, so a wrong status is reported and the document, if any, is still
    // returned for the caller's checks.
    EXPECT_EQ(RunBatch(TWebShop::Class(), "shop"), status);
    return fs::exists(Target()) ? ReadFile(Target()) : std::string();
  }
  // Reads the whole booking table, of every configuration and object type, into a map keyed
  // "CONFIG/TYPE/ID".
  Bookings Booked() {
    Bookings b;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ShopExportRecord& r = rd->Current();
      // Every row, hand-imported ones included, must carry this generator kind and name.
      EXPECT_EQ(r.generator_kind, 5);
      EXPECT_EQ(r.generator_name, "Onlineshop-Export");
      // std::map orders the keys as strings, so expected lists follow string order: "SHOP/A/1005"
      // before "SHOP/B/17", configuration names sorted alphabetically.
      b[r.config_name + "/" + r.object_type + "/" + std::to_string(r.object_id)] = {r.object_number,
                                                                                    r.hash};
    }
    return b;
  }
  Lines Keys(const Bookings& b) {
    Lines k;
    for (const auto& [key, v] : b) k.push_back(key);
    return k;
  }
  // Imports one stock row for the article; a new quantity changes that article's text and so its
  // hash, which makes the next difference export send it.
  void SetStock(int64_t article, int position, int quantity) {
    Import(R"({"stock": [{"article_id": )" + std::to_string(article) +
           R"(, "branch_no": 1, "size_position": )" + std::to_string(position) +
           R"(, "stock_kind": 1, "quantity": )" + std::to_string(quantity) + "}]}");
  }
};

// Checks the text form of the article buffer and its MD5, the two values that decide whether an
// article differs from its booking.
TEST_F(WebShopDeltaTest, DigestOfABuffer) {
  TWebShop g;
  struct Case {
    std::vector<std::pair<char, std::pair<std::string, std::string>>> records;
    std::string text, hash;
  };
  // Each record becomes its kind letter, name, a tab, the value's length in bytes, a colon and the
  // value: "Größe 38½" counts 12 bytes in UTF-8, since ö, ß and ½ take two each.
  const std::vector<Case> cases = {
      {{{'S', {"item", ""}},
        {'W', {"itemtype", "A"}},
        {'W', {"number", "1002"}},
        {'E', {"item", ""}}},
       "Sitem\t0:\nWitemtype\t1:A\nWnumber\t4:1002\nEitem\t0:\n",
       "fc146c5b8729193bc968d0ec12a6d7f5"},
      {{{'S', {"item", ""}}, {'W', {"sizeshort", "Größe 38½"}}, {'E', {"item", ""}}},
       "Sitem\t0:\nWsizeshort\t12:Größe 38½\nEitem\t0:\n",
       "4bdb1f52d7db3a78ada16e36e4265bd2"},
  };
  for (const Case& c : cases) {
    // The same generator and buffer serve every case; clearing keeps the first case's records out
    // of the second.
    TVRList& b = g.VRList_Artikel_Get();
    b.Clear();
    for (const auto& [kind, nv] : c.records) {
      // The generator's tag writers fill its own article buffer, which b refers to, so b holds
      // exactly the records of the case.
      if (kind == 'S') g.SchreibeXMLTagStart(nv.first);
      if (kind == 'W') g.SchreibeXMLTagWert(nv.first, nv.second);
      if (kind == 'E') g.SchreibeXMLTagEnde(nv.first);
    }
    std::string text;
    VRList_in_String_Konvertieren(b, text);
    EXPECT_EQ(text, c.text);
    // The digest object is kept between calls and reset each time, so the second case's hash must
    // not depend on the first case's text.
    EXPECT_EQ(g.Meine_MD5_Hashfunktion(text), c.hash);
  }
  // A value cannot forge a record boundary: its length is part of the text.
  TVRList a, b;
  // Without lengths this value would read like "1" followed by a record "y" with an empty value;
  // with them a gives "Wx\t7:1\nWy\t0:\n" and b gives "Wx\t1:1\nWy\t0:\n".
  a.SchreibeXMLTagWert("x", "1\nWy\t0:");
  b.SchreibeXMLTagWert("x", "1");
  b.SchreibeXMLTagWert("y", "");
  std::string ta, tb;
  VRList_in_String_Konvertieren(a, ta);
  VRList_in_String_Konvertieren(b, tb);
  EXPECT_NE(ta, tb);
  // Characters XML forbids are replaced before they are hashed.
  TVRList c;
  // Each forbidden byte becomes one '?', and the list counts the replacements: the control byte
  // and the 0xff byte, 2 in all.
  c.SchreibeXMLTagWert("x", std::string("a\x01") + "b\xff");
  EXPECT_EQ(c[0].Wert, "a?b?");
  EXPECT_EQ(c.Ersetzt(), 2u);
}

// Calls Daten_Umschaufeln directly: its first pass checks every record kind before the second pass
// writes anything.
TEST_F(WebShopDeltaTest, AnUnknownRecordKindIsReported) {
  TWebShop g;
  g.SetBatchMode(true);
  g.VRList_Artikel_Get().SchreibeXMLTagStart("item");
  // Append takes any kind letter; the tag writers produce only 'S', 'W' and 'E'.
  g.VRList_Artikel_Get().Append('X', "number", "1");
  g.VRList_Artikel_Get().SchreibeXMLTagEnde("item");
  // The writer is left inside an open "products" element, so anything the buffer wrote would
  // appear inside it.
  platform::XmlWriter w;
  fs::create_directories(Target().parent_path());
  w.Open(Target());
  w.StartDocument();
  w.StartElement("products");
  const vela::testing::LogMark mark = Mark();
  // Reports once and returns false; the "item" start record, valid in itself, is not written
  // either.
  EXPECT_FALSE(g.Daten_Umschaufeln(g.VRList_Artikel_Get(), w));
  const std::vector<host::MessageLogEntry> m = Messages(mark);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "Unbekannter Satztyp.");
  EXPECT_EQ(m[0].operation, "TWebShop.Daten_Umschaufeln");
  EXPECT_EQ(m[0].group, "STANDARD");
  EXPECT_EQ(m[0].number, 991);
  // Saving closes the open element; having no content, it is written self-closed.
  w.Save();
  // Nothing of the buffer reached the document.
  EXPECT_EQ(ReadFile(Target()), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<products/>\n");
}

// Each step runs the generator in batch on the same suite and checks what the document sends,
// lists as new or deleted, and what stays booked.
TEST_F(WebShopDeltaTest, ASequenceOfRuns) {
  // A full export books every article.
  std::string doc = Run("V");
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1001", "1002", "1004", "1005"));
  // Nothing is booked yet, so every written article is listed as new.
  EXPECT_THAT(Texts(doc, "newitems", "newitem"), ElementsAre("1001", "1002", "1004", "1005"));
  const Bookings first = Booked();
  EXPECT_THAT(Keys(first), ElementsAre("SHOP/A/1001", "SHOP/A/1002", "SHOP/A/1004", "SHOP/A/1005"));
  EXPECT_EQ(first.at("SHOP/A/1004").number, "1004");
  // 32 lowercase hex digits, the digest's hex form as the generator books it.
  EXPECT_THAT(first.at("SHOP/A/1001").hash, ::testing::MatchesRegex("[0-9a-f]{32}"));

  // A difference export right after sends nothing.
  doc = Run("D");
  // Every article's hash equals its booking, so products, newitems and deleteditems are all empty.
  EXPECT_THAT(doc, HasSubstr("  <products/>\n  <newitems/>\n  <deleteditems/>\n</itemdata>\n"));
  // Unchanged articles are skipped before their booking is touched, so the table is left as it
  // was.
  EXPECT_EQ(Booked(), first);

  // A stock change re-sends exactly that article.
  SetStock(1005, 2, 9);
  // Only 1005's text changed; it was booked before, so it is sent but not listed as new.
  doc = Run("D");
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1005"));
  EXPECT_THAT(Texts(doc, "newitems", "newitem"), IsEmpty());
  Bookings second = Booked();
  EXPECT_NE(second.at("SHOP/A/1005").hash, first.at("SHOP/A/1005").hash);
  // The other bookings keep both number and hash.
  EXPECT_EQ(second.at("SHOP/A/1001"), first.at("SHOP/A/1001"));

  // A full export after a text change sends everything but keeps the old booking, so the next
  // difference export sends the article.
  Import(
      R"({"articles": [{"id": 1001, "client_no": 1, "article_number": "1001", "number_formatted": "1.001-neu", "type_code": "1", "goods_group_no": "110100", "size_run_id": "101"}]})");
  // A full export writes every article, but for 1001, booked with a different hash,
  // Artikel_Nach_SHEXFile returns before booking, so the table still equals second.
  doc = Run("V");
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1001", "1002", "1004", "1005"));
  EXPECT_EQ(Booked(), second);
  // The kept old hash differs from 1001's new text, so the difference export sends it with the new
  // formatted number and books its new hash.
  doc = Run("D");
  EXPECT_THAT(Texts(doc, "products", "numberformated"), ElementsAre("1.001-neu"));
  EXPECT_NE(Booked().at("SHOP/A/1001").hash, second.at("SHOP/A/1001").hash);

  // Articles dropped from the selection are listed once and lose their booking.
  doc = Run("D", {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G2"});
  EXPECT_THAT(Texts(doc, "products", "number"), IsEmpty());
  EXPECT_THAT(Texts(doc, "deleteditems", "deleteditem"), ElementsAre("1002", "1004"));
  EXPECT_THAT(Keys(Booked()), ElementsAre("SHOP/A/1001", "SHOP/A/1005"));
  // The same run again finds no booking left for 1002 and 1004, so nothing more is deleted.
  doc = Run("D", {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G2"});
  EXPECT_THAT(Texts(doc, "deleteditems", "deleteditem"), IsEmpty());

  // Bookings put in by hand: an article the suite no longer has is listed by its booked
  // number; documents and catalogue articles never appear.
  Import(R"({"shop_export": [
    {"generator_kind": 5, "generator_name": "Onlineshop-Export", "config_name": "SHOP", "object_type": "A", "object_id": 4711, "object_number": "4711-ALT", "hash": "00000000000000000000000000000000", "stamp": "HAND"},
    {"generator_kind": 5, "generator_name": "Onlineshop-Export", "config_name": "SHOP", "object_type": "B", "object_id": 17, "hash": "00000000000000000000000000000000", "stamp": "HAND"},
    {"generator_kind": 5, "generator_name": "Onlineshop-Export", "config_name": "SHOP", "object_type": "K", "object_id": 1002, "hash": "00000000000000000000000000000000", "stamp": "HAND"}]})");
  // Only bookings of object type "A" are read into the run, so the "B" and "K" rows are neither
  // deleted nor listed and stay in the table.
  doc = Run("D");
  // 1002 and 1004 lost their bookings two runs before, so the full selection sends them and lists
  // them as new again.
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1002", "1004"));
  EXPECT_THAT(Texts(doc, "newitems", "newitem"), ElementsAre("1002", "1004"));
  // 4711 has no row among the suite's article keys, so its booked number is sent.
  EXPECT_THAT(Texts(doc, "deleteditems", "deleteditem"), ElementsAre("4711-ALT"));
  EXPECT_THAT(Keys(Booked()), ElementsAre("SHOP/A/1001", "SHOP/A/1002", "SHOP/A/1004",
                                          "SHOP/A/1005", "SHOP/B/17", "SHOP/K/1002"));
}

// The configuration name is part of each booking key, so each configuration books apart from the
// others.
TEST_F(WebShopDeltaTest, ConfigurationsAndAmazonModeBookSeparately) {
  Run("V");
  // ZWEI has no bookings of its own yet, so its first difference export sends 1001 although SHOP
  // booked it.
  Configure("ZWEI", "D", {"EXPORTUMFANG=G", "AGRSELKIND=A", "AGRGRP0=G2", "AGRGRP1=G1"});
  EXPECT_EQ(RunBatch(TWebShop::Class(), "zwei"), 0);
  EXPECT_THAT(Texts(ReadFile(Target()), "products", "number"), ElementsAre("1001"));
  // The default configuration in Amazon mode.
  Configure("", "D", {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G2"});
  // Driven by hand rather than through RunBatch, so the mode can be set between Init and the
  // processing calls.
  TWebShop g;
  g.Init("");
  // A caller sets the mode after the resources were made.
  g.SetWebShopfuerAmazon(true);
  g.SetBatchMode(true);
  g.Verarbeiten_Start();
  g.Verarbeiten();
  g.Verarbeiten_Ende();
  g.Done("");
  // The default configuration runs under the name asserted here, which is the configuration part
  // of its booking keys below.
  EXPECT_EQ(g.NameKonfiguration(), "ORBAmazonSTANDARD");
  // In a difference export in this mode the flag is set once any article differs; here 1001 and
  // 1005 had no booking in this scope.
  EXPECT_TRUE(g.EsGibtDifferenzen());
  EXPECT_THAT(Keys(Booked()),
              ElementsAre("ORBAmazonSTANDARD/A/1001", "ORBAmazonSTANDARD/A/1005", "SHOP/A/1001",
                          "SHOP/A/1002", "SHOP/A/1004", "SHOP/A/1005", "ZWEI/A/1001"));
}

// Staged bookings are applied only when the document is saved, so a stopped run must leave the
// table untouched.
TEST_F(WebShopDeltaTest, ACancelledRunKeepsTheBookingsAndTheNextRunSendsTheChanges) {
  Run("V");
  const Bookings before = Booked();
  SetStock(1001, 1, 1);
  SetStock(1005, 2, 1);
  Configure("SHOP", "D", {"LOGSCHREIBEN=J"});
  fs::remove(Target());
  TWebShop g;
  // The progress callback asks to stop once its set count reaches 2, before the document is saved.
  g.SetOnProgress([](framework::TVODOveerator&, const fs::path&, int32_t, int32_t, int32_t,
                     int32_t set_count, const std::string&, bool& abort) {
    if (set_count >= 2) abort = true;
  });
  RunGenerator(g, "SHOP", true);
  EXPECT_TRUE(g.Abort());
  // Neither the document nor any other file is left in the output directory.
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_THAT(vela::testing::FileNames(Target().parent_path()), IsEmpty());
  // Bookings staged before the stop are dropped, so both changed articles still differ from their
  // bookings.
  EXPECT_EQ(Booked(), before);
  const std::string doc = Run("D");
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1001", "1005"));
}

TEST_F(WebShopDeltaTest, NoBookingWithoutDIFEXPBUCHUN) {
  // With DIFEXPBUCHUN=N the full export books nothing at all.
  Run("V", {"DIFEXPBUCHUN=N"});
  EXPECT_THAT(Booked(), IsEmpty());
  // Kind missing: written like a full export, booked like a difference export.
  std::string doc = Run("");
  EXPECT_THAT(doc, HasSubstr("<exporttype></exporttype>"));
  EXPECT_THAT(Keys(Booked()),
              ElementsAre("SHOP/A/1001", "SHOP/A/1002", "SHOP/A/1004", "SHOP/A/1005"));
  // The second run still sends all four although their hashes are booked and unchanged, since only
  // a difference export skips unchanged articles.
  doc = Run("");
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1001", "1002", "1004", "1005"));
}

// ---- the guard against mass deletion ----

class WebShopGuardTest : public WebShopDeltaTest {
 protected:
  // Adds 150 articles, so a narrow selection leaves more than the guard's floor of 100 articles to
  // delete.
  void SetUp() override {
    WebShopDeltaTest::SetUp();
    // 150 more articles, none in a group.
    std::string json = R"({"articles": [)";
    for (int i = 0; i < 150; ++i) {
      if (i) json += ",";
      json += R"({"id": )" + std::to_string(2000 + i) + R"(, "client_no": 1, "article_number": ")" +
              std::to_string(2000 + i) +
              R"(", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"})";
    }
    Import(json + "]}");
  }
  // Only the articles of group G1 (2 of 154 booked): 152 would be deleted.
  std::string RunGroups(int status, Lines extra = {}) {
    // The group lines go after the caller's lines, so extra keys such as LOESCHGRENZE come first.
    extra.insert(extra.end(), {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G1"});
    return Run("D", extra, status);
  }
};

TEST_F(WebShopGuardTest, StopsABatchRunUntilOneRunIsAllowed) {
  Run("V");
  const Bookings booked = Booked();
  // 4 articles from suite.json plus the 150 added in SetUp.
  ASSERT_EQ(booked.size(), 154u);
  const vela::testing::LogMark mark = Mark();
  // The guard stops the batch run with status 1 before the document is written: 152 is at least
  // 100, and 152 * 100 exceeds 154 times the limit.
  EXPECT_EQ(RunGroups(1), "");
  EXPECT_EQ(Booked(), booked);
  const Lines errors = ErrorLines(host::LogLevel::Error, mark);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], LoggedUnder("TWebShop.Loeschschutz_Pruefen"));
  EXPECT_THAT(errors[0], HasSubstr("152 von 154"));
  // The command names the configuration as booked; only "STANDARD" would be shown as "\"\"".
  EXPECT_THAT(errors[0], HasSubstr("vela-suite webshop allow-deletions SHOP"));

  // One permission lets exactly one run through.
  std::ostringstream out, err;
  // Grants one permission for SHOP; the guard's check takes it up when it runs.
  EXPECT_EQ(RunWebShopCommand({"allow-deletions", "shop"}, out, err), 0) << err.str();
  std::string doc = RunGroups(0);
  EXPECT_EQ(Texts(doc, "deleteditems", "deleteditem").size(), 152u);
  EXPECT_EQ(Booked().size(), 2u);
  // The full export books all 154 again, and the permission is used up, so the next group run
  // stops once more.
  Run("V");
  EXPECT_EQ(RunGroups(1), "");
  EXPECT_EQ(Booked().size(), 154u);

  // LOESCHGRENZE=0 switches the guard off; a share above the deletions lets the run through.
  doc = RunGroups(0, {"LOESCHGRENZE=99"});
  EXPECT_EQ(Texts(doc, "deleteditems", "deleteditem").size(), 152u);
  Run("V");
  // The full export rebooks the 152 articles the previous run deleted; LOESCHGRENZE=0 then returns
  // from the check before anything is counted.
  doc = RunGroups(0, {"LOESCHGRENZE=0"});
  EXPECT_EQ(Texts(doc, "deleteditems", "deleteditem").size(), 152u);
}

// Stopping the article document leaves the document export of the same run alone: its file is
// written, its bookings and flags are applied, and the run still ends with status 1.
TEST_F(WebShopGuardTest, TheDocumentExportStillRunsWhenTheGuardStops) {
  // Adds documents, so the same run also writes the document file.
  ImportFile(kTestData / "belege.json");
  Run("V");
  const Bookings booked = Booked();
  const fs::path belege = Target().parent_path() / "webbelegexport.xml";
  std::tm mittag{};
  mittag.tm_year = 126;
  mittag.tm_mon = 2;
  mittag.tm_mday = 15;
  mittag.tm_hour = 12;
  // tm_isdst = -1 lets mktime decide whether daylight saving applies, so the pinned time is local
  // noon.
  mittag.tm_isdst = -1;
  // Pins the clock, so whatever the run derives from the current time is the same on every test
  // run.
  platform::FixedClock uhr(platform::Clock::from_time_t(std::mktime(&mittag)));
  const vela::testing::LogMark mark = Mark();
  // Status 1 and no article document, as in the plain guard case.
  EXPECT_EQ(RunGroups(1, {"EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=DISC",
                          "EXPORTBELEGFILENAME=" + belege.string(), "EXPORTBELEGANZTAGE=30",
                          "EXPORTBELEGPLATINFKZ=J"}),
            "");
  // The guard's line is the only error, so the document export reports none.
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(LoggedUnder("TWebShop.Loeschschutz_Pruefen")));
  // The article bookings as they were; the documents of the file booked beside them.
  Bookings artikel, dokumente;
  // Document bookings carry object type "B"; the rest are article bookings.
  for (const auto& [key, b] : Booked())
    (key.find("/B/") == std::string::npos ? artikel : dokumente)[key] = b;
  EXPECT_EQ(artikel, booked);
  EXPECT_THAT(Keys(dokumente), ElementsAre("SHOP/B/1", "SHOP/B/5", "SHOP/B/7"));
  ASSERT_TRUE(fs::exists(belege));
  EXPECT_THAT(Texts(ReadFile(belege), "docdata", "kwaordernumber"), ElementsAre("A-1"));
  std::vector<int64_t> informiert;
  auto edit = H().Documents().EditServer();
  // Heads 1 to 8 are loaded one by one; platform_informed is expected on 1, 2, 3, 5 and 7, more
  // than the three booked documents.
  for (int64_t id = 1; id <= 8; ++id) {
    auto h = edit->LoadHead({1, id});
    if (h && h->platform_informed) informiert.push_back(id);
  }
  EXPECT_THAT(informiert, ElementsAre(1, 2, 3, 5, 7));
}

// Without batch mode and with an application present, the guard asks in a dialog instead of
// stopping.
TEST_F(WebShopGuardTest, InTheWindowNeinStopsAndJaGoesOn) {
  Run("V");
  const Bookings booked = Booked();
  // "btnNein" changes nothing, so "btnJa" meets the same 152 deletions.
  for (const char* button : {"btnNein", "btnJa"}) {
    SCOPED_TRACE(button);
    fs::remove(Target());
    Configure("SHOP", "D", {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G1"});
    // A live application makes TApplication::HasCurrent true, which the guard needs before it
    // asks.
    platform::TApplication app;
    platform::testing::FormDriver d(app);
    TWebShop g;
    std::string question;
    // The first step runs the generator; the second expects the question as the top form, keeps
    // its text and clicks the button.
    d.Then([&] { RunGenerator(g, "SHOP", false); })
        .Then([&] {
          platform::TForm* box = app.TopForm();
          ASSERT_NE(box, nullptr);
          question = static_cast<platform::TMessageForm*>(box)->lblText.Caption();
          d.Click(*box, button);
        })
        .Run();
    EXPECT_THAT(question, HasSubstr("152 von 154 gebuchten Artikeln"));
    if (std::string(button) == "btnNein") {
      // "Nein" makes the check fail, so no document is written and the bookings stay.
      EXPECT_FALSE(fs::exists(Target()));
      EXPECT_EQ(Booked(), booked);
    } else {
      // "Ja" lets the run delete the 152 and keep the 2 bookings of G1.
      EXPECT_EQ(Texts(ReadFile(Target()), "deleteditems", "deleteditem").size(), 152u);
      EXPECT_EQ(Booked().size(), 2u);
    }
  }
}

TEST_F(WebShopGuardTest, BelowTheFloorTheGuardDoesNotTrip) {
  // 99 of 154 would be deleted (64 %): fewer than 100 articles.
  Run("V");
  std::string json = R"({"article_group_members": [)";
  // Puts 55 added articles into G1: 2 + 55 = 57 are selected and 154 - 57 = 97 would go, below the
  // floor of 100, so the share is never checked.
  for (int i = 0; i < 55; ++i) {
    if (i) json += ",";
    json += R"({"group_id": "G1", "article_id": )" + std::to_string(2000 + i) + "}";
  }
  Import(json + "]}");
  const std::string doc = RunGroups(0);
  EXPECT_EQ(Texts(doc, "deleteditems", "deleteditem").size(), 97u);
}

// ---- the preview ----

TEST_F(WebShopGuardTest, ThePreviewCountsWhatTheNextRunSendsAndChangesNothing) {
  // Books everything, then changes 1005 and adds 1006, so the preview meets one article of each
  // class.
  Run("V");
  SetStock(1005, 2, 9);
  Import(
      R"({"articles": [{"id": 1006, "client_no": 1, "article_number": "1006", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"}]})");
  // The stored kind is "V", yet the preview still counts changed and unchanged articles apart.
  Configure("SHOP", "V", {"EXPORTUMFANG=G", "AGRSELKIND=N", "AGRGRP0=G1"});
  // Snapshots of bookings, output files, log files and log position show that the preview leaves
  // all four alone.
  const Bookings before = Booked();
  const Lines out_before = vela::testing::FileNames(Target().parent_path());
  const Lines log_before = vela::testing::FileNames(Folder("LOG"));
  const vela::testing::LogMark mark = Mark();
  std::ostringstream out, err;
  EXPECT_EQ(RunWebShopCommand({"preview", "SHOP"}, out, err), 0) << err.str();
  // Not in G1: 1004, 1005 (changed), 1006 (new), 2000-2149; deleted: 1001 and 1002.
  EXPECT_THAT(out.str(), HasSubstr("\nneu 1 1006\n"));
  EXPECT_THAT(out.str(), HasSubstr("\ngeändert 1 1005\n"));
  // Only the first 10 numbers of a class are kept unless all are requested, so the 151 unchanged
  // stop after 2008 with an ellipsis.
  EXPECT_THAT(out.str(), HasSubstr("\nunverändert 151 1004 2000 2001 2002 2003 2004 2005 2006 "
                                   "2007 2008 …\n"));
  EXPECT_THAT(out.str(), HasSubstr("\ngelöscht 2 1001 1002\n"));
  // 2 deletions are below the floor, so the guard would let the run through.
  EXPECT_THAT(out.str(), HasSubstr("Löschschutz: der Lauf ginge durch"));
  EXPECT_EQ(Booked(), before);
  EXPECT_EQ(vela::testing::FileNames(Target().parent_path()), out_before);
  EXPECT_EQ(vela::testing::FileNames(Folder("LOG")), log_before);
  EXPECT_THAT(ErrorLines(host::LogLevel::Info, mark), IsEmpty());
  // The next difference export sends and deletes what the preview counted.
  const std::string doc = Run("D", {"EXPORTUMFANG=G", "AGRSELKIND=N", "AGRGRP0=G1"});
  EXPECT_THAT(Texts(doc, "products", "number"), ElementsAre("1005", "1006"));
  EXPECT_THAT(Texts(doc, "newitems", "newitem"), ElementsAre("1006"));
  EXPECT_THAT(Texts(doc, "deleteditems", "deleteditem"), ElementsAre("1001", "1002"));
}

}  // namespace
}  // namespace vela::generators

namespace vela::generators {
namespace {

// The demo suite: its article groups, orders and supplier stock feed a full export with every
// filter on, and the difference export right after sends nothing.
class WebShopDemoTest : public vela::testing::GeneratorFixture {};

TEST_F(WebShopDemoTest, AFullAndADifferenceExportOfTheDemoSuite) {
  tools::DemoOptions o;
  o.articles = 400;
  o.today = "2025-03-14";
  // Builds demo data of 400 articles as of a fixed day.
  vela::testing::BuildDemoData(suite, o);
  // EXPFILENAME is relative, and the document is read from the suite's home.
  const fs::path target = suite.home() / "webexport.xml";
  const Lines common = {"EXPFILENAME=webexport.xml",
                        "EXPORTUMFANG=G",
                        "AGRSELKIND=O",
                        "AGRGRP0=NEU",
                        "AGRGRP1=SALE",
                        "EXPORTBEST=J",
                        "BESTFILS0=1",
                        "BESTFILS1=2",
                        "EXPORTDI=J",
                        "DIMEINCLUDE=J",
                        "MINBEST=1",
                        "EXPORTLIEFBEST=J",
                        "CODIERUNG=UTF-8"};
  Lines full = common;
  full.push_back("EXPORTART=V");
  SetConfig(TWebShop::Class(), "DEMO", full);
  ASSERT_EQ(RunBatch(TWebShop::Class(), "demo"), 0);
  const std::string doc = ReadFile(target);
  // Only bounds are checked on how many articles the filters let through.
  const size_t items = Texts(doc, "products", "number").size();
  EXPECT_GT(items, 20u);
  EXPECT_LT(items, 200u);
  // Nothing was booked before, so newitems matches the written articles one to one, in the same
  // order.
  EXPECT_EQ(Texts(doc, "newitems", "newitem"), Texts(doc, "products", "number"));
  Lines diff = common;
  diff.push_back("EXPORTART=D");
  SetConfig(TWebShop::Class(), "DEMO", diff);
  ASSERT_EQ(RunBatch(TWebShop::Class(), "demo"), 0);
  // Right after, every written article is unchanged and nothing dropped out, so all three sections
  // are empty.
  EXPECT_THAT(ReadFile(target), HasSubstr("<products/>\n  <newitems/>\n  <deleteditems/>"));
}

}  // namespace
}  // namespace vela::generators
