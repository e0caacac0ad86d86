// The document export: whole files against expected files written by hand, the selection of the
// documents (chains, period, origins, customers, stores, loops, cancel), the difference export of
// documents, the pending bookings and flags, the suite's GTINs, and the document server's faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopDM.h"
#include "host/Documents.h"
#include "host/SafeFile.h"
#include "host/testing/FaultyDocuments.h"
#include "host/testing/FaultyHost.h"
#include "host/testing/FtpServer.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::FileNames;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;
const fs::path kSchema = WEBSHOP_SCHEMA;

bool XmllintAkzeptiert(const fs::path& document) {
  const std::string cmd = "xmllint --noout --stream --schema '" + kSchema.string() + "' '" +
                          document.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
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

// The texts of every element of a name.
Lines Texts(const std::string& doc, const std::string& element) {
  Lines out;
  const std::regex re("<" + element + ">([^<]*)</" + element + ">");
  for (std::sregex_iterator it(doc.begin(), doc.end(), re), end; it != end; ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

std::string OhneZeilenMit(const std::string& text, const std::vector<std::string>& marks) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    const std::string line = text.substr(start, end - start + 1);
    bool weg = false;
    for (const std::string& m : marks) weg = weg || line.find(m) != std::string::npos;
    if (!weg) out += line;
    start = end + 1;
  }
  return out;
}

class WebShopBelegeTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    ImportFile(kTestData / "belege.json");
    fs::create_directories(Out());
  }
  fs::path Out() { return suite.home() / "out"; }
  int letzter_status = 0;
  fs::path Target() { return Out() / "webbelegexport.xml"; }
  Lines Settings(const std::string& kind, Lines extra = {}) {
    Lines lines = extra;
    lines.insert(lines.end(),
                 {"EXPORTARTIKELDATA=N", "EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=DISC",
                  "EXPORTBELEGFILENAME=" + Target().string(), "EXPORTBELEGANZTAGE=30",
                  "EXPORTART=" + kind, "CODIERUNG=UTF-8", "LOGSCHREIBEN=J"});
    return lines;
  }
  // A batch run on 2026-03-15; the file (empty when none was written).
  std::string Run(const std::string& kind, Lines extra = {}, int status = 0) {
    fs::remove(Target());
    fs::remove_all(Folder("LOG") / "webshop");
    SetConfig(TWebShop::Class(), "SHOP", Settings(kind, std::move(extra)));
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    letzter_status = RunBatch(TWebShop::Class(), "shop");
    if (status >= 0) {
      EXPECT_EQ(letzter_status, status);
    }
    return fs::exists(Target()) ? ReadFile(Target()) : std::string();
  }
  // The run log of the last run.
  std::string Protokoll() {
    const fs::path ordner = Folder("LOG") / "webshop";
    std::string out;
    for (const char* name : {"Voll-SHOP.log", "Diff-SHOP.log"}) {
      if (fs::exists(ordner / name)) out += ReadFile(ordner / name);
    }
    return out;
  }
  // The document bookings as "id:number".
  Lines Booked() {
    Lines b;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      if (rd->Current().object_type != "B") continue;
      b.push_back(std::to_string(rd->Current().object_id) + ":" + rd->Current().object_number);
    }
    return b;
  }
  std::vector<int64_t> Informed() {
    std::vector<int64_t> out;
    auto edit = H().Documents().EditServer();
    for (int64_t id = 1; id <= 8; ++id) {
      auto h = edit->LoadHead({1, id});
      if (h && h->platform_informed) out.push_back(id);
    }
    return out;
  }
  static std::vector<int32_t> Ids(const TORB_List<TIntTrio>& keys) {
    std::vector<int32_t> out;
    for (int i = 0; i < keys.Count(); ++i) {
      EXPECT_EQ(keys[i].Int1, 1);
      EXPECT_EQ(keys[i].Int3, 0);
      out.push_back(keys[i].Int2);
    }
    return out;
  }
};

