// The downloads of the picture and parcel-number imports from real servers on loopback: vsftpd
// (FTP) and OpenSSH's sshd (SFTP), as root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "generators/imports/BildImport.h"
#include "generators/imports/PaketnummernImport.h"
#include "host/SafeFile.h"
#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoPictures.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using vela::testing::FileNames;
using vela::testing::FtpServer;
using vela::testing::ReadFile;
using vela::testing::SftpServer;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

constexpr const char* kSuite = R"({
 "program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
   "customer_name": "Muster Schuh GmbH", "default_currency_code": "EUR",
   "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "WS01",
   "booking_stamp": "ADMIN"}],
 "goods_group_systems": [{"key": "EIGEN", "name": "Eigen", "pattern": "112233", "is_default": true}],
 "goods_groups": [{"system_key": "EIGEN", "number": "110100", "text": "Damen Pumps"}],
 "size_runs": [{"id": "000", "text": "ohne Größen"}],
 "articles": [
  {"id": 1001, "client_no": 1, "article_number": "100100001", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1002, "client_no": 1, "article_number": "100100002", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1003, "client_no": 1, "article_number": "100100003", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"}]
})";

// Writes a file into a server's area, owned by the server's user (who must be able to rename
// and delete it).
void ServerFile(const fs::path& home, const fs::path& rel, std::string_view bytes) {
  struct stat st {};
  ASSERT_EQ(::stat(home.c_str(), &st), 0);
  fs::path at = home;
  for (const fs::path& part : rel.parent_path()) {
    at /= part;
    fs::create_directories(at);
    ASSERT_EQ(::chown(at.c_str(), st.st_uid, st.st_gid), 0);
  }
  WriteFile(home / rel, bytes);
  ASSERT_EQ(::chown((home / rel).c_str(), st.st_uid, st.st_gid), 0);
}

// What is below a folder, as relative paths, sorted.
Lines Tree(const fs::path& dir) {
  Lines out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_directory()) out.push_back(it->path().lexically_relative(dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ImportDownloadTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    Import(kSuite);
    fs::create_directories(zwischen);
  }
  void SaveConnection(host::Connection c, const std::string& name, const std::string& secret) {
    c.name = name;
    c.secret_ref = H().Secrets().Put("connections/" + c.name, secret);
    H().Connections().Save(c);
  }
  Lines Pictures() {
    Lines out;
    auto rd = H().Data().ArticlePictures();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      out.push_back(std::to_string(rd->Current().article_id) + ": " + rd->Current().file_name);
    }
    return out;
  }
  fs::path Archiv() { return H().FileSys().FolderByKind(27); }

  fs::path zwischen = suite.dir() / "zwischen";
};

// Pictures of the remote folder and its direct subfolders arrive and are booked; deeper ones,
// empty files and names that are no single path component stay on the server; the downloads end
// time-stamped in the archive.
TEST_F(ImportDownloadTest, PicturesFromFtpAndSftp) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#4471");
  SftpServer sftp;
  SaveConnection(ftp.ConnectionFor(), "BILDFTP", ftp.password());
  SaveConnection(sftp.ConnectionFor(), "BILDSFTP", sftp.password());
  struct Case {
    const char* verbindung;
    fs::path home;
    bool secure;
  };
  const Case cases[] = {{"BILDFTP", ftp.home(), false},
                        {"BILDFTP", ftp.home(), true},
                        {"BILDSFTP", sftp.home(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verbindung) + (c.secure ? " geschützt" : ""));
    ServerFile(c.home, "100100001.jpg", tools::MakeDemoPicture(64, 48, 1));
    ServerFile(c.home, "neu/100100002.jpg", tools::MakeDemoPicture(64, 48, 2));
    ServerFile(c.home, "neu/tief/100100003.jpg", tools::MakeDemoPicture(64, 48, 3));
    ServerFile(c.home, "leer.jpg", "");
    ServerFile(c.home, "..\\100100003.jpg", tools::MakeDemoPicture(64, 48, 4));
    ServerFile(c.home, "a\r\nb.jpg", tools::MakeDemoPicture(64, 48, 5));
    const vela::testing::LogMark mark = Mark();
    SetConfig(TBildImport::Class(), "",
              {"BILDERLOKAL=N", std::string("FTPVERBINDUNG=") + c.verbindung,
               "FTPZWISCHEN=" + zwischen.string(),
               std::string("SECUREDOWNLOAD=") + (c.secure ? "J" : "N")});
    TBildImport g;
    RunGenerator(g);
    EXPECT_THAT(Pictures(), ElementsAre("1001: 100100001.jpg", "1002: 100100002.jpg"));
    EXPECT_THAT(Tree(c.home), ElementsAre("..\\100100003.jpg", "a\r\nb.jpg", "leer.jpg",
                                          "neu/tief/100100003.jpg"));
    EXPECT_THAT(FileNames(zwischen), IsEmpty());
    const Lines archiv = FileNames(Archiv() / "Bildimport");
    ASSERT_THAT(archiv, SizeIs(3));
    EXPECT_THAT(archiv[0], MatchesRegex("100100001_[0-9]{14}\\.jpg"));
    EXPECT_THAT(archiv[1], MatchesRegex("100100002_[0-9]{14}\\.jpg"));
    EXPECT_THAT(archiv[2], MatchesRegex("leer_[0-9]{14}\\.jpg"));
    const Lines log = ErrorLines(host::LogLevel::Trace, mark);
    EXPECT_THAT(log, Contains(HasSubstr("TBildImport.Verarbeiten_Download: (connect) ")));
    EXPECT_THAT(log, Contains(HasSubstr("TBildImport.Verarbeiten_Download: (download) ")));
    EXPECT_THAT(log, Contains(HasSubstr("TBildImport.Verarbeiten_Download: (delete) ")));
    EXPECT_THAT(log, Contains(HasSubstr("TBildImport.Verarbeiten_Download: (disconnect) ")));
    // Names that are no single path component are refused; the listing ends a line at CR LF, so
    // neither part of such a name arrives.
    EXPECT_THAT(log, Contains(AllOf(HasSubstr("abgelehnt"), HasSubstr("100100003.jpg"))));
    EXPECT_THAT(log, Contains(AllOf(HasSubstr("abgelehnt"), HasSubstr("b.jpg"))));
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
    for (const std::string& line : ErrorLines(host::LogLevel::Trace)) {
      EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr(sftp.password()))));
    }
    // The next case starts afresh.
    for (const char* f : {"leer.jpg", "..\\100100003.jpg", "a\r\nb.jpg"}) {
      fs::remove(c.home / f);
    }
    fs::remove_all(c.home / "neu");
    fs::remove_all(Archiv() / "Bildimport");
    auto w = H().Admin().BeginWrite();
    w->Clear("article_pictures");
    w->Commit();
  }
}

