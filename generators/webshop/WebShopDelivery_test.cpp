// The delivery of the web-shop export: the schema check of the written document, the archive and
// its names, the FTP/FTPS/SFTP upload with pictures and logos in their order, the failures of
// rename and upload, and the bookings that wait until the document reached its target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>
#include "generators/webshop/WebShop.h"
#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "host/testing/SmtpServer.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vela::testing::FileNames;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;
const fs::path kSchema = WEBSHOP_SCHEMA;

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The modification time of a file in nanoseconds (the order in which the server received them).
int64_t MTime(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// The entries of an archive as (name, content).
std::vector<std::pair<std::string, std::string>> Unpack(const fs::path& archive) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) return {};
  std::vector<std::pair<std::string, std::string>> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out.emplace_back(st.name, data);
  }
  zip_close(z);
  return out;
}

// A run that lets the test list pictures and put logos into the logo folder before the article
// pass, as the picture and logo writers do.
class Lauf : public TWebShop {
 public:
  using TWebShop::ArbeitsOrdner;
  using TWebShop::Bild_Vormerken;
  using TWebShop::TUploadBild;
  // Called at each report of progress (the transfers report theirs through it).
  std::function<void(Lauf&)> beim_fortschritt;
  void DoProgress() override {
    TWebShop::DoProgress();
    if (beim_fortschritt) beim_fortschritt(*this);
  }
};

class WebShopDeliveryTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }
  fs::path Out() { return suite.home() / "out"; }
  void SaveConnection(host::Connection c, const std::string& name, const std::string& secret) {
    c.name = name;
    c.program_key = "WEBSHPEX";
    if (!secret.empty()) c.secret_ref = H().Secrets().Put("connections/WEBSHPEX/" + name, secret);
    H().Connections().Save(c);
  }
  // One in-process run of a configuration (each case of a test its own, so that its bookings
  // start empty); once the run's files are named and before the article pass, vorher may list
  // pictures and write files.
  void Run(const std::string& konfig, const Lines& lines,
           const std::function<void(Lauf&)>& vorher = {}) {
    fs::create_directories(Out());
    SetConfig(TWebShop::Class(), konfig, lines);
    Lauf g;
    g.Init(konfig);
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    if (vorher) vorher(g);
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done(konfig);
  }
  // The articles booked for a configuration.
  size_t Booked(const std::string& konfig) {
    size_t n = 0;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) n += rd->Current().config_name == konfig;
    return n;
  }
  // A configuration name of its own for each case.
  std::string Neu() { return "S" + std::to_string(++nr_); }
  int nr_ = 0;
  Lines RunLog(const std::string& konfig) {
    Lines out;
    std::istringstream in(ReadFile(Folder("LOG") / "webshop" / ("Diff-" + konfig + ".log")));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static bool Holds(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The lines of a difference export by FTP, with pictures and logos over the same connection.
  Lines FtpConfig(Lines extra = {}) {
    Lines l = std::move(extra);
    l.insert(l.end(),
             {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "LOGSCHREIBEN=J", "EXPMEDIUM=FTP",
              "FTPFILENAME=webexport.xml", "FTPFILECNCT=SHOPFTP", "EXPORTPICS=J",
              "FTPPICCNCT=SHOPFTP", "EXPORTHERSTLOGOS=J", "FTPLOGOCNCT=SHOPFTP"});
    return l;
  }
  // Lists a picture file and puts a logo into the run's logo folder.
  std::function<void(Lauf&)> BilderUndLogos() {
    return [this](Lauf& g) {
      const fs::path bild = Out() / "bild-1.jpg";
      WriteFile(bild, "JPEG-Bild-1");
      g.Bild_Vormerken({0, bild, "P-1.jpg"});
      g.Bild_Vormerken({0, bild, "P-1.jpg"});  // listed twice, sent once
      g.Bild_Vormerken({77, {}, "P-77.jpg"});  // a suite picture with stored bytes only
      WriteFile(g.TmpLogoDir() / "L-1.jpg", "JPEG-Logo-1");
      WriteFile(g.TmpLogoDir() / "notiz.txt", "kein Logo");
    };
  }
};

// Over plain FTP, FTPS and SFTP: the document arrives under its FTP name, the listed picture
// once, the logo of the logo folder; with "PICSLOGOSFIRST" before the document, else after it.
// The bookings are committed and nothing of the run stays in "statemp".
TEST_F(WebShopDeliveryTest, UploadsDocumentPicturesAndLogosInOrderAndBooks) {
  struct Case {
    const char* name;
    int server;  // 0 FTP, 1 FTPS, 2 SFTP
    bool zuerst;
  };
  Import(R"({"article_pictures": [{"id": 77, "article_id": 1001, "seq": 1,
                                     "file_name": "P-77.jpg", "image_file": "fehlt/P-77.jpg"}]})");
  H().Data().StorePictureData(77, "JPEG-gespeichert");
  for (const Case& c :
       {Case{"FTP, pictures first", 0, true}, Case{"FTPS, pictures after", 1, false},
        Case{"SFTP, pictures first", 2, true}}) {
    SCOPED_TRACE(c.name);
    const std::string k = Neu();
    std::unique_ptr<vela::testing::FtpServer> ftp;
    std::unique_ptr<vela::testing::SftpServer> sftp;
    fs::path home;
    if (c.server < 2) {
      ftp = std::make_unique<vela::testing::FtpServer>(
          c.server == 0 ? vela::testing::FtpServer::kPlain : vela::testing::FtpServer::kTls);
      SaveConnection(ftp->ConnectionFor(), "SHOPFTP", ftp->password());
      home = ftp->home();
    } else {
      sftp = std::make_unique<vela::testing::SftpServer>();
      SaveConnection(sftp->ConnectionFor(), "SHOPFTP", sftp->password());
      home = sftp->home();
    }
    const auto mark = Mark();
    Run(k, FtpConfig({std::string("PICSLOGOSFIRST=") + (c.zuerst ? "J" : "N")}), BilderUndLogos());
    EXPECT_THAT(FileNames(home), ElementsAre("L-1.jpg", "P-1.jpg", "P-77.jpg", "webexport.xml"));
    EXPECT_EQ(ReadFile(home / "P-77.jpg"), "JPEG-gespeichert");
    EXPECT_EQ(ReadFile(home / "P-1.jpg"), "JPEG-Bild-1");
    EXPECT_EQ(ReadFile(home / "L-1.jpg"), "JPEG-Logo-1");
    EXPECT_THAT(ReadFile(home / "webexport.xml"), HasSubstr("<number>1001</number>"));
    const int64_t dokument = MTime(home / "webexport.xml");
    for (const char* bild : {"P-1.jpg", "P-77.jpg", "L-1.jpg"}) {
      if (c.zuerst) {
        EXPECT_LT(MTime(home / bild), dokument) << bild;
      } else {
        EXPECT_GT(MTime(home / bild), dokument) << bild;
      }
    }
    EXPECT_EQ(Booked(k), 4u);
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
    const Lines log = RunLog(k);
    for (const char* line : {"Beginn FTP-Upload Artikel-XML-Daten",
                             "Ende FTP-Upload Artikel-XML-Daten", "Beginn Upload Bilder",
                             "Ende Upload Bilder", "Beginn Upload Logos", "Ende Upload Logos"}) {
      EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
        return l.ends_with(line);
      })) << line;
    }
    EXPECT_FALSE(Holds(log, "Buchungen dieses Laufs verworfen."));
    // Nothing of the run stays in the working folder (the text file was the test's: no logo, it
    // is neither sent nor removed).
    for (const fs::path& p : fs::recursive_directory_iterator(Folder("statemp"))) {
      if (p.filename() == "notiz.txt") fs::remove(p);
    }
    for (const fs::path& d : {Folder("statemp")}) {
      for (auto it = fs::recursive_directory_iterator(d); it != fs::recursive_directory_iterator();
           ++it) {
        EXPECT_FALSE(fs::is_regular_file(it->path())) << it->path();
      }
    }
  }
}

