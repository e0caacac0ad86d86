// What the article document carries around the articles, on a small suite (testdata/rund.json):
// the article systems, item groups, catalogues and their articles, producers with brands, logos
// and addresses, and the pictures with their local copies. A whole document against one written
// by hand, the cases the settings decide, the copies' rules, the difference export of catalogue
// articles, a cancel in the brand part and the pictures the FTP medium lists for its upload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>

#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "host/Pictures.h"
#include "host/testing/FaultyHost.h"
#include "host/testing/FtpServer.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using vela::testing::FileHolds;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;
const fs::path kSchema = WEBSHOP_SCHEMA;

// Validation by the streaming reader of libxml2's command-line tool; the errors, or "".
std::string Schemafehler(const fs::path& document) {
  const fs::path out = document.string() + ".check";
  const std::string cmd = "xmllint --noout --stream --schema '" + kSchema.string() + "' '" +
                          document.string() + "' >'" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string text = ReadFile(out);
  fs::remove(out);
  return rc == 0 ? std::string() : text;
}

platform::Clock::time_point Mittag(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return platform::Clock::from_time_t(std::mktime(&t));
}

void SetzeZeit(const fs::path& p, int jahr) {
  fs::last_write_time(p, std::chrono::file_clock::from_sys(Mittag(jahr, 6, 1)));
}

// The generator with the list of pictures the delivery uploads in view.
class TWebShopSonde : public TWebShop {
 public:
  using TWebShop::UploadBilder;
};

class WebShopRundTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "rund.json");
    fs::create_directories(out);
  }
  // Every section on, directory medium, without bookings.
  Lines Voll() {
    return {"EXPFILENAME=" + (out / "webexport.xml").string(),
            "EXPPICDIR=" + (out / "bilder").string(),
            "EXPORTLOGODIR=" + (out / "logos").string(),
            "EXPORTUMFANG=A",
            "EXPORTART=V",
            "DIFEXPBUCHUN=N",
            "CODIERUNG=UTF-8",
            "LOGSCHREIBEN=J",
            "BEMERKEXPORT=",
            "EXPORTPICS=J",
            "EXPORTPIATTR=J",
            "EXPORTARTGRU=J",
            "ALTWGS0=ALT1",
            "ALTWGS1=NIX",
            "ALTWGS2=ALT2",
            "EXPORTHERSTINFOS=J",
            "EXPORTHERSTBEM=J",
            "EXPORTHERSTBEMFORMAT=H",
            "EXPORTHERSTLOGOS=J",
            "EXPORTHERSTMARKEN=J",
            "EXPORTHERSTMARKENBEMFORMAT=T",
            "EXPORTKATALOGARTIKEL=1-100;1-300;1-200"};
  }
  static Lines Mit(Lines lines, const Lines& aenderungen) {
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
    return lines;
  }
  int Run(const Lines& aenderungen = {}) {
    SetConfig(TWebShop::Class(), "SHOP", Mit(Voll(), aenderungen));
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    return RunBatch(TWebShop::Class(), "shop");
  }
  std::string Dokument() { return ReadFile(out / "webexport.xml"); }
  std::string Erwartet(const std::string& datei) {
    std::string text = ReadFile(kTestData / datei);
    for (size_t at; (at = text.find("@OUT@")) != std::string::npos;) {
      text.replace(at, 5, out.string());
    }
    return text;
  }
  std::string Protokoll(const std::string& art = "Voll") {
    return ReadFile(Folder("LOG") / "webshop" / (art + "-SHOP.log"));
  }
  std::set<std::string> Buchungen() {
    std::set<std::string> b;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      b.insert(rd->Current().object_type + "/" + std::to_string(rd->Current().object_id));
    }
    return b;
  }
  fs::path out = suite.home() / "out";
};

