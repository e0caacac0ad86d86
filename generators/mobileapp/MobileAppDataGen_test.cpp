// The mobile-app export against a small suite whose files are laid out by hand in testdata/*.EXP
// (fixed fields, CR LF, Windows-1252), uploaded to real vsftpd and sshd servers on loopback.
//
// The journal of testdata/suite.json, with today 2026-03-10 (noon):
//   2026-03-08 branch 1: before the period
//   2026-03-09 branch 1: 09:15 10.00 x1 and 09:40 5.50 x2 (a line not booked counts too), 10:05
//              0.004 x0 (not written), 11:00 0.005 x0 (written as 0, half to even)
//   2026-03-09 branch 2 (client 2): 12:00 a return -20.00 x-1; 13:30 10 CHF at 1.10
//   2026-03-09 branch 3 (on the negative list), branch 99 (not in the branch table)
//   2026-03-10 branch 2: 08:30 20 CHF at the new rate 1.20; 10:00 and 10:30 in USD, which has no
//              rate (one error, the values unconverted)
//   2026-03-10 branch 1: 18:10 0.025 x0 (2.5 hundredths: 2), 19:59:59 1.015 x1 (101.5: 102)
//   comparison (2025-03-10 to 2025-03-11): branch 1 100.00 x4; branch 2 30 CHF at 0.95; the lines
//              of 2025-03-09 and 2025-03-12 lie outside.
#include "generators/mobileapp/MobileAppDataGen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <random>

#include "host/Host.h"
#include "host/Pictures.h"
#include "host/SafeFile.h"
#include "host/sqlite/Database.h"
#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoPictures.h"