// The names on the server: the FTP name (with the run's stamp when asked), the working name kept
// when it equals the FTP name, the archive instead of the document (no rename), and a session
// suffix "xml" that makes the working name end in ".xml".
TEST_F(WebShopDeliveryTest, NamesOnTheServer) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  SaveConnection(ftp.ConnectionFor(), "SHOPFTP", ftp.password());
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mday = 31;
  tm.tm_hour = 14;
  tm.tm_min = 25;
  tm.tm_sec = 1;
  tm.tm_isdst = -1;
  platform::FixedClock clock(platform::Clock::from_time_t(std::mktime(&tm)));
  struct Case {
    const char* name;
    Lines lines;
    std::string suffix;
    Lines server;
    std::string entry;  // the archive's entry, when one is sent
  };
  const std::vector<Case> cases = {
      {"FTP name", {"FTPFILENAME=artikel.xml"}, "T1", {"artikel.xml"}, ""},
      {"with stamp",
       {"FTPFILENAME=artikel.xml", "ZEITSTEMPELINDATEI=J"},
       "T1",
       {"artikel_20240131_142501.xml"},
       ""},
      {"FTP name equal to the working name",
       {"FTPFILENAME=webexport.T1"},
       "T1",
       {"webexport.T1"},
       ""},
      {"archive", {"ZIPARCHIVERSTELLEN=J"}, "T1", {"webexport.zip"}, "webexport.xml"},
      {"archive with stamp",
       {"ZIPARCHIVERSTELLEN=J", "ZEITSTEMPELINDATEI=J"},
       "T1",
       {"webexport.zip"},
       "webexport_20240131_142501.xml"},
      {"suffix xml", {}, "xml", {"webexport.xml"}, ""},
      {"suffix xml with archive",
       {"ZIPARCHIVERSTELLEN=J"},
       "xml",
       {"webexport.zip"},
       "webexport.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string k = Neu();
    for (const fs::path& p : fs::directory_iterator(ftp.home())) fs::remove(p);
    // After the import, which reads the suite's context anew.
    host::ProgramContextData kontext = H().Context().Data();
    kontext.session_suffix = c.suffix;
    H().Context().SetData(kontext);
    Lines lines = c.lines;
    lines.insert(lines.end(), {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "EXPMEDIUM=FTP",
                               "FTPFILECNCT=SHOPFTP"});
    Run(k, lines);
    EXPECT_EQ(FileNames(ftp.home()), c.server);
    if (!c.entry.empty()) {
      const auto entries = Unpack(ftp.home() / c.server.front());
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].first, c.entry);
      EXPECT_THAT(entries[0].second, HasSubstr("<number>1001</number>"));
    }
    EXPECT_EQ(Booked(k), 4u);
  }
}

// A refused login and a rename that cannot happen: the error is logged, the old file on the
// server stays, nothing is booked (the next difference export sends the articles again). A
// failed rename cancels the run: no picture is sent after it.
TEST_F(WebShopDeliveryTest, FailuresKeepTheServerFileAndBookNothing) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  SaveConnection(ftp.ConnectionFor(), "SHOPFTP", ftp.password());
  host::Connection falsch = ftp.ConnectionFor();
  SaveConnection(falsch, "FALSCH", "Falsch-Geheim#31");
  struct Case {
    const char* name;
    Lines lines;
    bool rename_blocked;
    std::string error;
    bool bilder;  // pictures still sent (after a failed upload; not after a cancelling rename)
  };
  const std::vector<Case> cases = {
      {"refused login", {"FTPFILECNCT=FALSCH"}, false, "Upload-Fehler: ", true},
      {"rename blocked", {}, true, "Fehler beim Umbenennen: ", false},
      {"unusable FTP name", {"FTPFILENAME=../webexport.xml"}, false, "webexport.xml", false},
  };
  std::string k;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    k = Neu();
    for (const fs::path& p : fs::directory_iterator(ftp.home())) fs::remove(p);
    WriteFile(ftp.home() / "webexport.xml", "alt");
    const auto mark = Mark();
    fs::path blockade;
    Lines lines = c.lines;
    lines.insert(lines.end(),
                 {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "LOGSCHREIBEN=J",
                  "EXPMEDIUM=FTP", "FTPFILECNCT=SHOPFTP", "EXPORTPICS=J", "FTPPICCNCT=SHOPFTP"});
    Run(k, lines, [&](Lauf& g) {
      WriteFile(Out() / "bild-1.jpg", "JPEG-Bild-1");
      g.Bild_Vormerken({0, Out() / "bild-1.jpg", "P-1.jpg"});
      // A folder under the FTP name: the working file cannot be renamed onto it.
      if (c.rename_blocked) fs::create_directories(g.ArbeitsOrdner() / "webexport.xml");
      blockade = g.ArbeitsOrdner() / "webexport.xml";
    });
    fs::remove_all(blockade);
    EXPECT_EQ(ReadFile(ftp.home() / "webexport.xml"), "alt");
    EXPECT_EQ(fs::exists(ftp.home() / "P-1.jpg"), c.bilder);
    EXPECT_EQ(Booked(k), 0u);
    const Lines errors = ErrorLines(host::LogLevel::Error, mark);
    EXPECT_THAT(errors, Contains(HasSubstr(c.error)));
    EXPECT_THAT(errors, Not(Contains(HasSubstr("Falsch-Geheim"))));
    EXPECT_TRUE(Holds(RunLog(k), "Buchungen dieses Laufs verworfen."));
  }
  // The next difference export sends every article again; what an earlier run of this process
  // left in its working folder (a renamed, stamped file) is cleared first.
  const fs::path work = Folder("statemp") / ("webshop.T1." + std::to_string(::getpid()));
  fs::create_directories(work);
  WriteFile(work / "webexport_20200101_000000.xml", "alt");
  Run(k,
      {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "EXPMEDIUM=FTP", "FTPFILECNCT=SHOPFTP"});
  EXPECT_THAT(ReadFile(ftp.home() / "webexport.xml"), HasSubstr("<number>1005</number>"));
  EXPECT_EQ(Booked(k), 4u);
  EXPECT_FALSE(fs::exists(work / "webexport_20200101_000000.xml"));
}

