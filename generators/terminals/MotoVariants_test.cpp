#include "generators/terminals/MotoVariants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "host/testing/TempSuite.h"
#include "tools/DemoSuite.h"
#include "tools/SuiteImport.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;
using vela::testing::FtpServer;
using vela::testing::SftpServer;

const fs::path kTestData = MOTO_TESTDATA;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string JahrMonat() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m", &t);
  return buf;
}

Lines LinesOf(const std::string& text) {
  Lines out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

Lines WithTag(const Lines& lines, std::string_view tag) {
  Lines out;
  for (const auto& l : lines) {
    if (l.starts_with(tag)) out.push_back(l);
  }
  return out;
}

Lines Names(const fs::path& dir) {
  Lines names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The single entry of a zip archive as (name, content).
std::pair<std::string, std::string> Unzip(const fs::path& archive) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) throw std::runtime_error("not a zip archive: " + archive.string());
  if (zip_get_num_entries(z, 0) != 1) throw std::runtime_error("not one entry");
  zip_stat_t st;
  zip_stat_index(z, 0, 0, &st);
  std::string data(st.size, '\0');
  zip_file_t* f = zip_fopen_index(z, 0, 0);
  zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  std::pair<std::string, std::string> out{st.name, data};
  zip_close(z);
  return out;
}

class MotoVariantsTest : public ::testing::Test {
 protected:
  void SetUp() override { Import(ReadFile(kTestData / "suite.json")); }

  void Import(const std::string& json) { tools::ImportSuiteJson(suite.host(), json, suite.dir()); }
  void Run(TMotoMDE& g, const Lines& config, bool batch = true) {
    const host::StoreAddress address{"VELA", g.ClassType().KindInfo().key_text, "VODOVE"};
    H().Configs().Save(address, "", config);
    g.Init("");
    g.SetBatchMode(batch);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
  }
  std::string RunLog(const std::string& modus) {
    return ReadFile(H().FileSys().Folder("LOG") / (modus + "_Export-" + JahrMonat() + ".log"));
  }
  // Everything a user or an administrator could read after a run.
  Lines Visible(const std::string& modus) {
    Lines out = LinesOf(RunLog(modus));
    out.push_back(RunLog(modus));
    for (const auto& e : H().Errors().Entries()) out.push_back(e.operation + " " + e.message);
    for (const auto& m : H().Msgs().Entries()) out.push_back(m.text);
    return out;
  }
  // Stores the connection with its secret, as `vela-suite connection add` does.
  void SaveConnection(host::Connection c, const std::string& secret) {
    if (!secret.empty()) c.secret_ref = H().Secrets().Put("connections/" + c.name, secret);
    H().Connections().Save(c);
  }

  host::Host& H() { return suite.host(); }

  vela::testing::TempSuite suite;
  fs::path data = suite.host().FileSys().Folder("MDEData");
};

TEST_F(MotoVariantsTest, AndroidWritesTheTaggedFileUnderItsOwnKind) {
  TAndroidMDE g;
  EXPECT_EQ(g.ClassType().VODOveerator(), 2);
  Run(g, {});
  EXPECT_THAT(Names(data), ElementsAre("motomde.mde"));
  EXPECT_THAT(RunLog("Android"), HasSubstr("Start Export Android"));
}

TEST_F(MotoVariantsTest, KlauserWritesCurrencyAndPricesPerBranchAndCopiesTheFile) {
  Import(R"({"program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
    "customer_name": "Testschuh GmbH", "currency_code": "CHF", "default_currency_code": "EUR",
    "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "T1",
    "booking_stamp": "TEST"}]})");
  suite.Reopen();
  vela::testing::TempDir lokal;
  H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", lokal.path().string());
  TKlauserMDE g;
  EXPECT_EQ(g.ClassType().VODOveerator(), 3);
  Run(g, {"Fil0=0", "Fil1=1"});
  EXPECT_THAT(Names(data), IsEmpty());
  ASSERT_THAT(Names(lokal.path()), ElementsAre("klausmde.mde"));
  const Lines lines = LinesOf(ReadFile(lokal.path() / "klausmde.mde"));
  EXPECT_THAT(WithTag(lines, "#PARA#WAEHRUNG"),
              ElementsAre("#PARA#WAEHRUNGCHF                                     "));
  // Retail "S" and calculation "R" prices of the company (branch 0) and the branch's own
  // retail price (branch 1 has no calculation price).
  EXPECT_THAT(WithTag(lines, "#PREI#"),
              ElementsAre("#PREI#100100001                          0000S010100000995",
                          "#PREI#100100001                          0000R010100000950",
                          "#PREI#100100002                          0000S010200008995",
                          "#PREI#100100002                          0000S030300009495",
                          "#PREI#100100002                          0000R010300008000",
                          "#PREI#100100002                          0001S010300007000",
                          "#PREI#100100003000000000000000000000000000000S030400011950",
                          "#PREI#100100003000000000000000000000000000000S050500123456"));
  const std::string log = RunLog("Klauser");
  EXPECT_THAT(log, HasSubstr("Kopiere Datei klausmde.mde nach " + lokal.path().string()));
  EXPECT_THAT(log, HasSubstr("Lösche Datei " + (data / "klausmde.mde").string()));
}

