/*
 * Tests the three TMotoMDE variants through GeneratorFixture, running in batch mode by default.
 * The tests check each variant's kind, what stays in "MDEData", what arrives in the target folder
 * or on local FTP, FTPS and SFTP test servers, and the delivered files' permissions. They also
 * check the parameter and price records, and the last lines of the run log's last block. Failing
 * copies and uploads must keep the export, and no stored password may appear in anything a user or
 * administrator can read. The helpers split the run log into blocks, filter lines by tag, and open
 * a zip that must hold exactly one entry.
 */
#include "generators/terminals/MotoVariants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <sstream>

#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoSuite.h"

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
using vela::testing::CrLfLines;
using vela::testing::FileNames;
using vela::testing::FtpServer;
using vela::testing::ReadFile;
using vela::testing::SftpServer;

const fs::path kTestData = MOTO_TESTDATA;
// The line that closes a block of the run log.
const std::string kTrenner(80, '-');

// The lines of a run log's last block after its header, up to and with its closing separator.
Lines LetzterBlock(const std::string& log) {
  Lines lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header is separator, stamp and name, separator; the block's lines follow it.
  size_t start = 0;
  // Finds the last header: a separator two lines after another, with a non-separator between them.
  // In "---", stamp, "---", a, b, "---", the match at index 2 gives a, b, "---". A closing
  // separator followed directly by the next header's opening one fails the middle test. Without
  // any header, the whole log is returned.
  for (size_t i = 2; i < lines.size(); ++i) {
    if (lines[i] == kTrenner && lines[i - 2] == kTrenner && lines[i - 1] != kTrenner) start = i + 1;
  }
  // When the header ends the log, start equals the size and the result is empty.
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(std::min(start, lines.size())),
               lines.end());
}

// The permission bits of a file.
mode_t Mode(const fs::path& p) {
  struct stat st {};
  // 07777 keeps the permission bits including setuid, setgid and sticky; a failed stat gives 0.
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The last n lines.
Lines Schluss(const Lines& lines, size_t n) {
  // Asking for more lines than exist returns all of them.
  return Lines(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
}

Lines WithTag(const Lines& lines, std::string_view tag) {
  Lines out;
  for (const auto& l : lines) {
    if (l.starts_with(tag)) out.push_back(l);
  }
  return out;
}

// The single entry of a zip archive as (name, content).
std::pair<std::string, std::string> Unzip(const fs::path& archive) {
  int err = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency. A truncated zip then throws here,
  // which is what EXPECT_NO_THROW relies on.
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) throw std::runtime_error("not a zip archive: " + archive.string());
  // Archives with no entry or with several are both rejected.
  if (zip_get_num_entries(z, 0) != 1) throw std::runtime_error("not one entry");
  zip_stat_t st;
  zip_stat_index(z, 0, 0, &st);
  std::string data(st.size, '\0');
  zip_file_t* f = zip_fopen_index(z, 0, 0);
  zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  // The name is copied before zip_close, because libzip's entry name lives only as long as the
  // archive is open.
  std::pair<std::string, std::string> out{st.name, data};
  zip_close(z);
  return out;
}

class MotoVariantsTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }

  // Batch is the default here. The configuration goes under the generator's own class, so each
  // variant reads its own stored lines.
  void Run(TMotoMDE& g, const Lines& config, bool batch = true) {
    SetConfig(g.ClassType(), "", config);
    RunGenerator(g, "", batch);
  }
  std::string RunLog(const std::string& modus) {
    return GeneratorFixture::RunLog(modus + "_Export");
  }
  // Everything a user or an administrator could read after a run.
  Lines Visible(const std::string& modus) {
    // The whole text is added as well as its lines, so a secret split across a line break would
    // still be found.
    Lines out = CrLfLines(RunLog(modus));
    out.push_back(RunLog(modus));
    for (const auto& e : H().Errors().Entries()) out.push_back(e.operation + " " + e.message);
    for (const auto& m : H().Msgs().Entries()) out.push_back(m.text);
    return out;
  }
  // Stores the connection with its secret, as `vela-suite connection add` does.
  void SaveConnection(host::Connection c, const std::string& secret) {
    // Only a reference to the secret is kept in the connection; an empty secret, as for key login,
    // stores none.
    if (!secret.empty()) c.secret_ref = H().Secrets().Put("connections/" + c.name, secret);
    H().Connections().Save(c);
  }

  fs::path data = Folder("MDEData");
};