TEST_F(WebShopRundTest, TheWholeDocumentMatchesTheHandWrittenOne) {
  EXPECT_EQ(Run(), 1);  // the refused and the damaged pictures are errors of the run
  EXPECT_TRUE(FileHolds(out / "webexport.xml", Erwartet("rund-full.xml")));
  EXPECT_EQ(Schemafehler(out / "webexport.xml"), "");
  const std::string log = Protokoll();
  for (const char* zeile :
       {"Beginn Warengruppen-Hierarchien.",
        "Warengruppensystem NIX nicht gefunden.",
        "Warengruppe 123 passt in keine Ebene des Systems ALT1 und wird übergangen.",
        "Warengruppe 3010 hat im System ALT1 keine übergeordnete Gruppe und wird übergangen.",
        "Ende Warengruppen-Hierarchien.",
        "Beginn Artikelgruppen.",
        "Ende Artikelgruppen.",
        "Beginne mit dem Export der Katalogköpfe.",
        "Schreibe Katalog Nr. 100",
        "Schreibe Katalog Nr. 300",
        "Katalog Nr. 300 (Mandant 1) nicht gefunden.",
        "Export der Katalogköpfe abgeschlossen.",
        "Markenname Lumo ist doppelt",
        "Beginn Export Katalogartikel",
        "Exportiere Katalog 100",
        "Exportiere Katalog 200",
        "Katalogartikel 5002 wird nicht exportiert",
        "Daten zu Artikel 5001 in temporäre XML-Datei geschrieben.",
        "Ende Export Katalogartikel",
        "FEHLER: Bild \"../x.jpg\" zu Artikel 3001 übergangen",
        "FEHLER: Bild \"a/b.jpg\" zu Artikel 3001 übergangen",
        "Bild 3001-front.jpg zu Artikel 3001 ist doppelt; das erste gilt.",
        "FEHLER: Bild 3001-kaputt.jpg zu Artikel 3001 kann nicht geladen werden",
        "Es wurden 3 Artikel gelesen.",
        "Es wurden 2 Katalogartikel gelesen."}) {
    EXPECT_THAT(log, HasSubstr(zeile));
  }
  // The copies: a JPEG as it is, a PNG under a ".jpg" name as a JPEG flattened on white; the
  // damaged and the refused pictures nowhere; the logos under their ids.
  EXPECT_EQ(ReadFile(out / "bilder" / "3001-front.jpg"), ReadFile(kTestData / "bilder/front.jpg"));
  EXPECT_EQ(ReadFile(out / "bilder" / "3004.jpg"), ReadFile(kTestData / "bilder/front.jpg"));
  EXPECT_EQ(vela::testing::FileNames(out / "bilder"),
            (Lines{"3001-front.jpg", "3001-logo.jpg", "3004.jpg"}));
  EXPECT_FALSE(fs::exists(out / "x.jpg"));
  for (const fs::path& jpeg : {out / "bilder" / "3001-logo.jpg", out / "logos" / "22.jpg"}) {
    SCOPED_TRACE(jpeg.string());
    const std::string bytes = ReadFile(jpeg);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    host::TLeadGraphic g;
    g.LoadFromBuffer(bytes);
    EXPECT_EQ(g.Width(), 20);
    EXPECT_EQ(g.BitsPerPixel(), 24);
    // The transparent left half is white, the opaque right half red.
    const std::string punkt =
        "vips getpoint '" + jpeg.string() + "' 2 5 > '" + (out / "punkt").string() + "'";
    ASSERT_EQ(std::system(punkt.c_str()), 0);
    int r = 0, gr = 0, b = 0;
    ASSERT_EQ(std::sscanf(ReadFile(out / "punkt").c_str(), "%d %d %d", &r, &gr, &b), 3);
    EXPECT_GT(r + gr + b, 3 * 240);
  }
  EXPECT_EQ(vela::testing::FileNames(out / "logos"), (Lines{"21.jpg", "22.jpg"}));
  EXPECT_EQ(ReadFile(out / "logos" / "21.jpg"), ReadFile(kTestData / "bilder/front.jpg"));
}