// The server goes away while the document is being sent: "Upload-Fehler", the old file on the
// server stays as it was, nothing is booked.
TEST_F(WebShopDeliveryTest, AServerLostDuringTheUploadKeepsTheOldFile) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  SaveConnection(ftp.ConnectionFor(), "SHOPFTP", ftp.password());
  WriteFile(ftp.home() / "webexport.xml", "alt");
  const std::string k = Neu();
  const auto mark = Mark();
  Run(k,
      {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "EXPMEDIUM=FTP", "FTPFILECNCT=SHOPFTP"},
      [&](Lauf& g) {
        int berichte = 0;
        g.beim_fortschritt = [&ftp, berichte](Lauf& l) mutable {
          // Stopped at the transfer's first report, after the one that names the step.
          if (l.CurrentFile() == "FTP-Upload Artikeldaten" && ++berichte == 2) ftp.process().Stop();
        };
      });
  EXPECT_EQ(ReadFile(ftp.home() / "webexport.xml"), "alt");
  EXPECT_EQ(Booked(k), 0u);
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), Contains(HasSubstr("Upload-Fehler: ")));
}

// The schema check of the directory medium: a valid document is booked ("erfolgreich"); one the
// schema refuses is delivered but not booked, with each error logged once with line and column
// and one message 991.
TEST_F(WebShopDeliveryTest, TheSchemaCheckDecidesTheBookings) {
  const fs::path stahilf = Folder("STAHILF");
  struct Case {
    const char* name;
    std::string schema;
    size_t booked;
    std::string line;
  };
  const std::string streng =
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
      "<xs:element name=\"itemdata\"><xs:complexType><xs:sequence>"
      "<xs:element name=\"exporttype\" type=\"xs:int\"/>"
      "<xs:any processContents=\"skip\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
      "</xs:sequence></xs:complexType></xs:element></xs:schema>";
  const std::vector<Case> cases = {
      {"valid", ReadFile(kSchema), 4, "Validierung der XML-Datei erfolgreich beendet..."},
      {"refused", streng, 0, "Validierung der XML-Datei mit 1 Fehlern beendet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string k = Neu();
    WriteFile(stahilf / "webexport.xsd", c.schema);
    const auto mark = Mark();
    Run(k, {"EXPFILENAME=" + (Out() / "webexport.xml").string(), "EXPORTUMFANG=A", "EXPORTART=D",
            "CODIERUNG=UTF-8", "LOGSCHREIBEN=J", "XSDVALIDIERUNG=J"});
    EXPECT_TRUE(fs::exists(Out() / "webexport.xml"));
    EXPECT_EQ(Booked(k), c.booked);
    const Lines log = RunLog(k);
    EXPECT_TRUE(Holds(log, "Beginne mit der Validierung der XML-Datei..."));
    EXPECT_TRUE(Holds(log, c.line));
    EXPECT_EQ(Holds(log, "Buchungen dieses Laufs verworfen."), c.booked == 0);
    const auto m = Messages(mark);
    if (c.booked == 0) {
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].group, "STANDARD");
      EXPECT_EQ(m[0].number, 991);
      EXPECT_EQ(m[0].operation, "TWebShop.saxReader_Error");
      EXPECT_EQ(m[0].text, "Fehler beim Validieren des XML-Dokumentes.");
      const Lines errors = ErrorLines(host::LogLevel::Error, mark);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_THAT(errors[0], ::testing::MatchesRegex(
                                 "TWebShop.saxReader_Error: Zeile 3 / Spalte [0-9]+: Element "
                                 "'exporttype': '[^']+' is not a valid value .*"));
    } else {
      EXPECT_THAT(m, IsEmpty());
    }
  }
}