TEST_F(WebShopBelegeTest, WholeFilesWithHeadElementsOnAndOff) {
  const std::string voll = ReadFile(kTestData / "belege" / "voll.xml");
  const Lines kunde = {"EXPORTBELEGKUNDID=J", "EXPORTBELEGEXTKUNDID=J",
                       "EXTKUNDIDEXPORT=Shop;1-1#Marktplatz;2-1"};
  struct Case {
    std::string name;
    Lines settings;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"customer ids on", kunde, voll},
      {"customer ids off", {}, OhneZeilenMit(voll, {"doccustomerid>", "docexternalcostumerid"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run("V", c.settings), c.expected);
    EXPECT_TRUE(XmllintAkzeptiert(Target()));
    EXPECT_THAT(Protokoll(), HasSubstr("Es wurden 3 Belege gelesen."));
    // The control character of document 1's comment.
    EXPECT_THAT(Protokoll(), HasSubstr("Beleg WB-1: 1 Zeichen, die XML nicht darstellen kann"));
    EXPECT_THAT(Protokoll(),
                HasSubstr("Belege-XML-Datei unter " + Target().string() + " gespeichert."));
  }
  // A full export books no document.
  EXPECT_THAT(Booked(), IsEmpty());
}

TEST_F(WebShopBelegeTest, SelectionOfTheDocuments) {
  Import(R"({"documents": [
    {"id": 20, "client_no": 1, "kind": 5, "number": "KA-20", "date": "2026-03-08", "origin": 4,
     "amount_gross": 0, "predecessor_id": 21},
    {"id": 21, "client_no": 1, "kind": 33, "number": "WB-21", "date": "2026-03-09", "origin": 4,
     "amount_gross": 0, "predecessor_id": 20}]})");
  const std::set<int> gelistet{5, 13, 14, 26, 33};
  struct Case {
    std::string name;
    std::set<int> origins;
    std::string from;
    std::set<int> listed, exported;
    std::vector<int64_t> customers;
    std::vector<int> stores;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases = {
      // The chain 1 (33) -> 2 (5) -> 3 (13) -> 4 (14) gives its oldest order once; 6 (13) leads
      // to its base 5, dated before the period; 8 (26) has no base; 20 <-> 21 loop.
      {"every listed kind", {1, 2, 3}, "2026-02-13", gelistet, {5, 33}, {}, {}, {1, 5, 7}},
      {"deliveries and invoices only", {}, "2026-02-13", {13, 14}, {5, 33}, {}, {}, {1, 5}},
      {"invoices only", {}, "2026-02-13", {14}, {5, 33}, {}, {}, {1}},
      {"the web order before the period",
       {1, 2, 3},
       "2026-03-02",
       gelistet,
       {5, 33},
       {},
       {},
       {2, 5, 7}},
      {"no lower bound", {1, 2, 3}, "", gelistet, {5, 33}, {}, {}, {5, 1, 7}},
      {"one origin", {2}, "2026-02-13", gelistet, {5, 33}, {}, {}, {5}},
      {"two origins", {1, 3}, "2026-02-13", gelistet, {5, 33}, {}, {}, {1, 7}},
      {"one customer", {1, 2, 3}, "2026-02-13", gelistet, {5, 33}, {80002}, {}, {7}},
      {"two customers", {1, 2, 3}, "2026-02-13", gelistet, {5, 33}, {80001, 80002}, {}, {1, 5, 7}},
      {"one store", {1, 2, 3}, "2026-02-13", gelistet, {5, 33}, {}, {2}, {7}},
      {"two stores", {1, 2, 3}, "2026-02-13", gelistet, {5, 33}, {}, {1, 2}, {1, 7}},
      {"orders only, no chains", {1, 2, 3}, "2026-02-13", gelistet, {5}, {}, {}, {2, 5}},
      {"nothing exported", {}, "2026-02-13", gelistet, {}, {}, {}, {}},
      {"a looping chain ends", {4}, "2026-02-13", gelistet, {5, 33}, {}, {}, {21, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdmWebshop dm;
    int gefragt = 0;
    const auto keys =
        dm.Bestellungen_Laden(false, c.origins, c.from, "2026-03-15", c.listed, c.exported,
                              c.customers, c.stores, [&] { return ++gefragt > 0; });
    EXPECT_THAT(Ids(keys), ElementsAreArray(c.expected));
  }

  // Document 16385 takes the place of document 1 among the chain links met lately (ids 16384
  // apart); it still resolves to its predecessor 1, and the walks after it find document 1.
  Import(R"({"documents": [{"id": 16385, "client_no": 1, "kind": 5, "number": "KA-16385",
    "date": "2026-03-01", "origin": 1, "amount_gross": 0, "predecessor_id": 1}]})");
  {
    TdmWebshop dm;
    EXPECT_THAT(Ids(dm.Bestellungen_Laden(false, {1, 2, 3}, "2026-02-13", "2026-03-15", gelistet,
                                          {5, 33}, {}, {}, {})),
                ElementsAre(1, 5, 7));
  }

  // A cancel in the progress callback gives the empty list; it is asked once per row.
  TdmWebshop dm;
  int gefragt = 0;
  EXPECT_THAT(Ids(dm.Bestellungen_Laden(false, {}, "2026-02-13", "2026-03-15", gelistet, {5, 33},
                                        {}, {}, [&] { return ++gefragt < 3; })),
              IsEmpty());
  EXPECT_EQ(gefragt, 3);

  // No document server: nothing.
  vela::testing::FaultyDocumentsHost faulty(H());
  faulty.Docs().available = false;
  TdmWebshop ohne(&faulty.Docs());
  EXPECT_FALSE(ohne.BelegServer_Verfuegbar());
  EXPECT_THAT(
      Ids(ohne.Bestellungen_Laden(false, {}, "", "2026-03-15", gelistet, {5, 33}, {}, {}, {})),
      IsEmpty());
  EXPECT_TRUE(TdmWebshop::NurEinBelegProKette({5, 33}));
  EXPECT_FALSE(TdmWebshop::NurEinBelegProKette({5, 40}));
}