// The cases the settings decide: parts the document must hold and must not hold; every
// document is valid.
TEST_F(WebShopRundTest, TheSettingsDecide) {
  struct Case {
    const char* name;
    Lines aenderungen;
    std::vector<std::string> enthaelt, nicht;
  };
  const std::vector<Case> cases = {
      {"scope with EAN or picture number: no article systems",
       {"EXPORTUMFANG=E"},
       {"<itemgroups>", "<catalogs>"},
       {"<articlesystems>", "<number>3001</number>"}},
      {"no system chosen: an empty section", {"ALTWGS0=", "ALTWGS1=", "ALTWGS2="}, {}, {}},
      {"single picture",
       {"EXPORTPISI=J"},
       {"      <standard>Standard</standard>\n      <picture>" + out.string() +
            "/bilder/3001-front.jpg</picture>\n    </item>",
        "<picture>" + out.string() + "/bilder/3004.jpg</picture>"},
       {"<pictures", "<picattributes", "3001-logo.jpg"}},
      {"pictures without attributes",
       {"EXPORTPIATTR=N"},
       {"<picattributes>\n            <timestampanlage>2026-01-02 08:09:10</timestampanlage>\n"
        "            <timestampbearbeitung>2026-01-03 11:12:13</timestampbearbeitung>\n"
        "          </picattributes>"},
       {"<picvariant", "<picsize>", "<picwidth>"}},
      {"no catalogue selected", {"EXPORTKATALOGARTIKEL="}, {}, {"<catalogs>", "<itemtype>K"}},
      {"no logo folder: no logos, for brands neither",
       {"EXPORTLOGODIR="},
       {"<brands>\n      <brand>\n        <ID>7</ID>"},
       {"<logos>", "<logo>"}},
      {"brands without producer data: every brand unknown",
       {"EXPORTHERSTINFOS=N"},
       {"<brand>\n        <ID>Unbekannte Marken-ID</ID>\n      </brand>"},
       {"<producerdata>", "<brand>\n        <id>"}},
      {"producers without brands, logos and remarks",
       {"EXPORTHERSTMARKEN=N", "EXPORTHERSTLOGOS=N", "EXPORTHERSTBEM=N"},
       {"<producerlist>\n      <producer>\n        <ID>500</ID>\n        <name>Lederwerk "
        "AG</name>"},
       {"<brands>", "<logos>", "<promotext>", "<brand>"}},
      {"remarks in RTF",
       {"EXPORTHERSTBEMFORMAT=R"},
       {"<line>{\\rtf1\\ansi Erste &amp; Zeile\\par</line>"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    Run(c.aenderungen);
    const std::string d = Dokument();
    ASSERT_FALSE(d.empty());
    for (const std::string& s : c.enthaelt) EXPECT_THAT(d, HasSubstr(s));
    for (const std::string& s : c.nicht) EXPECT_THAT(d, Not(HasSubstr(s)));
    EXPECT_EQ(Schemafehler(out / "webexport.xml"), "");
    // Without a logo folder no logo file is written anywhere.
    if (std::string(c.name).starts_with("no logo folder")) {
      EXPECT_EQ(vela::testing::FileNames(out), (Lines{"bilder", "webexport.xml"}));
    }
  }
}

// The local copies: missing ones are written, older ones than the picture's last change
// rewritten, newer ones left alone (bytes and time); a picture without a time of change is
// written only when its copy is missing.
TEST_F(WebShopRundTest, LocalCopiesAreWrittenWhenMissingOrOlder) {
  const fs::path bilder = out / "bilder";
  fs::create_directories(bilder);
  struct Case {
    const char* datei;
    std::optional<int> jahr;  // the old copy's year; none: no copy
    bool neu;
  };
  const std::vector<Case> cases = {
      {"3001-front.jpg", std::nullopt, true},
      {"3001-front.jpg", 2020, true},
      {"3001-front.jpg", 2027, false},
      {"3004.jpg", std::nullopt, true},
      {"3004.jpg", 2020, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.datei) + " " + (c.jahr ? std::to_string(*c.jahr) : "none"));
    fs::remove_all(bilder);
    fs::create_directories(bilder);
    std::optional<fs::file_time_type> vorher;
    if (c.jahr) {
      WriteFile(bilder / c.datei, "alt");
      SetzeZeit(bilder / c.datei, *c.jahr);
      vorher = fs::last_write_time(bilder / c.datei);
    }
    Run({"EXPORTHERSTINFOS=N", "EXPORTKATALOGARTIKEL="});
    if (c.neu) {
      EXPECT_EQ(ReadFile(bilder / c.datei), ReadFile(kTestData / "bilder/front.jpg"));
    } else {
      EXPECT_EQ(ReadFile(bilder / c.datei), "alt");
      EXPECT_EQ(fs::last_write_time(bilder / c.datei), *vorher);
    }
  }
}

// A copy whose writing fails keeps the old copy, and the failure is logged.
TEST_F(WebShopRundTest, AFailingCopyKeepsTheOldOne) {
  vela::testing::FaultyHost faulty(suite.host());
  host::HostScope scope(faulty);
  const fs::path kopie = out / "bilder" / "3001-front.jpg";
  bool getroffen = false;
  for (int64_t n = 1; n < 20 && !getroffen; ++n) {
    fs::remove_all(out);
    fs::create_directories(out / "bilder");
    WriteFile(kopie, "alt");
    SetzeZeit(kopie, 2020);
    const auto mark = Mark();
    SetConfig(TWebShop::Class(), "SHOP",
              Mit(Voll(), {"EXPORTHERSTINFOS=N", "EXPORTKATALOGARTIKEL=", "LOGSCHREIBEN=N"}));
    faulty.Faults().FailNth(vela::testing::kRename, n);
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    const int status = RunBatch(TWebShop::Class(), "shop");
    if (faulty.Faults().Failures() == 0) break;
    if (faulty.Faults().Failed().at(0).find("3001-front.jpg") == std::string::npos) continue;
    getroffen = true;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(kopie), "alt");
    EXPECT_THAT(vela::testing::FileNames(out / "bilder"),
                ::testing::ElementsAre("3001-front.jpg", "3001-logo.jpg", "3004.jpg"));
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                ::testing::Contains(HasSubstr("Bild 3001-front.jpg zu Artikel 3001 nicht "
                                              "geschrieben")));
    // The document itself is complete.
    EXPECT_THAT(Dokument(), HasSubstr("</itemdata>"));
  }
  faulty.Faults().Heal();
  EXPECT_TRUE(getroffen);
}