TEST_F(MotoVariantsTest, AndroidWritesTheTaggedFileUnderItsOwnKind) {
  TAndroidMDE g;
  EXPECT_EQ(g.ClassType().VODOveerator(), 2);
  Run(g, {});
  EXPECT_THAT(FileNames(data), ElementsAre("motomde.mde"));
  EXPECT_THAT(RunLog("Android"), HasSubstr("Start Export Android"));
}

TEST_F(MotoVariantsTest, KlauserWritesCurrencyAndPricesPerBranchAndCopiesTheFile) {
  // The currency differs from the default currency, so the WAEHRUNG record shows which of the two
  // is written.
  Import(R"({"program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
    "customer_name": "Testschuh GmbH", "currency_code": "CHF", "default_currency_code": "EUR",
    "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "T1",
    "booking_stamp": "TEST"}]})");
  suite.Reopen();
  vela::testing::TempDir lokal;
  H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", lokal.path().string());
  TKlauserMDE g;
  EXPECT_EQ(g.ClassType().VODOveerator(), 3);
  // With umask 022, a normally created file gets 0644; the old mask is restored right after the
  // run.
  const mode_t umask_vorher = ::umask(022);
  Run(g, {"Fil0=0", "Fil1=1"});
  ::umask(umask_vorher);
  // "MDEData" is empty because the source was deleted after the copy.
  EXPECT_THAT(FileNames(data), IsEmpty());
  ASSERT_THAT(FileNames(lokal.path()), ElementsAre("klausmde.mde"));
  // A delivered file has the usual mode of new files.
  EXPECT_EQ(Mode(lokal.path() / "klausmde.mde"), 0644);
  const Lines lines = CrLfLines(ReadFile(lokal.path() / "klausmde.mde"));
  EXPECT_THAT(WithTag(lines, "#PARA#WAEHRUNG"),
              ElementsAre("#PARA#WAEHRUNGCHF                                     "));
  // Retail "S" and calculation "R" prices of the company (branch 0), and for branch 1 its own
  // retail price of the second article; where branch 1 has no price of its own of a kind, it
  // sells at the company's.
  EXPECT_THAT(WithTag(lines, "#PREI#"),
              ElementsAre("#PREI#100100001                          0000S010100000995",
                          "#PREI#100100001                          0000R010100000950",
                          "#PREI#100100001                          0001S010100000995",
                          "#PREI#100100001                          0001R010100000950",
                          "#PREI#100100002                          0000S010200008995",
                          "#PREI#100100002                          0000S030300009495",
                          "#PREI#100100002                          0000R010300008000",
                          "#PREI#100100002                          0001S010300007000",
                          "#PREI#100100002                          0001R010300008000",
                          "#PREI#100100003000000000000000000000000000000S030400011950",
                          "#PREI#100100003000000000000000000000000000000S050500123456",
                          "#PREI#100100003000000000000000000000000000001S030400011950",
                          "#PREI#100100003000000000000000000000000000001S050500123456"));
  // The delivery belongs to the run's block, with full paths.
  const std::string quelle = (data / "klausmde.mde").string();
  // The block's last three lines: the copy, the deletion, and the closing separator.
  EXPECT_EQ(Schluss(LetzterBlock(RunLog("Klauser")), 3),
            (Lines{"Kopiere Datei " + quelle + " nach " + lokal.path().string(),
                   "Lösche Datei " + quelle, kTrenner}));
}