namespace vela::generators {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using vela::testing::FileHolds;
using vela::testing::FileNames;
using vela::testing::FtpServer;
using vela::testing::Lines;
using vela::testing::ReadFile;
using vela::testing::SftpServer;
namespace fs = std::filesystem;

const fs::path kTestData = MOBILEAPP_TESTDATA;
using G = TORB_Mobile_App_DataGen;

platform::Clock::time_point Mittag(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return platform::Clock::from_time_t(std::mktime(&t));
}

// Writes a file into a server's area, owned by the server's user (who must rename and delete it).
void ServerFile(const fs::path& home, const fs::path& rel, std::string_view bytes) {
  struct stat st {};
  ASSERT_EQ(::stat(home.c_str(), &st), 0);
  fs::path at = home;
  for (const fs::path& part : rel.parent_path()) {
    at /= part;
    fs::create_directories(at);
    ASSERT_EQ(::chown(at.c_str(), st.st_uid, st.st_gid), 0);
  }
  vela::testing::WriteFile(home / rel, bytes);
  ASSERT_EQ(::chown((home / rel).c_str(), st.st_uid, st.st_gid), 0);
}

// The settings of the two-day run: interval 1 with the comparison period, branch 3 left out, a
// password with blanks around it, client 2 not in app 2.
const Lines kZweiTage = {"EXPORTINTERVALL=1",
                         "EXPORTVERGLEICH=J",
                         "EXPORTFILNEG=3",
                         "PASSWORT= geheim ",
                         "LIZNRMAND=1-101#1;2-202#1;1-101#2;1-101#3;2-202#3",
                         "FTPVERBINDUNG="};

class MobileAppTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }

  void SaveConnection(host::Connection c, const std::string& name, const std::string& secret) {
    c.name = name;
    c.secret_ref = H().Secrets().Put("connections/" + c.name, secret);
    H().Connections().Save(c);
  }
  fs::path Daten(int k) {
    return Folder("MDEData") / ("LizNr_" + std::to_string(k) + "_IOSDATA.EXP");
  }
  // Everything below a folder, as relative paths, sorted.
  static Lines Tree(const fs::path& dir) {
    Lines out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      out.push_back(it->path().lexically_relative(dir).string() + (it->is_directory() ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Whole files, locally and on the server, for the cases of the header, a run of today only with
// every client in every app and a blanks-only password, and a run without any sales.
TEST_F(MobileAppTest, WholeFilesAreUploadedPerApp) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#3131");
  SaveConnection(ftp.ConnectionFor(), "KWAFTPDFÜ", ftp.password());
  struct Fall {
    const char* name;
    platform::Clock::time_point heute;
    Lines config;
    std::array<const char*, 3> erwartet;  // per app
    int status;
    Lines fehler;  // substrings of the error lines, in order
  };
  const Fall faelle[] = {
      {"zwei Tage",
       Mittag(2026, 3, 10),
       kZweiTage,
       {"zwei-tage-app1.EXP", "zwei-tage-app2.EXP", "zwei-tage-app1.EXP"},
       1,
       {"Kein Kurs für \"USD\" am 2026-03-10"}},
      {"heute",
       Mittag(2026, 3, 10),
       {"EXPORTINTERVALL=0", "PASSWORT=   "},
       {"heute.EXP", "heute.EXP", "heute.EXP"},
       1,
       {"Kein Kurs für \"USD\" am 2026-03-10"}},
      {"ohne Umsatz",
       Mittag(2027, 6, 1),
       {"EXPORTINTERVALL=5", "EXPORTVERGLEICH=J", "PASSWORT=x"},
       {"ohne-umsatz.EXP", "ohne-umsatz.EXP", "ohne-umsatz.EXP"},
       0,
       {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    platform::FixedClock uhr(f.heute);
    SetConfig(G::Class(), "APP", f.config);
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(G::Class(), "app"), f.status);
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      const std::string erwartet = ReadFile(kTestData / f.erwartet[static_cast<size_t>(k - 1)]);
      EXPECT_TRUE(FileHolds(Daten(k), erwartet));
      EXPECT_TRUE(FileHolds(ftp.home() / ("APP_" + std::to_string(k)) / "IOSDATA.EXP", erwartet));
    }
    EXPECT_THAT(Tree(ftp.home()),
                ElementsAre("APP_1/", "APP_1/IOSDATA.EXP", "APP_2/", "APP_2/IOSDATA.EXP", "APP_3/",
                            "APP_3/IOSDATA.EXP", "APP_Bilder/"));
    const Lines fehler = ErrorLines(host::LogLevel::Error, mark);
    ASSERT_THAT(fehler, SizeIs(f.fehler.size()));
    for (size_t i = 0; i < f.fehler.size(); ++i) {
      EXPECT_THAT(fehler[i],
                  AllOf(vela::testing::LoggedUnder("TORB_Mobile_App_DataGen.Waehrung_Umrechnen"),
                        HasSubstr(f.fehler[i])));
    }
    if (f.config == kZweiTage) {
      // The branch that the table lacks (a line of 2026-03-09): one warning.
      EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
                  Contains(HasSubstr("Filiale 99 steht nicht in der Filialtabelle")));
    }
    for (const std::string& line : ErrorLines(host::LogLevel::Trace, mark)) {
      EXPECT_THAT(line, AllOf(Not(HasSubstr(ftp.password())), Not(HasSubstr("geheim"))));
    }
  }
  EXPECT_THAT(FileNames(Folder("MDEData")),
              ElementsAre("LizNr_1_IOSDATA.EXP", "LizNr_2_IOSDATA.EXP", "LizNr_3_IOSDATA.EXP"));
}

// FTPS and SFTP deliver the same; an unknown connection fails the run and nothing arrives.
TEST_F(MobileAppTest, TransportsAndAnUnknownConnection) {
  platform::FixedClock uhr(Mittag(2026, 3, 10));
  FtpServer ftps(FtpServer::kTls, "Ftps-Geheim#2727");
  SftpServer sftp("Sftp-Geheim#2828");
  SaveConnection(ftps.ConnectionFor(), "APPFTPS", ftps.password());
  SaveConnection(sftp.ConnectionFor(), "APPSFTP", sftp.password());
  for (const auto& [name, home] :
       {std::pair<std::string, fs::path>{"APPFTPS", ftps.home()}, {"APPSFTP", sftp.home()}}) {
    SCOPED_TRACE(name);
    Lines config = kZweiTage;
    config.back() = "FTPVERBINDUNG=" + name;
    SetConfig(G::Class(), "", config);
    EXPECT_EQ(RunBatch(G::Class(), ""), 1);  // the missing USD rate
    EXPECT_TRUE(
        FileHolds(home / "APP_2" / "IOSDATA.EXP", ReadFile(kTestData / "zwei-tage-app2.EXP")));
    EXPECT_TRUE(
        FileHolds(home / "APP_3" / "IOSDATA.EXP", ReadFile(kTestData / "zwei-tage-app1.EXP")));
    EXPECT_TRUE(fs::is_directory(home / "APP_Bilder"));
  }
  // A second run over existing folders replaces the files.
  EXPECT_EQ(RunBatch(G::Class(), ""), 1);
  EXPECT_TRUE(
      FileHolds(sftp.home() / "APP_1" / "IOSDATA.EXP", ReadFile(kTestData / "zwei-tage-app1.EXP")));

  Lines config = kZweiTage;
  config.back() = "FTPVERBINDUNG=GIBTESNICHT";
  SetConfig(G::Class(), "", config);
  fs::remove_all(sftp.home() / "APP_1");
  const auto mark = Mark();
  EXPECT_EQ(RunBatch(G::Class(), ""), 1);
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              Contains(AllOf(vela::testing::LoggedUnder("TORB_Mobile_App_DataGen.UploadData"),
                             HasSubstr("GIBTESNICHT"))));
  EXPECT_FALSE(fs::exists(sftp.home() / "APP_1"));
}