TEST_F(MotoVariantsTest, KlauserKeepsTheFileWhenTheCopyFailsOrTheTargetIsMDEData) {
  struct Case {
    const char* what;
    std::string ziel;
    bool fehler;
  };
  const Case cases[] = {
      {"target is MDEData", data.string(), false},
      {"target is MDEData spelt otherwise", (data / "." / "").string(), false},
      {"missing target", (suite.dir() / "fehlt").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", c.ziel);
    fs::remove(H().FileSys().Folder("LOG") / ("Klauser_Export-" + JahrMonat() + ".log"));
    TKlauserMDE g;
    Run(g, {});
    EXPECT_THAT(Names(data), ElementsAre("klausmde.mde"));
    EXPECT_EQ(RunLog("Klauser").find("FEHLER: Kopieren NICHT erfolgreich") != std::string::npos,
              c.fehler);
    EXPECT_EQ(RunLog("Klauser").find("Kopiere Datei") != std::string::npos, c.fehler);
  }
}

TEST_F(MotoVariantsTest, NotebookInventoryNeedsATargetAndSkipsTheCopyIntoMDEData) {
  H().Context();  // the customer identifier comes from the suite's program context
  Import(R"({"program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
    "customer_name": "Testschuh GmbH", "customer_id": "K-4711", "default_currency_code": "EUR",
    "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "T1",
    "booking_stamp": "TEST"}]})");
  suite.Reopen();
  {
    SCOPED_TRACE("no target");
    TNBInvAuf g;
    Run(g, {});
    EXPECT_THAT(Names(data), IsEmpty());
    ASSERT_EQ(H().Msgs().Entries().size(), 1u);
    EXPECT_EQ(H().Msgs().Entries()[0].number, 1016);
    EXPECT_EQ(H().Msgs().Entries()[0].operation, "TMotoMDE.Verarbeiten_Test");
    EXPECT_THAT(RunLog("NBInventur"), HasSubstr("FEHLER: Export-Verzeichnis leer"));
  }
  {
    SCOPED_TRACE("target is MDEData: packed, neither copied nor deleted");
    TNBInvAuf g;
    Run(g, {"EXPORTVERZEICHNIS=" + data.string()});
    EXPECT_THAT(Names(data), ElementsAre("nbinvsta.zip"));
    auto [name, inv] = Unzip(data / "nbinvsta.zip");
    EXPECT_EQ(name, "nbinvsta.inv");
    EXPECT_THAT(WithTag(LinesOf(inv), "#PARA#KUNDKENN"),
                ElementsAre("#PARA#KUNDKENNK-4711                                  "));
    EXPECT_THAT(RunLog("NBInventur"), Not(HasSubstr("Kopiere Datei")));
  }
  {
    SCOPED_TRACE("directory");
    vela::testing::TempDir ziel;
    TNBInvAuf g;
    Run(g, {"EXPORTVERZEICHNIS=" + ziel.path().string()});
    EXPECT_THAT(Names(data), IsEmpty());
    ASSERT_THAT(Names(ziel.path()), ElementsAre("nbinvsta.zip"));
    EXPECT_EQ(Unzip(ziel.path() / "nbinvsta.zip").first, "nbinvsta.inv");
    const std::string log = RunLog("NBInventur");
    EXPECT_THAT(log, HasSubstr("Packe Datei nbinvsta.inv nach nbinvsta.zip"));
    EXPECT_THAT(log, HasSubstr("Kopiere Datei nbinvsta.zip nach " + ziel.path().string()));
  }
}