TEST_F(MotoVariantsTest, KlauserKeepsTheFileWhenTheCopyFailsOrTheTargetIsMDEData) {
  struct Case {
    const char* what;
    std::string ziel;
    bool fehler;
  };
  // "MDEData" in either spelling counts as the same folder, so nothing is copied and no error is
  // written. Only the missing folder leads to an attempted copy that fails.
  const Case cases[] = {
      {"target is MDEData", data.string(), false},
      {"target is MDEData spelt otherwise", (data / "." / "").string(), false},
      {"missing target", (suite.dir() / "fehlt").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", c.ziel);
    // The log is removed so each case reads only its own run.
    fs::remove(RunLogPath("Klauser_Export"));
    TKlauserMDE g;
    Run(g, {});
    EXPECT_THAT(FileNames(data), ElementsAre("klausmde.mde"));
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
    EXPECT_THAT(FileNames(data), IsEmpty());
    // Without any target, the pre-check fails with 1016 before anything is written.
    ASSERT_EQ(H().Msgs().Entries().size(), 1u);
    EXPECT_EQ(H().Msgs().Entries()[0].number, 1016);
    EXPECT_EQ(H().Msgs().Entries()[0].operation, "TMotoMDE.Verarbeiten_Test");
    EXPECT_THAT(RunLog("NBInventur"), HasSubstr("FEHLER: Export-Verzeichnis leer"));
  }
  {
    SCOPED_TRACE("target is MDEData: packed, neither copied nor deleted");
    TNBInvAuf g;
    Run(g, {"EXPORTVERZEICHNIS=" + data.string()});
    // The plain export was deleted after packing; the zip stays because its target is "MDEData".
    EXPECT_THAT(FileNames(data), ElementsAre("nbinvsta.zip"));
    auto [name, inv] = Unzip(data / "nbinvsta.zip");
    EXPECT_EQ(name, "nbinvsta.inv");
    EXPECT_THAT(WithTag(CrLfLines(inv), "#PARA#KUNDKENN"),
                ElementsAre("#PARA#KUNDKENNK-4711                                  "));
    EXPECT_THAT(RunLog("NBInventur"), Not(HasSubstr("Kopiere Datei")));
  }
  {
    SCOPED_TRACE("directory");
    vela::testing::TempDir ziel;
    TNBInvAuf g;
    const mode_t umask_vorher = ::umask(022);
    Run(g, {"EXPORTVERZEICHNIS=" + ziel.path().string()});
    ::umask(umask_vorher);
    EXPECT_THAT(FileNames(data), IsEmpty());
    ASSERT_THAT(FileNames(ziel.path()), ElementsAre("nbinvsta.zip"));
    EXPECT_EQ(Mode(ziel.path() / "nbinvsta.zip"), 0644);
    EXPECT_EQ(Unzip(ziel.path() / "nbinvsta.zip").first, "nbinvsta.inv");
    const std::string inv = (data / "nbinvsta.inv").string();
    const std::string zip = (data / "nbinvsta.zip").string();
    // Order of the last five lines: pack, delete the plain file, copy the zip, delete the zip,
    // separator.
    EXPECT_EQ(Schluss(LetzterBlock(RunLog("NBInventur")), 5),
              (Lines{"Packe Datei " + inv + " nach " + zip, "Lösche Datei " + inv,
                     "Kopiere Datei " + zip + " nach " + ziel.path().string(),
                     "Lösche Datei " + zip, kTrenner}));
  }
}

// Uploads to real servers: FTP (secure flag off), and SFTP with password and with key login.
TEST_F(MotoVariantsTest, NotebookInventoryUploadArrivesWholeAndTheLocalFilesGo) {
  // Plain FTP and FTP over TLS run with FTPSECUREUPLOAD=0, SFTP with 1. Each server has its own
  // password, so the final check can look for all of them.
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
  // Key login: the connection carries a key file and no stored secret.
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
    ASSERT_THAT(FileNames(c.home), Contains("nbinvsta.zip"));
    auto [name, inv] = Unzip(c.home / "nbinvsta.zip");
    EXPECT_EQ(name, "nbinvsta.inv");
    EXPECT_THAT(inv, AllOf(HasSubstr("#VERS#0200\r\n"), HasSubstr("#PARA#KUNDKENN")));
    // The first upload's content becomes the reference that all four must match byte for byte.
    if (erwartet.empty()) erwartet = inv;
    EXPECT_EQ(inv, erwartet);
    // No temporary name is left on the server after the upload.
    EXPECT_THAT(FileNames(c.home), Not(Contains(HasSubstr(".tmp"))));
    EXPECT_THAT(FileNames(data), IsEmpty());
    const Lines block = LetzterBlock(RunLog("NBInventur"));
    const std::string zip = (data / "nbinvsta.zip").string();
    EXPECT_THAT(block,
                Contains("Beginn FTP-Upload Datei " + zip + " auf FTP-Verbindung " + c.verbindung));
    EXPECT_THAT(block, Contains("Lösche Datei " + zip));
    EXPECT_EQ(Schluss(block, 2), (Lines{"Ende FTP-Upload", kTrenner}));
    // Removed because NBSFTP and NBSFTPKEY share the same home folder.
    fs::remove(c.home / "nbinvsta.zip");
  }
  // One log file for the month, holding every run.
  const std::string log = RunLog("NBInventur");
  size_t runs = 0;
  // Advancing past each hit counts the runs, one per case, in the shared log.
  for (size_t at = 0; (at = log.find("Start Export NBInventur", at)) != std::string::npos; ++at) {
    ++runs;
  }
  EXPECT_EQ(runs, std::size(cases));
  // All four runs wrote into the single log file of the month.
  EXPECT_THAT(FileNames(Folder("LOG")),
              ElementsAre("NBInventur_Export-" + vela::testing::LocalDate(0, "%Y%m") + ".log"));
  for (const auto& line : Visible("NBInventur")) {
    EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr(ftps.password())),
                            Not(HasSubstr(sftp.password()))));
  }
}