TEST_F(WebShopBelegeTest, DifferenceExportSendsChangedDocumentsOnly) {
  const std::string erst = Run("D");
  EXPECT_THAT(Texts(erst, "kwaordernumber"), ElementsAre("A-1"));
  EXPECT_EQ(Texts(erst, "docdate"), Lines({"01.03.2026", "10.01.2026", "06.03.2026"}));
  EXPECT_THAT(Booked(), ElementsAre("1:WB-1", "5:KA-5", "7:WB-7"));

  // Nothing changed: an empty root.
  EXPECT_EQ(Run("D"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docdata/>\n");
  EXPECT_THAT(Protokoll(), HasSubstr("Beleg WB-1 hat keine Differenz"));

  // A changed tracking number sends document 1 again, a new position document 7.
  Import(R"({"document_tracking": [{"document_id": 1, "seq": 1, "tracking_id": "TRK1-NEU",
    "shipper_code": 5, "shipper_service": "Express"}]})");
  Import(R"({"document_positions": [{"id": 701, "document_id": 7, "seq": 1, "pos_type": "L",
    "service": "Geschenkpapier", "price": 2}]})");
  const std::string dritt = Run("D");
  EXPECT_EQ(Texts(dritt, "docdate"), Lines({"01.03.2026", "06.03.2026"}));
  EXPECT_THAT(Texts(dritt, "trackingid"), ElementsAre("TRK1-NEU", "RET1", "TRK3", "TRK4"));
  EXPECT_EQ(Run("D"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docdata/>\n");

  // The article document of a difference export lists no document as deleted.
  Lines artikel = {"EXPORTARTIKELDATA=J", "EXPFILENAME=" + (Out() / "webexport.xml").string(),
                   "EXPORTUMFANG=A"};
  Run("D", artikel);
  const std::string artikeldatei = ReadFile(Out() / "webexport.xml");
  EXPECT_THAT(Texts(artikeldatei, "deleteditem"), IsEmpty());
  EXPECT_THAT(Booked(), ElementsAre("1:WB-1", "5:KA-5", "7:WB-7"));
}

TEST_F(WebShopBelegeTest, PlatformInformedFlagsOnceTheFileIsInPlace) {
  Run("V", {"EXPORTBELEGPLATINFKZ=N"});
  EXPECT_THAT(Informed(), IsEmpty());
  Run("V", {"EXPORTBELEGPLATINFKZ=J"});
  // The written documents and the documents linked to them.
  EXPECT_THAT(Informed(), ElementsAre(1, 2, 3, 5, 7));
  EXPECT_THAT(Protokoll(), HasSubstr("Belegbuchungen übernommen: 0 Buchungen, 5 Kennzeichen"));
}

TEST_F(WebShopBelegeTest, GtinsAreCreatedOnceWithAPrefix) {
  const std::string ohne = Run("V");
  EXPECT_THAT(Texts(ohne, "ean"), IsEmpty());
  EXPECT_THAT(Protokoll(), HasSubstr("Ohne Systemparameter GTINPRAEFIX"));

  // A code a bar code uses already is skipped.
  Import(R"({"barcodes": [{"article_id": 1002, "size_position": 2, "seq": 1, "kind": "EAN",
    "code": "4012345000023"}]})");
  H().Params().Set("GTINPRAEFIX", "text", "4012345");
  const Lines erwartet = {"4012345000016", "4012345000030", "4012345000047"};
  EXPECT_EQ(Texts(Run("V"), "ean"), erwartet);
  EXPECT_TRUE(XmllintAkzeptiert(Target()));
  EXPECT_EQ(H().Documents().Gtin(1001, 1), "4012345000016");
  EXPECT_EQ(H().Documents().Gtin(1001, 3), "4012345000030");
  EXPECT_EQ(H().Documents().Gtin(1004, 1), "4012345000047");
  // The next run reuses them.
  EXPECT_EQ(Texts(Run("V"), "ean"), erwartet);
  EXPECT_EQ(H().Documents().Gtin(1001, 2), "");

  EXPECT_THROW(H().Documents().CreateGtin(1001, 2, "12345"), host::InvalidInput);
  EXPECT_THROW(H().Documents().CreateGtin(1001, 2, "40123x5"), host::InvalidInput);
  EXPECT_EQ(host::Gs1CheckDigit("400638133393"), '1');
}