// Uploads to real servers: FTP (secure flag off), and SFTP with password and with key login.
TEST_F(MotoVariantsTest, NotebookInventoryUploadArrivesWholeAndTheLocalFilesGo) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#1618");
  FtpServer ftps(FtpServer::kTls, "Ftps-Geheim#3398");
  SftpServer sftp;
  host::Connection f = ftp.ConnectionFor();
  f.name = "NBFTP";
  SaveConnection(f, ftp.password());
  host::Connection t = ftps.ConnectionFor();
  t.name = "NBFTPS";
  SaveConnection(t, ftps.password());
  host::Connection s = sftp.ConnectionFor();
  s.name = "NBSFTP";
  SaveConnection(s, sftp.password());
  host::Connection k = sftp.ConnectionFor();
  k.name = "NBSFTPKEY";
  k.key_file = sftp.ClientKey().string();
  SaveConnection(k, "");
  struct Case {
    std::string verbindung;
    bool secure;
    fs::path home;
  };
  const Case cases[] = {{"NBFTP", false, ftp.home()},
                        {"NBFTPS", false, ftps.home()},
                        {"NBSFTP", true, sftp.home()},
                        {"NBSFTPKEY", true, sftp.home()}};
  std::string erwartet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbindung);
    TNBInvAuf g;
    Run(g, {"FTPUPLOAD=1", "FTPVERBINDUNG=" + c.verbindung,
            std::string("FTPSECUREUPLOAD=") + (c.secure ? "1" : "0")});
    ASSERT_THAT(Names(c.home), Contains("nbinvsta.zip"));
    auto [name, inv] = Unzip(c.home / "nbinvsta.zip");
    EXPECT_EQ(name, "nbinvsta.inv");
    EXPECT_THAT(inv, AllOf(HasSubstr("#VERS#0200\r\n"), HasSubstr("#PARA#KUNDKENN")));
    if (erwartet.empty()) erwartet = inv;
    EXPECT_EQ(inv, erwartet);
    EXPECT_THAT(Names(c.home), Not(Contains(HasSubstr(".tmp"))));
    EXPECT_THAT(Names(data), IsEmpty());
    const std::string log = RunLog("NBInventur");
    EXPECT_THAT(
        log, HasSubstr("Beginn FTP-Upload Datei nbinvsta.zip auf FTP-Verbindung " + c.verbindung));
    EXPECT_THAT(log, HasSubstr("Lösche Datei nbinvsta.zip"));
    EXPECT_THAT(log, HasSubstr("Ende FTP-Upload"));
    fs::remove(c.home / "nbinvsta.zip");
  }
  // One log file for the month, holding every run.
  const std::string log = RunLog("NBInventur");
  size_t runs = 0;
  for (size_t at = 0; (at = log.find("Start Export NBInventur", at)) != std::string::npos; ++at) {
    ++runs;
  }
  EXPECT_EQ(runs, std::size(cases));
  EXPECT_THAT(Names(H().FileSys().Folder("LOG")),
              ElementsAre("NBInventur_Export-" + JahrMonat() + ".log"));
  for (const auto& line : Visible("NBInventur")) {
    EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr(ftps.password())),
                            Not(HasSubstr(sftp.password()))));
  }
}

// A refused login, an unreachable server and a server that drops the connection mid-transfer:
// the zip stays in "MDEData", the client's error text is in the run log, and nothing arrives
// under the final remote name.
TEST_F(MotoVariantsTest, AFailedUploadKeepsTheExportAndLogsTheError) {
  {
    // Enough articles that the transfer takes a while.
    tools::DemoOptions o;
    o.articles = 3000;
    tools::BuildDemoSuite(suite.host().Admin(), o);
  }
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#2236");
  host::Connection gut = ftp.ConnectionFor();
  gut.name = "GUT";
  SaveConnection(gut, ftp.password());
  host::Connection falsch = gut;
  falsch.name = "FALSCH";
  SaveConnection(falsch, "Falsch-Geheim#577");
  host::Connection weg = gut;
  weg.name = "WEG";
  weg.port = vela::testing::FreePort();
  SaveConnection(weg, ftp.password());
  struct Case {
    const char* verbindung;
    bool drop;
    const char* text;
  };
  const Case cases[] = {
      {"FALSCH", false, "FEHLER: FTP-Upload NICHT erfolgreich: Allgemeiner Fehler"},
      {"WEG", false, "FEHLER: FTP-Upload NICHT erfolgreich: Allgemeiner Fehler"},
      {"GUT", true, "FEHLER: FTP-Upload NICHT erfolgreich: Fehler beim Upload"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbindung);
    fs::remove(H().FileSys().Folder("LOG") / ("NBInventur_Export-" + JahrMonat() + ".log"));
    TNBInvAuf g;
    bool dropped = false;
    if (c.drop) {
      g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t, int32_t,
                          int32_t, int32_t, const std::string&, bool&) {
        // Once the upload has begun to write on the server, its session dies.
        if (!dropped && file.string().starts_with("FTP-Upload") && !Names(ftp.home()).empty()) {
          ftp.process().KillSessions();
          dropped = true;
        }
      });
    }
    Run(g, {"FTPUPLOAD=1", std::string("FTPVERBINDUNG=") + c.verbindung, "FTPSECUREUPLOAD=0"});
    EXPECT_EQ(dropped, c.drop);
    EXPECT_THAT(Names(data), ElementsAre("nbinvsta.zip"));
    EXPECT_NO_THROW(Unzip(data / "nbinvsta.zip"));
    EXPECT_THAT(Names(ftp.home()), Not(Contains("nbinvsta.zip")));
    const std::string log = RunLog("NBInventur");
    EXPECT_THAT(log, HasSubstr(c.text));
    EXPECT_THAT(log, HasSubstr("FEHLER: Fehler bei Upload Datei auf FTP"));
    EXPECT_THAT(log, HasSubstr("Ende FTP-Upload"));
    EXPECT_THAT(log, Not(HasSubstr("Lösche Datei nbinvsta.zip")));
  }
  for (const auto& line : Visible("NBInventur")) {
    EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr("Falsch-Geheim"))));
  }
}

}  // namespace
}  // namespace vela::generators