// A refused login, an unreachable server and a server that drops the connection mid-transfer:
// the zip stays in "MDEData", the client's error text is in the run log, and nothing arrives
// under the final remote name.
TEST_F(MotoVariantsTest, AFailedUploadKeepsTheExportAndLogsTheError) {
  // Enough articles that the transfer takes a while.
  tools::DemoOptions demo;
  // 3000 articles make the zip large enough that the upload can be cut off while it is writing.
  demo.articles = 3000;
  vela::testing::BuildDemoData(suite, demo);
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#2236");
  host::Connection gut = ftp.ConnectionFor();
  gut.name = "GUT";
  SaveConnection(gut, ftp.password());
  // FALSCH differs from GUT only in its secret. WEG uses a port from FreePort, on which no server
  // of this test listens.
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
    fs::remove(RunLogPath("NBInventur_Export"));
    TNBInvAuf g;
    bool dropped = false;
    if (c.drop) {
      // Kills the server's sessions once, as soon as a progress step named "FTP-Upload…" reports
      // and the server's folder is no longer empty.
      g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t, int32_t,
                          int32_t, int32_t, const std::string&, bool&) {
        // Once the upload has begun to write on the server, its session dies.
        if (!dropped && file.string().starts_with("FTP-Upload") && !FileNames(ftp.home()).empty()) {
          ftp.process().KillSessions();
          dropped = true;
        }
      });
    }
    Run(g, {"FTPUPLOAD=1", std::string("FTPVERBINDUNG=") + c.verbindung, "FTPSECUREUPLOAD=0"});
    // Confirms that the kill actually happened during the upload, and only in the drop case.
    EXPECT_EQ(dropped, c.drop);
    // The zip stays complete in "MDEData" and nothing appears under the final name on the server.
    EXPECT_THAT(FileNames(data), ElementsAre("nbinvsta.zip"));
    EXPECT_NO_THROW(Unzip(data / "nbinvsta.zip"));
    EXPECT_THAT(FileNames(ftp.home()), Not(Contains("nbinvsta.zip")));
    const std::string log = RunLog("NBInventur");
    EXPECT_THAT(log, HasSubstr(c.text));
    EXPECT_THAT(log, HasSubstr("FEHLER: Fehler bei Upload Datei auf FTP"));
    EXPECT_THAT(log, HasSubstr("Ende FTP-Upload"));
    // The local zip is never deleted after a failed upload.
    EXPECT_THAT(log, Not(HasSubstr("Lösche Datei " + (data / "nbinvsta.zip").string())));
  }
  // Neither the right password nor the wrong one may show up anywhere visible.
  for (const auto& line : Visible("NBInventur")) {
    EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr("Falsch-Geheim"))));
  }
}

}  // namespace
}  // namespace vela::generators