// A session that dies in the middle of a file leaves the server's copy, and no part of it
// arrives locally.
TEST_F(ImportDownloadTest, ABrokenDownloadKeepsTheServerCopy) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#5903");
  SaveConnection(ftp.ConnectionFor(), "BILDFTP", ftp.password());
  std::string gross(48 << 20, '\0');
  std::mt19937 rnd(7);
  for (char& ch : gross) ch = static_cast<char>(rnd());
  ServerFile(ftp.home(), "100100001.jpg", gross);
  SetConfig(TBildImport::Class(), "",
            {"BILDERLOKAL=N", "FTPVERBINDUNG=BILDFTP", "FTPZWISCHEN=" + zwischen.string()});
  TBildImport g;
  bool dropped = false;
  g.SetOnProgress([&](framework::TVODOveerator&, const fs::path&, int32_t, int32_t, int32_t,
                      int32_t, const std::string&, bool&) {
    if (dropped) return;
    for (const std::string& name : FileNames(zwischen)) {
      if (host::SafeFile::IsTemporaryName(name) && fs::file_size(zwischen / name) > 0) {
        ftp.process().KillSessions();
        dropped = true;
      }
    }
  });
  RunGenerator(g);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(fs::file_size(ftp.home() / "100100001.jpg"), gross.size());
  EXPECT_THAT(FileNames(zwischen), IsEmpty());
  EXPECT_THAT(FileNames(Archiv() / "Bildimport"), IsEmpty());
  EXPECT_THAT(Pictures(), IsEmpty());
  EXPECT_THAT(MessageNumbers(), Contains(1008));
}

// Parcel-number files: booked ones end in "PANUDONE" below the intermediate folder, the others
// are archived with a time stamp; subfolders on the server are not visited.
TEST_F(ImportDownloadTest, ParcelNumbersFromFtp) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#6120");
  SaveConnection(ftp.ConnectionFor(), "PANUFTP", ftp.password());
  ServerFile(ftp.home(), "PAKET_S_DHL.txt", "0034\n0035\n");
  ServerFile(ftp.home(), "UNBEKANNT_S_DHL.txt", "1\n");
  ServerFile(ftp.home(), "PAKET_S_LEER.txt", "");
  ServerFile(ftp.home(), "unter/PAKET_S_GLS.txt", "9\n");
  SetConfig(TPaketnummernImport::Class(), "",
            {"PANULOKAL=N", "FTPVERBINDUNG=PANUFTP", "FTPZWISCHEN=" + zwischen.string()});
  TPaketnummernImport g;
  RunGenerator(g);
  EXPECT_THAT(Tree(ftp.home()), ElementsAre("PAKET_S_LEER.txt", "unter/PAKET_S_GLS.txt"));
  // The empty file books no number but is booked (and stays on the server).
  EXPECT_THAT(Tree(zwischen), ElementsAre("PANUDONE/PAKET_S_DHL.ERL", "PANUDONE/PAKET_S_LEER.ERL"));
  const Lines archiv = FileNames(Archiv());
  ASSERT_THAT(archiv, SizeIs(1));
  EXPECT_THAT(archiv[0], MatchesRegex("UNBEKANNT_S_DHL_[0-9]{14}\\.txt"));
  EXPECT_EQ(ReadFile(Archiv() / archiv[0]), "1\n");
  EXPECT_EQ(H().Admin().Count("parcel_number_bookings"), 2);
}

}  // namespace
}  // namespace vela::generators