// The difference export: catalogue articles are booked as such; what did not change is not sent
// again, and an article without difference gets no picture copies.
TEST_F(WebShopRundTest, CatalogueArticlesPassTheDifferenceCheck) {
  EXPECT_EQ(Run({"DIFEXPBUCHUN=J"}), 1);
  EXPECT_EQ(Buchungen(), (std::set<std::string>{"A/3001", "A/3002", "A/3004", "K/5001", "K/5003"}));
  // The article 3003 is deleted at the shop now: its catalogue article comes.
  fs::remove(out / "bilder" / "3001-front.jpg");
  Run({"EXPORTART=D", "DIFEXPBUCHUN=J"});
  std::string d = Dokument();
  EXPECT_THAT(d, HasSubstr("<modelname>Modell Zwei</modelname>"));
  EXPECT_THAT(d, Not(HasSubstr("<modelname>Modell Eins</modelname>")));
  EXPECT_THAT(d, Not(HasSubstr("<number>3001</number>")));
  EXPECT_TRUE(Buchungen().contains("K/5002"));
  EXPECT_FALSE(fs::exists(out / "bilder" / "3001-front.jpg"));
  EXPECT_EQ(Schemafehler(out / "webexport.xml"), "");
  Run({"EXPORTART=D", "DIFEXPBUCHUN=J"});
  d = Dokument();
  EXPECT_THAT(d, HasSubstr("<products/>"));
  EXPECT_THAT(Protokoll("Diff"),
              HasSubstr("Artikel 5002 hat keine Differenz und wurde nicht exportiert."));
}

// A cancel in the brand part leaves no article document, not even under a temporary name.
TEST_F(WebShopRundTest, ACancelInTheBrandPartLeavesNoDocument) {
  SetConfig(TWebShop::Class(), "SHOP", Voll());
  TWebShop g;
  g.SetOnProgress([](framework::TVODOveerator&, const fs::path& datei, int32_t, int32_t, int32_t,
                     int32_t, const std::string&, bool& abort) {
    if (datei == "Schreibe Herstellerdaten") abort = true;
  });
  RunGenerator(g, "SHOP", true);
  EXPECT_TRUE(g.Abort());
  EXPECT_FALSE(fs::exists(out / "webexport.xml"));
  for (const std::string& name : vela::testing::FileNames(out)) {
    EXPECT_TRUE(name == "bilder" || name == "logos") << name;
  }
}