TEST_F(WebShopBelegeTest, DocumentServerFaults) {
  vela::testing::FaultyDocumentsHost faulty(H());
  host::HostScope scope(faulty);
  // No document server: an empty root.
  faulty.Docs().available = false;
  EXPECT_EQ(Run("V"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docdata/>\n");

  // A document that cannot be loaded is counted and logged, not written.
  faulty.Docs().available = true;
  faulty.Docs().unloadable = {5};
  const auto mark = Mark();
  const std::string datei = Run("D", {}, 1);
  EXPECT_EQ(Texts(datei, "docdate"), Lines({"01.03.2026", "06.03.2026"}));
  EXPECT_THAT(Protokoll(), HasSubstr("Es wurden 3 Belege gelesen."));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(HasSubstr("TWebShop.BelegDaten_Laden_Und_Exportieren")));
  EXPECT_THAT(Booked(), ElementsAre("1:WB-1", "7:WB-7"));
  EXPECT_TRUE(XmllintAkzeptiert(Target()));
}

TEST_F(WebShopBelegeTest, CancelAfterTwoDocuments) {
  SetConfig(TWebShop::Class(), "", Settings("D", {"EXPORTBELEGPLATINFKZ=J"}));
  platform::FixedClock uhr(Mittag(2026, 3, 15));
  TWebShop g;
  g.SetOnProgress([](framework::TVODOveerator& sender, const fs::path&, int32_t, int32_t, int32_t,
                     int32_t, const std::string&, bool& abort) {
    if (static_cast<TWebShop&>(sender).AnzBelege() >= 2) abort = true;
  });
  g.Init("");
  g.SetBatchMode(true);
  g.Verarbeiten_Start();
  g.Verarbeiten();
  ASSERT_TRUE(g.Abort());
  // The file is closed and saved with the documents written before the cancel ...
  const std::string datei = ReadFile(Target());
  EXPECT_EQ(Texts(datei, "docdate"), Lines({"01.03.2026", "10.01.2026"}));
  EXPECT_TRUE(XmllintAkzeptiert(Target()));
  // ... but a cancelled directory run removes it again, so nothing is booked or flagged.
  g.Verarbeiten_Ende();
  g.Done("");
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_THAT(Booked(), IsEmpty());
  EXPECT_THAT(Informed(), IsEmpty());
}

TEST_F(WebShopBelegeTest, AFailingFileOperationBooksAndFlagsNothing) {
  vela::testing::FaultyHost faulty(H());
  host::HostScope scope(faulty);
  const Lines flags = {"EXPORTBELEGPLATINFKZ=J"};
  const std::string complete = Run("D", flags);
  ASSERT_THAT(Booked(), ElementsAre("1:WB-1", "5:KA-5", "7:WB-7"));
  int64_t n = 1;
  for (; n < 200; ++n) {
    // Back to nothing booked and nothing flagged.
    {
      auto w = H().Admin().BeginWrite();
      w->Clear("shop_export");
      w->Commit();
    }
    ImportFile(kTestData / "belege.json");
    ASSERT_THAT(Booked(), IsEmpty());
    faulty.Faults().FailNth(vela::testing::kAllFileOps, n);
    const std::string datei = Run("D", flags, -1);
    if (faulty.Faults().Failures() == 0) break;
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + faulty.Faults().Failed().at(0));
    EXPECT_EQ(letzter_status, 1);
    if (datei != complete) {
      EXPECT_THAT(Booked(), IsEmpty());
      EXPECT_THAT(Informed(), IsEmpty());
    }
    for (const std::string& name : FileNames(Out())) {
      if (host::SafeFile::IsTemporaryName(name)) continue;
      EXPECT_EQ(ReadFile(Out() / name), complete) << name << " is partial";
    }
    faulty.Faults().Heal();
  }
  EXPECT_GT(n, 3);
  EXPECT_LT(n, 200);
}