// What stops the upload: a file of an app missing, a section that fails in the middle of the
// journal, a password or a number wider than its field. Nothing goes out, and no file is left
// that the next upload could take for complete.
TEST_F(MobileAppTest, NothingIsUploadedAfterAFailure) {
  platform::FixedClock uhr(Mittag(2026, 3, 10));
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#4545");
  SaveConnection(ftp.ConnectionFor(), "KWAFTPDFÜ", ftp.password());

  // App 2 of 3 has no file: nothing goes up, not even app 1's.
  {
    struct Offen : G {
      using G::UploadData;
    };
    SetConfig(G::Class(), "", kZweiTage);
    Offen g;
    g.Init("");
    vela::testing::WriteFile(Daten(1), "eins");
    vela::testing::WriteFile(Daten(3), "drei");
    const auto mark = Mark();
    g.UploadData();
    g.Done("");
    EXPECT_THAT(Tree(ftp.home()), IsEmpty());
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                ElementsAre(AllOf(vela::testing::LoggedUnder("TORB_Mobile_App_DataGen.UploadData"),
                                  HasSubstr("LizNr_2_IOSDATA.EXP fehlt"))));
  }

  struct Fall {
    const char* name;
    Lines config;
    std::string json;  // more suite data
    std::string sql;   // a change the interchange file cannot make
    std::string fehler;
  };
  const std::string zu_lang(33, 'p');
  const Fall faelle[] = {
      {"Passwort zu lang", {"PASSWORT=" + zu_lang}, "", "", "Passwort ist breiter als 32"},
      {"Filialnummer zu lang",
       {"EXPORTINTERVALL=1"},
       R"({"branches":[{"branch_no":12345,"name":"Groß","client_no":1}]})",
       "",
       "FilialNr ist breiter als 4 Zeichen: \"12345\""},
      {"Journal bricht ab",
       {"EXPORTINTERVALL=1"},
       "",
       "UPDATE sales_journal SET time = 'xx:00:00' WHERE id = 10",
       "Ungültige Uhrzeit"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    if (!f.json.empty()) Import(f.json);
    if (!f.sql.empty()) {
      host::sqlite::Database db(suite.home() / "suite.db", host::sqlite::Database::Mode::kExisting);
      db.Exec(f.sql);
    }
    SetConfig(G::Class(), "", f.config);
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(G::Class(), ""), 1);
    const Lines fehler = ErrorLines(host::LogLevel::Error, mark);
    EXPECT_THAT(fehler, Contains(HasSubstr(f.fehler)));
    EXPECT_THAT(fehler, Contains(HasSubstr("es wird nichts hochgeladen")));
    for (const std::string& line : ErrorLines(host::LogLevel::Trace, mark))
      EXPECT_THAT(line, Not(HasSubstr(zu_lang)));
    EXPECT_THAT(Tree(ftp.home()), IsEmpty());
    EXPECT_THAT(FileNames(Folder("MDEData")), IsEmpty());
  }
}