// The FTP medium names the files without folders and lists exactly the logos and pictures the
// document names for the delivery's upload, and exactly these arrive on a real FTP server;
// nothing is copied into a picture folder.
TEST_F(WebShopRundTest, TheFtpMediumListsWhatTheDocumentNames) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  host::Connection c = ftp.ConnectionFor();
  c.name = "SHOPFTP";
  c.program_key = "WEBSHPEX";
  c.secret_ref = H().Secrets().Put("connections/WEBSHPEX/SHOPFTP", ftp.password());
  H().Connections().Save(c);
  SetConfig(
      TWebShop::Class(), "SHOP",
      Mit(Voll(), {"EXPMEDIUM=FTP", "FTPFILENAME=webexport.xml", "FTPFILECNCT=SHOPFTP",
                   "FTPPICCNCT=SHOPFTP", "FTPLOGOCNCT=SHOPFTP", "EXPPICDIR=", "EXPORTLOGODIR="}));
  TWebShopSonde g;
  platform::FixedClock uhr(Mittag(2026, 3, 15));
  RunGenerator(g, "SHOP", true);
  const fs::path hochgeladen = ftp.home() / "webexport.xml";
  const std::string d = ReadFile(hochgeladen);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(Schemafehler(hochgeladen), "");
  EXPECT_THAT(d, Not(HasSubstr("<path>")));
  std::set<std::string> im_dokument;
  const std::regex name("<name>([^<]*\\.jpg)</name>");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), name); it != std::sregex_iterator();
       ++it) {
    im_dokument.insert((*it)[1]);
  }
  std::set<std::string> gelistet;
  std::map<std::string, int64_t> ids;
  for (const auto& b : g.UploadBilder()) {
    gelistet.insert(b.name);
    ids[b.name] = b.picture_id;
    // A logo is listed by its file (gone with the run's clean-up once it was sent).
    if (b.picture_id == 0) {
      EXPECT_FALSE(b.datei.empty()) << b.name;
    }
  }
  EXPECT_EQ(im_dokument, (std::set<std::string>{"21.jpg", "22.jpg", "3001-front.jpg",
                                                "3001-logo.jpg", "3001-kaputt.jpg", "3004.jpg"}));
  EXPECT_EQ(gelistet, im_dokument);
  std::set<std::string> angekommen;
  for (const std::string& name : vela::testing::FileNames(ftp.home())) {
    if (name.ends_with(".jpg")) angekommen.insert(name);
  }
  EXPECT_EQ(angekommen, im_dokument);
  EXPECT_EQ(ids["3001-front.jpg"], 41);
  EXPECT_EQ(ids["3004.jpg"], 47);
  EXPECT_EQ(ids["21.jpg"], 0);
  EXPECT_FALSE(fs::exists(out / "bilder"));
}

// A picture whose bytes the suite stores (booked by the suite itself) is copied from them.
TEST_F(WebShopRundTest, StoredPicturesAreCopiedFromTheirBytes) {
  Import(R"({"article_pictures": [{"id": 48, "article_id": 3002, "seq": 1, "file_name": "3002.jpg",
            "image_file": "/nicht/vorhanden.jpg"}]})");
  H().Data().StorePictureData(48, ReadFile(kTestData / "bilder/front.jpg"));
  Run({"EXPORTHERSTINFOS=N", "EXPORTKATALOGARTIKEL="});
  EXPECT_THAT(Dokument(), HasSubstr("<id>48</id>\n          <pictype>BILD</pictype>\n          "
                                    "<source></source>\n          <picvariant/>\n          "
                                    "<picattributes>\n            <picwidth>40</picwidth>"));
  EXPECT_EQ(ReadFile(out / "bilder" / "3002.jpg"), ReadFile(kTestData / "bilder/front.jpg"));
}

}  // namespace
}  // namespace vela::generators