// The Amazon skip: an Amazon difference export by FTP with nothing new, changed or deleted sends
// no article document and books nothing; an article to send or to delete, a full export or the
// normal mode upload as usual. Either way the document export's file goes up and nothing of the
// run stays in the working folder.
TEST_F(WebShopDeliveryTest, TheAmazonSkip) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  SaveConnection(ftp.ConnectionFor(), "SHOPFTP", ftp.password());
  ImportFile(kTestData / "belege.json");
  std::tm mittag{};
  mittag.tm_year = 126;
  mittag.tm_mon = 2;
  mittag.tm_mday = 15;
  mittag.tm_hour = 12;
  mittag.tm_isdst = -1;
  platform::FixedClock uhr(platform::Clock::from_time_t(std::mktime(&mittag)));
  const Lines gruppe = {"EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G2"};
  struct Case {
    const char* name;
    bool amazon;
    Lines lines;
    std::string stock;  // a stock change imported before the run
    bool skipped;
    Lines products, deleted;  // of the document sent
  };
  const std::vector<Case> cases = {
      {"every article new", true, {}, "", false, {"1001", "1002", "1004", "1005"}, {}},
      {"nothing new, nothing deleted", true, {}, "", true, {}, {}},
      {"an article changed", true, {}, "1001", false, {"1001"}, {}},
      {"articles deleted", true, gruppe, "", false, {}, {"1002", "1004"}},
      {"nothing new in the group either", true, gruppe, "", true, {}, {}},
      {"a full export",
       true,
       {"EXPORTART=V", "EXPORTUMFANG=G", "AGRSELKIND=O", "AGRGRP0=G2"},
       "",
       false,
       {"1005", "1001"},
       {}},
      {"normal mode, every article new", false, gruppe, "", false, {"1005", "1001"}, {}},
      {"normal mode, nothing new", false, gruppe, "", false, {}, {}},
  };
  // The article bookings as "config/id:hash".
  auto artikel = [&] {
    Lines out;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ShopExportRecord& r = rd->Current();
      if (r.object_type == "A") {
        out.push_back(r.config_name + "/" + std::to_string(r.object_id) + ":" + r.hash);
      }
    }
    return out;
  };
  auto texte = [](const std::string& doc, const std::string& section, const std::string& name) {
    Lines out;
    const size_t von = doc.find("<" + section + ">");
    if (von == std::string::npos) return out;
    const std::string teil = doc.substr(von, doc.find("</" + section + ">", von) - von);
    const std::regex re("<" + name + ">([^<]*)</" + name + ">");
    for (std::sregex_iterator it(teil.begin(), teil.end(), re), end; it != end; ++it) {
      out.push_back((*it)[1]);
    }
    return out;
  };
  int nr = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : fs::directory_iterator(ftp.home())) fs::remove(p);
    if (!c.stock.empty()) {
      Import(R"({"stock": [{"article_id": )" + c.stock +
             R"(, "branch_no": 1, "size_position": 1, "stock_kind": 1, "quantity": 9}]})");
    }
    // The case's lines first: the first line of a key is the one that counts.
    Lines lines = c.lines;
    lines.insert(lines.end(), {"EXPORTUMFANG=A", "EXPORTART=D", "EXPORTBEST=J", "BESTFILS0=1",
                               "CODIERUNG=UTF-8", "EXPMEDIUM=FTP", "FTPFILECNCT=SHOPFTP",
                               "EXPORTBELEGDATA=J", "EXPORTBELEGEXPMEDIUM=FTP",
                               "EXPORTBELEGFTPFILECNCT=SHOPFTP", "EXPORTBELEGANZTAGE=30"});
    SetConfig(TWebShop::Class(), "", lines);
    const Lines vorher = artikel();
    const fs::path log = Out() / ("amazon-" + std::to_string(++nr) + ".log");
    const auto mark = Mark();
    Lauf g;
    g.Init("");
    g.SetWebShopfuerAmazon(c.amazon);
    g.SetAmazonLog(std::make_unique<host::RunLogFile>(log));
    g.SetBatchMode(true);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
    // (The suite has no marketplace account: Amazon mode logs that, and only that.)
    for (const std::string& e : ErrorLines(host::LogLevel::Error, mark)) {
      EXPECT_THAT(e, HasSubstr("TWebShop.Schreibe_Plattformen: Zugangsdaten des Marktplatzes"));
    }
    const bool gemeldet =
        fs::exists(log) && ReadFile(log).find(
                               "Keine neuen Artikel im Differenzenexport "
                               "gefunden. Breche FTP Upload ab") != std::string::npos;
    EXPECT_EQ(gemeldet, c.skipped);
    EXPECT_EQ(fs::exists(ftp.home() / "webexport.xml"), !c.skipped);
    if (c.skipped) {
      EXPECT_EQ(artikel(), vorher);
    } else {
      const std::string doc = ReadFile(ftp.home() / "webexport.xml");
      EXPECT_EQ(texte(doc, "products", "number"), c.products);
      EXPECT_EQ(texte(doc, "deleteditems", "deleteditem"), c.deleted);
    }
    EXPECT_TRUE(fs::exists(ftp.home() / "webbelegexport.xml"));
    for (const fs::path& p : fs::recursive_directory_iterator(Folder("statemp"))) {
      EXPECT_FALSE(fs::is_regular_file(p)) << p;
    }
  }
}