// Without apps there is no file and no upload, with a warning; the picture intake still runs.
TEST_F(MobileAppTest, NoAppsStillTakesInPictures) {
  Import(R"({"program_context":[{"context_text":"VELA","client_no":1,"client_code":"01",
     "customer_name":"T","default_currency_code":"EUR","home_currency_code":"EUR",
     "default_tax_country":"DE","session_suffix":"T1","booking_stamp":"TEST","app_count":0}]})");
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#5656");
  SaveConnection(ftp.ConnectionFor(), "KWAFTPDFÜ", ftp.password());
  ServerFile(ftp.home(), "APP_Bilder/Startbild.jpg", tools::MakeDemoPicture(16, 16, 1));
  SetConfig(G::Class(), "", kZweiTage);
  const auto mark = Mark();
  EXPECT_EQ(RunBatch(G::Class(), ""), 0);
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
              Contains(HasSubstr("keine Apps: keine Datei, kein Upload")));
  EXPECT_THAT(FileNames(Folder("MDEData")), IsEmpty());
  EXPECT_THAT(Tree(ftp.home()), ElementsAre("APP_Bilder/"));
  EXPECT_THAT(FileNames(H().FileSys().FolderByKind(44)), ElementsAre("Startbild.jpg"));
}

// Reading the settings: unparsable values and entries, the defaults, the assignment of every
// client to every app when none is stored; writing keeps the table's order.
TEST_F(MobileAppTest, SettingsReadAndWritten) {
  SetConfig(G::Class(), "ALT",
            {"EXPORTINTERVALL=zwei", "EXPORTFILNEG=1; x ;7", "PASSWORT= a b ",
             "LIZNRMAND=1-101#2;kaputt;2-202#", "FTPVERBINDUNG=  "});
  const auto mark = Mark();
  {
    G g;
    g.Init("alt");
    EXPECT_EQ(g.ExportIntervall(), 0);
    EXPECT_FALSE(g.ExportVergleichdaten());
    EXPECT_EQ(g.Filial_NegativListe(), (std::vector<int>{1, 7}));
    EXPECT_EQ(g.Passwort(), " a b ");
    EXPECT_EQ(g.Optionen().Anzahl_Apps, 3);
    EXPECT_EQ(g.Optionen().LizNrMand_Zuordnung, (std::vector<TORB_LizNrMand>{{{1, 101}, 2}}));
    EXPECT_TRUE(g.MandLizNr_ausgewaehlt({1, 101}, 2));
    EXPECT_FALSE(g.MandLizNr_ausgewaehlt({1, 101}, 1));
    EXPECT_FALSE(g.Filial_Check(7));
    EXPECT_TRUE(g.Filial_Check(3));
    EXPECT_EQ(g.Optionen().FTP_Verbindung, "KWAFTPDFÜ");
    g.Done("alt");
  }
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
              ElementsAre(HasSubstr("Eintrag übergangen: \" x \""),
                          HasSubstr("Eintrag übergangen: \"kaputt\""),
                          HasSubstr("Eintrag übergangen: \"2-202#\"")));
  EXPECT_EQ(StoredConfig(G::Class(), "ALT"),
            (Lines{"EXPORTINTERVALL=0", "EXPORTVERGLEICH=N", "EXPORTFILNEG=1;7", "PASSWORT= a b ",
                   "LIZNRMAND=1-101#2", "FTPVERBINDUNG=KWAFTPDFÜ"}));
  {
    SetConfig(G::Class(), "LEER", {"EXPORTINTERVALL=14", "EXPORTVERGLEICH=J"});
    G g;
    g.Init("leer");
    EXPECT_EQ(g.ExportIntervall(), 14);
    EXPECT_TRUE(g.ExportVergleichdaten());
    EXPECT_EQ(G::ZuordnungText(g.Optionen().LizNrMand_Zuordnung),
              "1-101#1;2-202#1;1-101#2;2-202#2;1-101#3;2-202#3");
    g.Done("leer");
  }
  const auto& b = G::Einstellungen();
  EXPECT_TRUE(b.Check("EXPORTFILNEG", "1;7").readable);
  EXPECT_FALSE(b.Check("EXPORTFILNEG", "1;x").readable);
  EXPECT_FALSE(b.Check("LIZNRMAND", "1-2").readable);
  EXPECT_FALSE(b.Check("EXPORTINTERVALL", "-1").readable);
  EXPECT_TRUE(b.Check("FTPVERBINDUNG", "").readable);
  EXPECT_FALSE(b.Check("ANZAHLAPPS", "3").declared);
}

