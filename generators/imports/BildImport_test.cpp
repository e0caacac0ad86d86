#include "generators/imports/BildImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "generators/imports/ArtVodoveTools.h"
#include "host/Pictures.h"
#include "host/testing/Peers.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoPictures.h"
#include "tools/DemoSuite.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vela::testing::FileNames;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

// Five articles; 1004 has a product id of its own. Label 1002, bookings of 1001 and 1002 with
// manufacturer and supplier numbers ("HX-1" on both products, the booking of 1002 newer), a free
// attribute with the value "RX9" on 1005, and a yes/no and a value-list attribute to set.
constexpr const char* kSuite = R"({
 "program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
   "customer_name": "Muster Schuh GmbH", "default_currency_code": "EUR",
   "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "WS01",
   "booking_stamp": "ADMIN"}],
 "system_parameters": [
  {"key": "BILDMAXX", "type": "int", "value": 120},
  {"key": "BILDMAXY", "type": "int", "value": 80},
  {"key": "BILDQUAL", "type": "int", "value": 70}],
 "goods_group_systems": [{"key": "EIGEN", "name": "Eigen", "pattern": "112233", "is_default": true}],
 "goods_groups": [{"system_key": "EIGEN", "number": "110100", "text": "Damen Pumps"}],
 "size_runs": [{"id": "000", "text": "ohne Größen"}],
 "articles": [
  {"id": 1001, "client_no": 1, "article_number": "100100001", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1002, "client_no": 1, "article_number": "100100002", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1003, "client_no": 1, "article_number": "100100003", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1004, "client_no": 1, "article_number": "100100004", "product_id_a": 7, "product_id_b": 77, "product_id_c": 1, "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1005, "client_no": 1, "article_number": "100100005", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"}],
 "label_kinds": [{"kind": 4, "name": "Eigene"}],
 "barcodes": [{"article_id": 1004, "size_position": 0, "seq": 1, "kind": "EAN", "code": "4001234000040"}],
 "labels": [{"article_id": 1002, "size_position": 0, "label_kind": 4, "number": "LBL000000002"}],
 "bookings": [
  {"booking_no": "B00000000001", "article_id": 1001, "date": "2024-01-10"},
  {"booking_no": "B00000000002", "article_id": 1001, "date": "2024-02-10"},
  {"booking_no": "B00000000003", "article_id": 1002, "date": "2024-03-10"},
  {"booking_no": "B00000000005", "article_id": 1005, "date": "2024-03-11"}],
 "article_numbers": [
  {"article_id": 1001, "booking_no": "B00000000001", "manufacturer_no": "HX-1", "supplier_no": "L-1", "seq": 1},
  {"article_id": 1002, "booking_no": "B00000000003", "manufacturer_no": "hx-1", "supplier_no": "L-2", "seq": 2},
  {"article_id": 1003, "booking_no": "B00000000002", "manufacturer_no": "HZ-3", "supplier_no": "HZ-3", "seq": 3}],
 "attributes": [
  {"id": "FARBCODE", "name": "Farbcode", "data_type": 4, "is_free": true},
  {"id": "WEBSHOP", "name": "Im Webshop", "data_type": 1},
  {"id": "SAISON", "name": "Saison", "data_type": 4}],
 "attribute_values": [
  {"attribute_id": "SAISON", "value_id": "S24", "text": "Sommer 2024"},
  {"attribute_id": "SAISON", "value_id": "W24", "text": "Winter 2024"}],
 "article_attributes": [{"article_id": 1005, "attribute_id": "FARBCODE", "value": "RX9"}]
})";

class BildImportTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    Import(kSuite);
    fs::create_directories(bilder);
  }

  // A picture file of the given size (a different picture per variant).
  void Bild(const fs::path& rel, int variant = 0, int w = 400, int h = 300) {
    fs::create_directories((bilder / rel).parent_path());
    WriteFile(bilder / rel, tools::MakeDemoPicture(w, h, variant));
  }

  void Run(const Lines& extra = {}) {
    Lines config = {"BILDERLOKAL=J", "LOKVERZEICHNIS=" + bilder.string()};
    config.insert(config.end(), extra.begin(), extra.end());
    SetConfig(TBildImport::Class(), "", config);
    TBildImport g;
    RunGenerator(g);
  }

  struct Gebucht {
    int64_t article_id;
    std::string file_name, booking_no;
    int64_t id;
  };
  // The stored pictures, in article and set order.
  std::vector<Gebucht> Bilder() {
    std::vector<Gebucht> out;
    auto rd = H().Data().ArticlePictures();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ArticlePicture& p = rd->Current();
      out.push_back({p.article_id, p.file_name, p.booking_no, p.id});
    }
    return out;
  }
  // "article: file_name[/booking]" per stored picture.
  Lines Uebersicht() {
    Lines out;
    for (const Gebucht& b : Bilder()) {
      out.push_back(std::to_string(b.article_id) + ": " + b.file_name +
                    (b.booking_no.empty() ? "" : "/" + b.booking_no));
    }
    return out;
  }
  std::string Merkmal(int64_t article, const std::string& attribute) {
    auto rd = H().Data().ArticleAttributes();
    rd->Open();
    return rd->Find({article, attribute}) ? rd->Current().value : "-";
  }

  fs::path bilder = suite.dir() / "bilder";
};