// What the FTP upload calls back once it knows how the upload went.
class TWebShopUpload : public TWebShop {
 public:
  using TWebShop::Belegbuchungen_Uebernehmen;
  using TWebShop::Belegbuchungen_Verwerfen;
  using TWebShop::ErzeugeDaten_Belege;
};

TEST_F(WebShopBelegeTest, TheFtpMediumBooksOnlyAfterTheUpload) {
  // A failed upload first: its documents are sent again by the next run.
  for (const bool hochgeladen : {false, true}) {
    SCOPED_TRACE(hochgeladen ? "uploaded" : "upload failed");
    SetConfig(TWebShop::Class(), "",
              Settings("D", {"EXPORTBELEGEXPMEDIUM=FTP", "EXPORTBELEGFTPFILECNCT=SHOP",
                             "EXPORTBELEGPLATINFKZ=J"}));
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    TWebShopUpload g;
    g.Init("");
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.ErzeugeDaten_Belege();
    // The file waits for its upload in the temporary folder, readable by its owner only.
    const fs::path datei = g.ExportBelegTmpFilename();
    ASSERT_TRUE(fs::exists(datei));
    EXPECT_EQ(fs::status(datei).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(Texts(ReadFile(datei), "docdate"), Lines({"01.03.2026", "10.01.2026", "06.03.2026"}));
    EXPECT_THAT(Booked(), IsEmpty());
    EXPECT_THAT(Informed(), IsEmpty());
    if (hochgeladen) {
      g.Belegbuchungen_Uebernehmen();
    } else {
      g.Belegbuchungen_Verwerfen();
    }
    // A second call has nothing left to apply.
    g.Belegbuchungen_Uebernehmen();
    g.Verarbeiten_Ende();
    g.Done("");
    if (hochgeladen) {
      EXPECT_THAT(Booked(), ElementsAre("1:WB-1", "5:KA-5", "7:WB-7"));
      EXPECT_THAT(Informed(), ElementsAre(1, 2, 3, 5, 7));
    } else {
      EXPECT_THAT(Booked(), IsEmpty());
      EXPECT_THAT(Informed(), IsEmpty());
    }
  }
}

// A run that may act at every report of progress (the upload reports its progress through it).
class TWebShopBeobachtet : public TWebShop {
 public:
  std::function<void(TWebShopBeobachtet&)> beim_fortschritt;
  void DoProgress() override {
    TWebShop::DoProgress();
    if (beim_fortschritt) beim_fortschritt(*this);
  }
};

// The document file over FTP to a real server: once it arrived, the written documents are booked
// and flagged with their linked documents. A refused login, a connection lost during the upload,
// a write or a rename that fails: nothing is booked or flagged, no partial file is left on the
// server or in the working folder, and the next run sends every document again.
TEST_F(WebShopBelegeTest, TheFtpUploadBooksAndFlagsOnlyWhatArrived) {
  vela::testing::FaultyHost faulty(H());
  host::HostScope scope(faulty);
  auto verbindung = [&](const vela::testing::FtpServer& ftp, const std::string& name,
                        const std::string& geheimnis) {
    host::Connection c = ftp.ConnectionFor();
    c.name = name;
    c.program_key = "WEBSHPEX";
    c.secret_ref = H().Secrets().Put("connections/WEBSHPEX/" + name, geheimnis);
    H().Connections().Save(c);
  };
  // One run by FTP; stoppen stops the server at the upload's first report of progress.
  auto lauf = [&](const std::string& cnct, vela::testing::FtpServer& ftp, bool stoppen) {
    SetConfig(TWebShop::Class(), "SHOP",
              Settings("D", {"EXPORTBELEGEXPMEDIUM=FTP", "EXPORTBELEGFTPFILECNCT=" + cnct,
                             "EXPORTBELEGFTPFILENAME=belege.xml", "EXPORTBELEGPLATINFKZ=J"}));
    platform::FixedClock uhr(Mittag(2026, 3, 15));
    TWebShopBeobachtet g;
    int berichte = 0;
    if (stoppen) {
      g.beim_fortschritt = [&](TWebShopBeobachtet& l) {
        // The report after the one that names the step is the transfer's first.
        if (l.CurrentFile() == "FTP-Upload Artikeldaten" && ++berichte == 2) {
          ftp.process().Stop();
        }
      };
    }
    g.Init("SHOP");
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("SHOP");
  };
  // What a run left in the working folder.
  auto reste = [&] {
    Lines out;
    for (auto it = fs::recursive_directory_iterator(Folder("statemp"));
         it != fs::recursive_directory_iterator(); ++it) {
      if (fs::is_regular_file(it->path())) out.push_back(it->path().string());
    }
    return out;
  };
  const Lines alle = {"1:WB-1", "5:KA-5", "7:WB-7"};
  const std::vector<int64_t> markiert = {1, 2, 3, 5, 7};
  const Lines daten = {"01.03.2026", "10.01.2026", "06.03.2026"};
  struct Case {
    const char* name;
    std::string cnct;
    unsigned ops;           // the file operations of which the n-th fails
    int64_t n;              // 0: none
    std::string getroffen;  // the failed operation's text holds this
    bool stoppen;
    std::string fehler;  // in the error log
  };
  const std::vector<Case> cases = {
      {"uploaded", "SHOPFTP", 0, 0, "", false, ""},
      {"refused login", "FALSCH", 0, 0, "", false, "Upload-Fehler: "},
      {"connection lost during the upload", "SHOPFTP", 0, 0, "", true, "Upload-Fehler: "},
      {"writing the file fails", "SHOPFTP", vela::testing::kWrite, 1, "webbelegexp", false,
       "TWebShop.ErzeugeDaten_Belege"},
      {"saving the file fails", "SHOPFTP", vela::testing::kRename, 1, ".tmp -> ", false,
       "TWebShop.ErzeugeDaten_Belege"},
      {"renaming it for the server fails", "SHOPFTP", vela::testing::kRename, 2, "/belege.xml",
       false, "Fehler beim Umbenennen: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing booked and nothing flagged before each case.
    {
      auto w = H().Admin().BeginWrite();
      w->Clear("shop_export");
      w->Commit();
    }
    ImportFile(kTestData / "belege.json");
    ASSERT_THAT(Informed(), IsEmpty());
    auto ftp = std::make_unique<vela::testing::FtpServer>(vela::testing::FtpServer::kPlain);
    verbindung(*ftp, "SHOPFTP", ftp->password());
    verbindung(*ftp, "FALSCH", "Falsch-Geheim#31");
    const auto mark = Mark();
    faulty.Faults().FailNth(c.ops, c.n);
    lauf(c.cnct, *ftp, c.stoppen);
    faulty.Faults().Heal();
    if (c.n > 0) {
      ASSERT_EQ(faulty.Faults().Failures(), 1);
      EXPECT_THAT(faulty.Faults().Failed().at(0), HasSubstr(c.getroffen));
    }
    EXPECT_THAT(reste(), IsEmpty());
    if (c.fehler.empty()) {
      EXPECT_THAT(FileNames(ftp->home()), ElementsAre("belege.xml"));
      EXPECT_EQ(Texts(ReadFile(ftp->home() / "belege.xml"), "docdate"), daten);
      EXPECT_THAT(Booked(), ElementsAreArray(alle));
      EXPECT_THAT(Informed(), ElementsAreArray(markiert));
      EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
      continue;
    }
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), Contains(HasSubstr(c.fehler)));
    EXPECT_THAT(Booked(), IsEmpty());
    EXPECT_THAT(Informed(), IsEmpty());
    if (c.stoppen) {
      // A server gone in the middle cannot be told to drop the part it received; that part
      // carries the client's temporary name, never the file's.
      ASSERT_FALSE(ftp->process().Running());
      for (const std::string& name : FileNames(ftp->home())) {
        EXPECT_TRUE(name.starts_with(".belege.xml.") && name.ends_with(".part")) << name;
      }
      ftp = std::make_unique<vela::testing::FtpServer>(vela::testing::FtpServer::kPlain);
      verbindung(*ftp, "SHOPFTP", ftp->password());
    } else {
      EXPECT_THAT(FileNames(ftp->home()), IsEmpty());
    }
    // The next run sends every document again.
    lauf("SHOPFTP", *ftp, false);
    EXPECT_EQ(Texts(ReadFile(ftp->home() / "belege.xml"), "docdate"), daten);
    EXPECT_THAT(Booked(), ElementsAreArray(alle));
    EXPECT_THAT(Informed(), ElementsAreArray(markiert));
    EXPECT_THAT(reste(), IsEmpty());
  }
}

}  // namespace
}  // namespace vela::generators