// The roundings of the file: to ten-thousandths and from them to hundredths, halves to even.
TEST(MobileAppRounding, HalvesGoToEven) {
  const std::pair<int64_t, int64_t> hundertstel[] = {
      {0, 0},       {49, 0},  {50, 0},    {51, 1},    {150, 2},   {250, 2},
      {10150, 102}, {-50, 0}, {-150, -2}, {-151, -2}, {-149, -1}, {-2000 * 100, -2000}};
  for (const auto& [z, h] : hundertstel) EXPECT_EQ(G::Hundertstel(z), h) << z;
  const std::pair<double, int64_t> zehntausendstel[] = {
      {0.004, 40},          {0.005, 50},   {0.00005, 0},   {0.00015, 2},         {1.015, 10150},
      {10.0 * 1.1, 110000}, {-0.00005, 0}, {-0.00015, -2}, {30.0 * 0.95, 285000}};
  for (const auto& [v, z] : zehntausendstel) EXPECT_EQ(G::Zehntausendstel(v), z) << v;
  EXPECT_EQ(host::ComparisonDate(std::chrono::sys_days{std::chrono::year{2026} / 3 / 10}),
            std::chrono::sys_days{std::chrono::year{2025} / 3 / 11});
}

// ---- the picture intake ----

constexpr const char* kArtikel = R"({
 "goods_group_systems": [{"key": "EIGEN", "name": "Eigen", "pattern": "112233", "is_default": true}],
 "goods_groups": [{"system_key": "EIGEN", "number": "110100", "text": "Damen Pumps"}],
 "size_runs": [{"id": "000", "text": "ohne Größen"}],
 "articles": [
  {"id": 1001, "client_no": 1, "article_number": "100100001", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1002, "client_no": 1, "article_number": "100100002", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"},
  {"id": 1003, "client_no": 1, "article_number": "100100003", "type_code": "1", "goods_group_no": "110100", "size_run_id": "000"}],
 "bookings": [{"booking_no": "V00000000001", "article_id": 1002, "date": "2026-01-05"}],
 "article_numbers": [{"article_id": 1002, "booking_no": "V00000000001", "manufacturer_no": "H-77", "seq": 1}],
 "foreign_numbers": [{"article_id": 1001, "kind": 7, "number": "12-345"},
                     {"article_id": 1003, "kind": 7, "number": "12-345"}],
 "system_parameters": [{"key": "BILDMAXX", "type": "int", "value": 40},
                       {"key": "BILDMAXY", "type": "int", "value": 30},
                       {"key": "BILDQUAL", "type": "int", "value": 1}]
})";

class AppPicturesTest : public MobileAppTest {
 protected:
  void SetUp() override {
    MobileAppTest::SetUp();
    Import(kArtikel);
    SetConfig(G::Class(), "", {"FTPVERBINDUNG=ANDERE"});
  }
  fs::path L() { return H().FileSys().FolderByKind(44); }
  Lines Pictures() {
    Lines out;
    auto rd = H().Data().ArticlePictures();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ArticlePicture& p = rd->Current();
      host::TLeadGraphic g;
      g.LoadFromBuffer(H().Data().PictureData(p.id));
      out.push_back(std::to_string(p.article_id) + ": " + p.file_name + " " +
                    std::to_string(g.Width()) + "x" + std::to_string(g.Height()));
    }
    return out;
  }
  Lines PairBookings() {
    Lines out;
    auto rd = H().Data().PairPictureBookings();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      out.push_back(std::to_string(rd->Current().article_id) + " " + rd->Current().pair + " " +
                    rd->Current().file_name);
    }
    return out;
  }
};