nlohmann::json ReadMail(const fs::path& eml) {
  std::string out;
  EXPECT_EQ(vela::testing::RunTool({"/usr/bin/python3", READ_MAIL_SCRIPT, eml.string()}, {}, &out),
            0);
  return nlohmann::json::parse(out);
}

class WebShopMailTest : public WebShopDeliveryTest {
 protected:
  void SaveAccount(host::MailAccount a, const std::string& name, const std::string& secret) {
    a.name = name;
    a.program_key = "WEBSHPEX";
    a.recipients = "hinweis@example.org";
    a.secret_ref = H().Secrets().Put("mail/WEBSHPEX/" + name, secret);
    H().Mail().Save(a);
  }
};

// The mail medium: the document (or its archive) as attachment under the configured name with
// the run's stamp, to the given recipients; booked once sent. A wrong password: "Verbindungsfehler"
// as message 991, nothing booked, the password in no log.
TEST_F(WebShopMailTest, TheDocumentByMail) {
  const std::string canary = "Kanarien-Mail#5150";
  vela::testing::SmtpServer smtp(vela::testing::SmtpServer::kStartTls, canary);
  SaveAccount(smtp.AccountFor("export@example.org"), "EXPORT", canary);
  SaveAccount(smtp.AccountFor("export@example.org"), "FALSCH", canary + "x");
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mday = 31;
  tm.tm_hour = 14;
  tm.tm_min = 25;
  tm.tm_sec = 1;
  tm.tm_isdst = -1;
  platform::FixedClock clock(platform::Clock::from_time_t(std::mktime(&tm)));
  struct Case {
    const char* name;
    Lines lines;
    std::string attachment;  // "" when no mail arrives
  };
  const std::vector<Case> cases = {
      {"document", {"MAILACCOUNTEXPORT=EXPORT"}, "artikel.xml"},
      {"archive with stamp",
       {"MAILACCOUNTEXPORT=EXPORT", "ZIPARCHIVERSTELLEN=J", "ZEITSTEMPELINDATEI=J"},
       "artikel_20240131_142501.zip"},
      {"wrong password", {"MAILACCOUNTEXPORT=FALSCH"}, ""},
  };
  size_t mails = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string k = Neu();
    const auto mark = Mark();
    Lines lines = c.lines;
    lines.insert(
        lines.end(),
        {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "LOGSCHREIBEN=J", "EXPMEDIUM=MAIL",
         "MAILADRESSE=empfang@example.org; zweiter@example.org", "MAILDATEINAME=artikel.xml"});
    Run(k, lines);
    if (c.attachment.empty()) {
      EXPECT_EQ(smtp.Mails().size(), mails);
      EXPECT_EQ(Booked(k), 0u);
      const auto m = Messages(mark);
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].number, 991);
      EXPECT_EQ(m[0].text, "Verbindungsfehler");
      EXPECT_EQ(m[0].operation, "TWebShop.SMTP_Verbindung_Open");
      EXPECT_TRUE(Holds(RunLog(k), "Buchungen dieses Laufs verworfen."));
      for (const std::string& l : ErrorLines(host::LogLevel::Trace)) {
        EXPECT_THAT(l, Not(HasSubstr("Kanarien")));
      }
      EXPECT_THAT(ReadFile(Folder("LOG") / "webshop" / "Diff-SHOP.log"),
                  Not(HasSubstr("Kanarien")));
      continue;
    }
    ASSERT_EQ(smtp.Mails().size(), ++mails);
    const nlohmann::json j = ReadMail(smtp.Mails().back());
    EXPECT_EQ(j["subject"], "ExportDaten");
    EXPECT_EQ(j["from"], "export@example.org");
    EXPECT_EQ(j["to"], "empfang@example.org, zweiter@example.org");
    ASSERT_EQ(j["attachments"].size(), 1u);
    EXPECT_EQ(j["attachments"][0]["name"], c.attachment);
    const std::string hex = j["attachments"][0]["content_hex"];
    if (c.attachment.ends_with(".zip")) {
      EXPECT_EQ(hex.substr(0, 8), "504b0304");  // "PK\3\4"
    } else {
      EXPECT_THAT(
          hex, HasSubstr("3c6e756d6265723e313030313c2f6e756d6265723e"));  // <number>1001</number>
    }
    EXPECT_EQ(Booked(k), 4u);
    EXPECT_THAT(Messages(mark), IsEmpty());
  }
}