// Each matching way of the article key text, nested folders, a defective picture and a file that
// names no article.
TEST_F(BildImportTest, MatchesByArticleLabelAndProductIdAtAnyDepth) {
  Bild("100100001.jpg", 1);                     // (a) article number
  Bild("LBL000000002.jpg", 2);                  // (b) label number
  Bild("a/100100003XYZ.png", 3);                // (b) unknown label: its first 9 characters
  Bild("a/b/7-77-1.jpg", 4);                    // (c) product id text
  Bild("a/b/c/100100005#B00000000005.jpg", 5);  // booking number after "#"
  Bild("100100005_kurz.jpg", 6);                // no booking number of 12 characters
  Bild("unbekannt.jpg", 7);
  WriteFile(bilder / "100100002.jpg", "kein JPEG, nur Text");
  Run();
  EXPECT_THAT(Uebersicht(),
              ElementsAre("1001: 100100001.jpg", "1002: LBL000000002.jpg", "1003: 100100003XYZ.jpg",
                          "1004: 7-77-1.jpg", "1005: 100100005_kurz.jpg",
                          "1005: 100100005#B00000000005.jpg/B00000000005"));
  const std::string log = RunLog("Bildimport");
  EXPECT_THAT(log, HasSubstr("Defektes Bild: " + (bilder / "100100002.jpg").string()));
  EXPECT_THAT(log, HasSubstr("Kein Artikel gefunden: " + (bilder / "unbekannt.jpg").string()));
  // Nothing is removed without the setting.
  EXPECT_TRUE(fs::exists(bilder / "a/b/c/100100005#B00000000005.jpg"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());
}

// Stored pictures are JPEG scaled into the box of BILDMAXX x BILDMAXY, never enlarged.
TEST_F(BildImportTest, StoresJpegScaledIntoTheBox) {
  Bild("100100001.jpg", 1, 400, 300);
  Bild("100100002.png", 2, 60, 40);
  Run();
  const std::vector<Gebucht> b = Bilder();
  ASSERT_EQ(b.size(), 2u);
  struct Want {
    int w, h;
  };
  const Want want[] = {{107, 80}, {60, 40}};
  for (size_t i = 0; i < b.size(); ++i) {
    const std::string bytes = H().Data().PictureData(b[i].id);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "JPEG";
    host::TLeadGraphic g;
    g.LoadFromBuffer(bytes);
    EXPECT_EQ(g.Width(), want[i].w);
    EXPECT_EQ(g.Height(), want[i].h);
  }
}

TEST_F(BildImportTest, CorrectsTheQualityFromTheSystemParameters) {
  struct Case {
    int stored, used;
  };
  for (const Case c : {Case{1, 2}, Case{300, 255}, Case{0, 0}, Case{85, 85}, Case{255, 255}}) {
    SCOPED_TRACE(c.stored);
    H().Params().Set("BILDQUAL", "int", std::to_string(c.stored));
    TBildImport g;
    g.Init("");
    EXPECT_EQ(g.BildQuality(), c.used);
    EXPECT_EQ(g.BildMaxX(), 120);
    EXPECT_EQ(g.BildMaxY(), 80);
    g.Done("");
  }
}

// A booking that has a picture is skipped unless overwriting is on; a name without a booking
// number asks whether the product has a picture at all.
TEST_F(BildImportTest, BookingWithPictureIsSkippedUnlessOverwriting) {
  Bild("100100001_B00000000001.jpg", 1);
  Run();
  ASSERT_THAT(Uebersicht(), ElementsAre("1001: 100100001_B00000000001.jpg/B00000000001"));
  const int64_t erstes = Bilder()[0].id;

  Bild("100100001_B00000000001.jpg", 2);
  Bild("100100001.jpg", 3);
  Run({"UEBERSCHR=N"});
  EXPECT_EQ(Bilder().size(), 1u);
  EXPECT_EQ(Bilder()[0].id, erstes);

  // Overwriting: the name without a booking number takes the booking of the product's picture.
  Run({"UEBERSCHR=J", "DUPLPRUEF=N"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1001: 100100001_B00000000001.jpg/B00000000001",
                                        "1001: 100100001.jpg/B00000000001",
                                        "1001: 100100001_B00000000001.jpg/B00000000001"));
}

// Delete-first, new pictures in front or behind, and the duplicate check (equal stored bytes).
TEST_F(BildImportTest, OrderDeleteFirstAndDuplicates) {
  Bild("100100001_1.jpg", 1);
  Bild("100100001_2.jpg", 2);
  Run();
  ASSERT_THAT(Uebersicht(), ElementsAre("1001: 100100001_1.jpg", "1001: 100100001_2.jpg"));

  fs::remove_all(bilder);
  Bild("100100001_3.jpg", 3);
  Bild("100100001_4.jpg", 4);
  Run({"UEBERSCHR=J", "NEUEVORNE=J"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1001: 100100001_3.jpg", "1001: 100100001_4.jpg",
                                        "1001: 100100001_1.jpg", "1001: 100100001_2.jpg"));

  // The same picture again under another name: the equal old one goes (duplicate check is the
  // default), the new one is put behind.
  fs::remove_all(bilder);
  Bild("100100001_5.jpg", 3);
  Run({"UEBERSCHR=J", "NEUEVORNE=N"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1001: 100100001_4.jpg", "1001: 100100001_1.jpg",
                                        "1001: 100100001_2.jpg", "1001: 100100001_5.jpg"));

  // Delete-first: only the new ones stay; a product whose pictures all fail keeps its old ones.
  fs::remove_all(bilder);
  Bild("100100001_6.jpg", 6);
  Bild("100100001_7.jpg", 7);
  Bild("100100003.jpg", 8);
  Run({"UEBERSCHR=J"});
  fs::remove_all(bilder);
  fs::create_directories(bilder);
  WriteFile(bilder / "100100003.jpg", "defekt");
  Bild("100100001_8.jpg", 8);
  Run({"UEBERSCHR=J", "VORHERLOESCHEN=J"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1001: 100100001_8.jpg", "1003: 100100003.jpg"));
}

// Manufacturer and supplier numbers: a number of two products gives the product of the newest
// booking; the kinds asked for decide which numbers count.
TEST_F(BildImportTest, MatchesByManufacturerAndSupplierNumbers) {
  struct Case {
    const char* typ;
    Lines want;
  };
  const Case cases[] = {
      {"3", {"1002: HX-1.jpg", "1003: HZ-3.jpg"}},
      {"4", {"1001: L-1.jpg", "1002: L-2.jpg", "1003: HZ-3.jpg"}},
      {"2", {"1001: L-1.jpg", "1002: HX-1.jpg", "1002: L-2.jpg", "1003: HZ-3.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    fs::remove_all(bilder);
    Bild("HX-1.jpg", 1);
    Bild("L-1.jpg", 2);
    Bild("L-2.jpg", 3);
    Bild("HZ-3.jpg", 4);
    Run({std::string("ARTMERKMAL=T_Y_P_T_Y_P1") + c.typ + ";Text;;"});
    Lines got = Uebersicht();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want);
    // The next case starts without pictures.
    auto w = H().Admin().BeginWrite();
    w->Clear("article_pictures");
    w->Commit();
  }
}

TEST(HerstLiefArtNr2ProdId, DecidesOnceAndRebuildsForOtherKinds) {
  vela::testing::TempSuite suite;
  vela::testing::ImportSuiteData(suite, kSuite);
  TORB_HerstLiefArtNr2ProdId map;
  TInt32Trio p;
  EXPECT_TRUE(map.HoLArtNum_2_ProdId(" hx-1 ", true, p, false));
  EXPECT_EQ(p, (TInt32Trio{1, 1002, 0}));
  const int abfragen = map.Buchungsabfragen();
  EXPECT_EQ(abfragen, 2);
  EXPECT_TRUE(map.HoLArtNum_2_ProdId("HX-1", true, p, false));
  EXPECT_EQ(p, (TInt32Trio{1, 1002, 0}));
  EXPECT_EQ(map.Buchungsabfragen(), abfragen);
  EXPECT_EQ(map.Fuellungen(), 1);
  // Supplier numbers only: "HX-1" is no supplier number, "L-1" is.
  EXPECT_FALSE(map.HoLArtNum_2_ProdId("HX-1", false, p, true));
  EXPECT_EQ(p, TInt32Trio{});
  EXPECT_TRUE(map.HoLArtNum_2_ProdId("L-1", false, p, true));
  EXPECT_EQ(p, (TInt32Trio{1, 1001, 0}));
  EXPECT_EQ(map.Fuellungen(), 2);
  // A number whose rows agree needs no booking.
  EXPECT_TRUE(map.HoLArtNum_2_ProdId("HZ-3", false, p, true));
  EXPECT_EQ(p, (TInt32Trio{1, 1003, 0}));
  EXPECT_EQ(map.Buchungsabfragen(), abfragen);
  EXPECT_FALSE(map.HoLArtNum_2_ProdId("", true, p, true));
}

// The free attribute as the key, and the attribute set on every article that got pictures.
TEST_F(BildImportTest, FreeAttributeAndTheAttributeToSet) {
  Bild("RX9.jpg", 1);
  Bild("RX9_B00000000005.jpg", 2);
  Bild("ZZ1.jpg", 3);
  Run({"ARTMERKMAL=T_Y_P_T_Y_P15;Farbcode;FARBCODE;4", "ARTMERKMALANP=WEBSHOP;1;Im Webshop;J"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1005: RX9.jpg", "1005: RX9_B00000000005.jpg"));
  EXPECT_EQ(Merkmal(1005, "WEBSHOP"), "J");
  EXPECT_EQ(Merkmal(1001, "WEBSHOP"), "-");

  // A value of the list, and a value typed by hand; an article whose pictures all failed gets
  // nothing.
  fs::remove_all(bilder);
  Bild("100100001.jpg", 4);
  WriteFile(bilder / "100100002.jpg", "defekt");
  Run({"ARTMERKMALANP=SAISON;4;Saison;W24"});
  EXPECT_EQ(Merkmal(1001, "SAISON"), "W24");
  EXPECT_EQ(Merkmal(1002, "SAISON"), "-");
  fs::remove_all(bilder);
  Bild("100100003.jpg", 5);
  Run({"ARTMERKMALANP=FARBCODE;4;blau;"});
  EXPECT_EQ(Merkmal(1003, "FARBCODE"), "blau");
}

// The settings keys as stored, with the older form of "ARTMERKMAL" and values that are refused.
TEST_F(BildImportTest, ReadsAndWritesTheSettings) {
  struct Case {
    std::string value;
    TFileNameToArtikelTypen typ;
    std::string bezeichnung, merkmal;
  };
  const Case cases[] = {
      {"T_Y_P_T_Y_P15;Farbcode;FARBCODE;4", ftat_Freies_Merkmal, "Farbcode", "FARBCODE"},
      {"T_Y_P_T_Y_P13;Hersteller;;", ftat_HerstArtNr, "Hersteller", ""},
      {"T_Y_P_T_Y_P19;X;;", ftat_null, "X", ""},
      {"T_Y_P_T_Y_P13;zu;wenig", ftat_ArtNr_EtNr_ProduktId, "Art.Nr. / Etiketten-Nr. / Produkt-ID",
       ""},
      {"Farbcode;FARBCODE;4", ftat_ArtNr_EtNr_ProduktId, "Farbcode", "FARBCODE"},
      {";FARBCODE", ftat_ArtNr_EtNr_ProduktId, "Art.Nr. / Etiketten-Nr. / Produkt-ID", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetConfig(TBildImport::Class(), "", {"ARTMERKMAL=" + c.value});
    TBildImport g;
    g.Init("");
    EXPECT_EQ(g.FileNameToArtikel().Typ, c.typ);
    EXPECT_EQ(g.FileNameToArtikel().Bezeichnung, c.bezeichnung);
    EXPECT_EQ(g.FileNameToArtikel().MerkmalID, c.merkmal);
    EXPECT_TRUE(g.Duplikatpruefung());
    g.Done("");
  }
  SetConfig(TBildImport::Class(), "",
            {"VORHERLOESCHEN=J", "DUPLPRUEF=N", "ARTMERKMALANP=SAISON;4;Saison;W24"});
  TBildImport g;
  g.Init("");
  EXPECT_TRUE(g.VorherLoeschen());
  EXPECT_FALSE(g.Duplikatpruefung());
  ASSERT_EQ(g.MerkmalAnpassung().WerteVorrat.size(), 1u);
  EXPECT_EQ(g.MerkmalAnpassung().WerteVorrat[0].WVId, "W24");
  g.SetFileNameToArtikel({ftat_LiefArtNr, "Lieferant Art.Nr. ", "", ""});
  g.Done("");
  EXPECT_EQ(StoredConfig(TBildImport::Class(), ""),
            (Lines{"VORHERLOESCHEN=J", "UEBERSCHR=N", "NEUEVORNE=N", "DUPLPRUEF=N",
                   "LOKVERZEICHNIS=", "BILDERLOKAL=N",
                   "FTPVERBINDUNG=", "FTPZWISCHEN=", "SECUREDOWNLOAD=N", "NACHIMPLEERLOK=N",
                   "ARTMERKMAL=T_Y_P_T_Y_P14;Lieferant Art.Nr. ;;",
                   "ARTMERKMALANP=SAISON;4;Saison;W24"}));
}

// The checks of a run, each with its catalogue message.
TEST_F(BildImportTest, ChecksTheSourceBeforeCollecting) {
  struct Case {
    Lines config;
    int message;
  };
  const Case cases[] = {
      {{"BILDERLOKAL=J", "LOKVERZEICHNIS=" + (suite.dir() / "fehlt").string()}, 1010},
      {{"BILDERLOKAL=N", "FTPVERBINDUNG=  ", "FTPZWISCHEN=" + bilder.string()}, 1011},
      {{"BILDERLOKAL=N", "FTPVERBINDUNG=BILDFTP",
        "FTPZWISCHEN=" + (suite.dir() / "fehlt").string()},
       1012},
      {{"BILDERLOKAL=N", "FTPVERBINDUNG=GIBTESNICHT", "FTPZWISCHEN=" + bilder.string()}, 1008},
      // Nobody listens on the connection's port.
      {{"BILDERLOKAL=N", "FTPVERBINDUNG=WEG", "FTPZWISCHEN=" + bilder.string()}, 1013},
  };
  host::Connection weg;
  weg.name = "WEG";
  weg.protocol = host::Protocol::Ftp;
  weg.host = "127.0.0.1";
  weg.port = vela::testing::FreePort();
  weg.user = "niemand";
  weg.timeout_s = 5;
  H().Connections().Save(weg);
  for (const Case& c : cases) {
    const vela::testing::LogMark mark = Mark();
    SetConfig(TBildImport::Class(), "", c.config);
    TBildImport g;
    RunGenerator(g, "", true);
    EXPECT_THAT(MessageNumbers(mark), ElementsAre(c.message));
  }
}

// The clean-up removes the run's booked files and the folders it visited when they are empty;
// it never follows a link out of the folder, and files that could not be booked stay.
TEST_F(BildImportTest, CleansUpOnlyWhatTheRunBooked) {
  const fs::path draussen = suite.dir() / "draussen";
  fs::create_directories(draussen / "tief");
  WriteFile(draussen / "100100002.jpg", tools::MakeDemoPicture(50, 50, 9));
  WriteFile(draussen / "tief" / "x.jpg", tools::MakeDemoPicture(50, 50, 9));
  Bild("100100001.jpg", 1);
  Bild("a/b/100100003.jpg", 2);
  Bild("c/unbekannt.jpg", 3);
  WriteFile(bilder / "100100004.jpg", "defekt");
  fs::create_directory_symlink(draussen, bilder / "link");
  fs::create_symlink(draussen / "100100002.jpg", bilder / "100100002.jpg");
  Run({"NACHIMPLEERLOK=J"});
  EXPECT_THAT(Uebersicht(), ElementsAre("1001: 100100001.jpg", "1003: 100100003.jpg"));
  EXPECT_THAT(FileNames(bilder), ElementsAre("100100002.jpg", "100100004.jpg", "c", "link"));
  EXPECT_THAT(FileNames(bilder / "c"), ElementsAre("unbekannt.jpg"));
  EXPECT_THAT(FileNames(draussen), ElementsAre("100100002.jpg", "tief"));
  EXPECT_THAT(FileNames(draussen / "tief"), ElementsAre("x.jpg"));
}

// The demo suite's picture folder holds pictures named in each matching way; each finds its
// article.
TEST_F(BildImportTest, DemoPicturesFindTheirArticles) {
  tools::DemoOptions demo;
  demo.articles = 60;
  demo.today = "2025-06-01";
  demo.picture_folder = suite.dir() / "demo";
  vela::testing::BuildDemoData(suite, demo);
  const fs::path base = demo.picture_folder / "bildimport";
  struct Case {
    const char* way;
    const char* typ;
    Lines want;
  };
  const Case cases[] = {
      {"Artikelnummer",
       "1",
       {"100000: 100000001.jpg", "100001: 100000002.jpg", "100002: 100000003.jpg",
        "100003: 100000004.jpg", "100004: 100000005.jpg"}},
      {"ProduktID",
       "1",
       {"100000: 1-100000-0.jpg", "100001: 1-100001-0.jpg", "100002: 1-100002-0.jpg",
        "100003: 1-100003-0.jpg", "100004: 1-100004-0.jpg"}},
      {"Etikett",
       "1",
       {"100000: P00000000001.jpg", "100010: P00000000011.jpg", "100020: P00000000021.jpg",
        "100030: P00000000031.jpg", "100040: P00000000041.jpg"}},
      {"Buchung",
       "1",
       {"100000: 100000001_V00000000001.jpg/V00000000001",
        "100001: 100000002_V00000000004.jpg/V00000000004",
        "100002: 100000003_V00000000007.jpg/V00000000007",
        "100003: 100000004_V00000000010.jpg/V00000000010",
        "100004: 100000005_V00000000013.jpg/V00000000013"}},
      {"Lieferantennummer",
       "4",
       {"100000: L-0000001.jpg", "100001: L-0000002.jpg", "100002: L-0000003.jpg",
        "100003: L-0000004.jpg", "100004: L-0000005.jpg"}},
      {"Merkmal",
       "5",
       {"100000: FC000001.jpg", "100001: FC000002.jpg", "100002: FC000003.jpg",
        "100003: FC000004.jpg", "100004: FC000005.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    auto w = H().Admin().BeginWrite();
    w->Clear("article_pictures");
    w->Commit();
    const std::string merkmal = std::string(c.typ) == "5" ? "FARBCODE;4" : ";";
    SetConfig(TBildImport::Class(), "",
              {"BILDERLOKAL=J", "LOKVERZEICHNIS=" + (base / c.way).string(),
               std::string("ARTMERKMAL=T_Y_P_T_Y_P1") + c.typ + ";Text;" + merkmal});
    TBildImport g;
    RunGenerator(g);
    Lines got = Uebersicht();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace vela::generators