// Every name form from FTP and SFTP: what contains "art" is fetched (ART_1.jpg is not), the
// server copies go; product ids and manufacturer numbers are booked within BILDMAXX x BILDMAXY
// and leave the folder, number pairs are booked once and stay; what cannot be booked stays.
TEST_F(AppPicturesTest, EveryNameForm) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#6767");
  SftpServer sftp("Sftp-Geheim#6868");
  const std::string bild = tools::MakeDemoPicture(64, 48, 2);
  for (const auto& [art, home] : {std::pair<int, fs::path>{0, ftp.home()}, {1, sftp.home()}}) {
    SCOPED_TRACE(art == 0 ? "FTP" : "SFTP");
    SaveConnection(art == 0 ? ftp.ConnectionFor() : sftp.ConnectionFor(), "KWAFTPDFÜ",
                   art == 0 ? ftp.password() : sftp.password());
    const Lines namen = {
        "art_1-1001-0_20260301120000.jpg",     // product id
        "herstart_h-77_20260301120001.png",    // manufacturer's number, any case, PNG name
        "noart_0012_0345_20260301120002.jpg",  // pair 12-345: the last of two articles
        "Startbild.jpg",                       // contains "art": fetched, not booked
        "herstart_kurz.jpg",                   // under 24 characters
        "noart_0012_0345_2026.jpg",            // not 30 characters
        "art_9-9999-0_unbekannt.jpg",          // unknown product
        "art_1-1002-0_defekt.jpg",             // no picture inside
    };
    for (const std::string& n : namen) {
      ServerFile(home, "APP_Bilder/" + n,
                 n.find("defekt") != std::string::npos ? "kein Bild" : bild);
    }
    ServerFile(home, "APP_Bilder/ART_1.jpg", bild);
    ServerFile(home, "APP_Bilder/..\\art_x.jpg", bild);
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(G::Class(), ""), 1);  // the upload's connection is unknown
    EXPECT_THAT(Tree(home),
                ElementsAre("APP_Bilder/", "APP_Bilder/..\\art_x.jpg", "APP_Bilder/ART_1.jpg"));
    EXPECT_THAT(Pictures(), ElementsAre("1001: art_1-1001-0_20260301120000.jpg 40x30",
                                        "1002: herstart_h-77_20260301120001.png 40x30"));
    EXPECT_THAT(PairBookings(), ElementsAre("1003 12-345 noart_0012_0345_20260301120002.jpg"));
    EXPECT_THAT(FileNames(L()),
                ElementsAre("Startbild.jpg", "art_1-1002-0_defekt.jpg",
                            "art_9-9999-0_unbekannt.jpg", "herstart_kurz.jpg",
                            "noart_0012_0345_2026.jpg", "noart_0012_0345_20260301120002.jpg"));
    const Lines fehler = ErrorLines(host::LogLevel::Error, mark);
    EXPECT_THAT(fehler,
                ElementsAre(vela::testing::LoggedUnder("TORB_Mobile_App_DataGen.UploadData")));
    EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
                AllOf(Contains(HasSubstr("abgelehnt")),
                      Contains(HasSubstr("art_1-1002-0_defekt.jpg: kein Bild")),
                      Contains(HasSubstr("art_9-9999-0_unbekannt.jpg: kein Artikel gefunden"))));

    // The next run books the pair again without a second booking; a name already in the folder
    // stays on the server.
    ServerFile(home, "APP_Bilder/Startbild.jpg", "neuer");
    EXPECT_EQ(RunBatch(G::Class(), ""), 1);
    EXPECT_THAT(PairBookings(), SizeIs(1));
    EXPECT_TRUE(FileHolds(home / "APP_Bilder" / "Startbild.jpg", "neuer"));
    EXPECT_EQ(ReadFile(L() / "Startbild.jpg"), bild);

    for (const std::string& n : FileNames(L())) fs::remove(L() / n);
    fs::remove_all(home / "APP_Bilder");
    auto w = H().Admin().BeginWrite();
    w->Clear("article_pictures");
    w->Clear("pair_picture_bookings");
    w->Commit();
  }
}