// The notice after the FTP upload goes to the account's recipients: "erfolgreich" with the name
// on the server, or "fehlerhaft" after a refused upload.
TEST_F(WebShopMailTest, TheNoticeAfterTheUpload) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain);
  SaveConnection(ftp.ConnectionFor(), "SHOPFTP", ftp.password());
  SaveConnection(ftp.ConnectionFor(), "FALSCH", "Falsch-Geheim#31");
  vela::testing::SmtpServer smtp(vela::testing::SmtpServer::kImplicit);
  SaveAccount(smtp.AccountFor("export@example.org"), "HINWEIS", smtp.password());
  for (const bool gut : {true, false}) {
    SCOPED_TRACE(gut);
    const std::string k = Neu();
    Run(k, {"EXPORTUMFANG=A", "EXPORTART=D", "CODIERUNG=UTF-8", "EXPMEDIUM=FTP",
            "FTPFILENAME=artikel.xml", std::string("FTPFILECNCT=") + (gut ? "SHOPFTP" : "FALSCH"),
            "MAILAFTERUPLOAD=J", "MAILACCOUNT=HINWEIS"});
    ASSERT_FALSE(smtp.Mails().empty());
    const nlohmann::json j = ReadMail(smtp.Mails().back());
    EXPECT_EQ(j["to"], "hinweis@example.org");
    EXPECT_EQ(j["subject"], gut ? "Webshop-Export erfolgreich" : "Webshop-Export fehlerhaft");
    EXPECT_TRUE(j["attachments"].empty());
    const std::string text = j["text"];
    EXPECT_THAT(text,
                ::testing::StartsWith(
                    gut ? "Der Upload der Exportdatei in den Webshop war erfolgreich.\n"
                        : "Beim Upload der Exportdatei in den Webshop trat ein Fehler auf:\n"));
    EXPECT_THAT(text, HasSubstr("\nKundenname: Testschuh GmbH\n"));
    EXPECT_THAT(text, HasSubstr("\nDateiname: artikel.xml\n"));
    EXPECT_THAT(text, ::testing::ContainsRegex("\nDatum: [0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\n"));
    EXPECT_THAT(text, ::testing::ContainsRegex("\nUhrzeit: [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    EXPECT_EQ(Booked(k), gut ? 4u : 0u);
  }
  EXPECT_EQ(smtp.Mails().size(), 2u);
}

}  // namespace
}  // namespace vela::generators