// A product-id file and a manufacturer's-number file wait together: both are booked in one run.
// Without "APP_Bilder" on the server nothing is fetched, and nothing fails.
TEST_F(AppPicturesTest, BothQueuesRunAndNoFolderIsNoError) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#7878");
  SaveConnection(ftp.ConnectionFor(), "KWAFTPDFÜ", ftp.password());
  const std::string bild = tools::MakeDemoPicture(64, 48, 3);
  vela::testing::WriteFile(L() / "art_unbekannt_20260301120000.jpg", bild);
  vela::testing::WriteFile(L() / "herstart_H-77_20260301120001.jpg", bild);
  ServerFile(ftp.home(), "andere/art_1-1001-0_1.jpg", bild);
  SetConfig(G::Class(), "", {"FTPVERBINDUNG=KWAFTPDFÜ"});
  Import(R"({"program_context":[{"context_text":"VELA","client_no":1,"client_code":"01",
     "customer_name":"T","default_currency_code":"EUR","home_currency_code":"EUR",
     "default_tax_country":"DE","session_suffix":"T1","booking_stamp":"TEST","app_count":0}]})");
  const auto mark = Mark();
  EXPECT_EQ(RunBatch(G::Class(), ""), 0);
  EXPECT_THAT(Pictures(), ElementsAre("1002: herstart_H-77_20260301120001.jpg 40x30"));
  EXPECT_THAT(FileNames(L()), ElementsAre("art_unbekannt_20260301120000.jpg"));
  EXPECT_THAT(Tree(ftp.home()), ElementsAre("andere/", "andere/art_1-1001-0_1.jpg"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
}

// A session that dies in the middle of a picture leaves the server's copy whole, and nothing of
// it is booked.
TEST_F(AppPicturesTest, ABrokenDownloadKeepsTheServerCopy) {
  FtpServer ftp(FtpServer::kPlain, "Ftp-Geheim#8989");
  SaveConnection(ftp.ConnectionFor(), "KWAFTPDFÜ", ftp.password());
  std::string gross(48 << 20, '\0');
  std::mt19937 rnd(7);
  for (char& ch : gross) ch = static_cast<char>(rnd());
  ServerFile(ftp.home(), "APP_Bilder/art_1-1001-0_gross.jpg", gross);
  Import(R"({"program_context":[{"context_text":"VELA","client_no":1,"client_code":"01",
     "customer_name":"T","default_currency_code":"EUR","home_currency_code":"EUR",
     "default_tax_country":"DE","session_suffix":"T1","booking_stamp":"TEST","app_count":0}]})");
  G g;
  bool dropped = false;
  g.SetOnProgress([&](framework::TVODOveerator&, const fs::path&, int32_t, int32_t, int32_t,
                      int32_t, const std::string&, bool&) {
    if (dropped) return;
    for (const std::string& name : FileNames(L())) {
      if (host::SafeFile::IsTemporaryName(name) && fs::file_size(L() / name) > 0) {
        ftp.process().KillSessions();
        dropped = true;
      }
    }
  });
  RunGenerator(g, "", true);
  EXPECT_TRUE(dropped);
  const Lines server = FileNames(ftp.home() / "APP_Bilder");
  ASSERT_THAT(server, SizeIs(1));
  EXPECT_EQ(fs::file_size(ftp.home() / "APP_Bilder" / server[0]), gross.size());
  EXPECT_THAT(FileNames(L()), IsEmpty());
  EXPECT_THAT(Pictures(), IsEmpty());
}

}  // namespace
}  // namespace vela::generators
