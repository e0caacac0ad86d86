// The footfall export against a small journal whose lines are worked out by hand in the expected
// files (testdata/*.csv): whole files, period kinds, settings, and the upload to a real vsftpd.
#include "generators/staffplanning/FreqMess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "host/Host.h"
#include "host/testing/FtpServer.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::FileHolds;
using vela::testing::Lines;
using vela::testing::ReadFile;
namespace fs = std::filesystem;

const fs::path kTestData = FREQMESS_TESTDATA;

// Noon local time of a date, for the program's clock.
platform::Clock::time_point Mittag(int y, unsigned m, unsigned d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = static_cast<int>(m) - 1;
  t.tm_mday = static_cast<int>(d);
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return platform::Clock::from_time_t(std::mktime(&t));
}

std::chrono::year_month_day Tag(int y, unsigned m, unsigned d) {
  return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

class TFreqMessTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }

  fs::path Ausgabe(const std::string& name) { return suite.dir() / "export" / name; }
};

// Three branches in settings order 2, 1, 7 (7 without GLN), two days, 09:00 to 20:00: 66 lines.
// The file shows sales at exactly 09:00 (counted) and 20:00 (not), two lines of one receipt in a
// slot and one receipt in two slots, a cancelled receipt, a line not booked, an unselected
// branch, the same till and receipt in two branches, 1234.5 as "1234.50" whatever the suite's
// decimal separator and the process's locale, 1.005 and 0.145 rounded from their decimal form,
// a negative sum.
TEST_F(TFreqMessTest, WritesEveryHourOfEveryDayAndBranch) {
  fs::create_directories(Ausgabe(""));
  vela::testing::WriteFile(Ausgabe("frequenz.csv"), "alte Datei\r\n");
  // A German locale of the process (decimal comma), made for the test from glibc's sources.
  const fs::path locales = suite.dir() / "locales";
  fs::create_directories(locales);
  ASSERT_EQ(std::system(("localedef -i de_DE -f UTF-8 " + (locales / "de_DE.UTF-8").string() +
                         " > /dev/null 2>&1")
                            .c_str()),
            0);
  const char* vorher = std::setlocale(LC_ALL, nullptr);
  const std::string alt = vorher ? vorher : "C";
  ::setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  SetConfig(TFreqMess::Class(), "LAUF",
            {"EXPORTDATEINAME= " + Ausgabe("frequenz.csv").string() + " ", "EXPMEDIUM=DISC",
             "FILIALE0=2", "FILIALE1=1", "FILIALE2=7", "UHRVON=09:00", "UHRBIS=20:00:00",
             "ZEITRART=VB", "DATUMVON=02.03.2026", "ZDATUMBIS=03.03.2026"});
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "lauf"), 0);
  std::setlocale(LC_ALL, alt.c_str());
  ::unsetenv("LOCPATH");
  EXPECT_TRUE(FileHolds(Ausgabe("frequenz.csv"), ReadFile(kTestData / "zwei-tage.csv")));
  EXPECT_THAT(vela::testing::FileNames(Ausgabe("")), ElementsAre("frequenz.csv"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning), IsEmpty());
}

// A window from 09:30 makes the hours 09 to 18; sales from 19:00 on make slots of their own,
// after the others, in the order the journal reaches them (branch 2's line comes first).
TEST_F(TFreqMessTest, SlotsOutsideTheMadeHoursFollowInJournalOrder) {
  SetConfig(TFreqMess::Class(), "HALB",
            {"EXPORTDATEINAME=" + Ausgabe("halb.csv").string(), "FILIALE0=1", "FILIALE1=2",
             "FILIALE2=abc", "FILIALE3=1", "UHRVON=09:30", "UHRBIS=19:30", "DATUMVON=02.03.2026",
             "ZDATUMBIS=02.03.2026"});
  fs::create_directories(Ausgabe(""));
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "halb"), 0);
  EXPECT_TRUE(FileHolds(Ausgabe("halb.csv"), ReadFile(kTestData / "fenster-halb.csv")));
}

// Branch numbers outside three digits are written in full; a GLN that would break the file's
// fields fails the run without a file.
TEST_F(TFreqMessTest, BranchNumbersAndUnsafeGln) {
  Import(R"({"branches":[{"branch_no":1234,"name":"Lager","client_no":1},
                          {"branch_no":5,"name":"Kaputt","client_no":1,"gln":"40,1\r\n"}],
             "sales_journal":[{"id":30,"client_code":"01","date":"2026-03-05","time":"10:00:00",
               "till_no":1,"receipt_no":1,"position":1,"branch_no":1234,"record_kind":"A9",
               "booking_flag":" ","size_position":0,"cost_value":0,"sales_value":-1.5,
               "quantity":-1}]})");
  fs::create_directories(Ausgabe(""));
  SetConfig(TFreqMess::Class(), "GROSS",
            {"EXPORTDATEINAME=" + Ausgabe("gross.csv").string(), "FILIALE0=1234", "UHRVON=10:00",
             "UHRBIS=11:00", "DATUMVON=05.03.2026", "ZDATUMBIS=05.03.2026"});
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "gross"), 0);
  EXPECT_TRUE(FileHolds(Ausgabe("gross.csv"), "1234,2026-03-05,10,1,-1.50,-1,0\r\n"));

  SetConfig(TFreqMess::Class(), "KAPUTT",
            {"EXPORTDATEINAME=" + Ausgabe("kaputt.csv").string(), "FILIALE0=5", "UHRVON=10:00",
             "UHRBIS=11:00", "DATUMVON=05.03.2026", "ZDATUMBIS=05.03.2026"});
  const auto mark = Mark();
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "kaputt"), 1);
  EXPECT_FALSE(fs::exists(Ausgabe("kaputt.csv")));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(vela::testing::LoggedUnder("TFreqMess.SaveFileEnsure")));
}

// A cancel while the journal is counted leaves no file: the old export went at the start, and
// nothing new is written. A run after it writes the whole file again.
TEST_F(TFreqMessTest, CancelLeavesNoFile) {
  fs::create_directories(Ausgabe(""));
  vela::testing::WriteFile(Ausgabe("frequenz.csv"), "alte Datei\r\n");
  SetConfig(TFreqMess::Class(), "",
            {"EXPORTDATEINAME=" + Ausgabe("frequenz.csv").string(), "FILIALE0=2", "FILIALE1=1",
             "FILIALE2=7", "UHRVON=09:00", "UHRBIS=20:00", "DATUMVON=02.03.2026",
             "ZDATUMBIS=03.03.2026"});
  TFreqMess g;
  int gruppen = 0;
  g.SetOnProgress([&](framework::TVODOveerator&, const fs::path&, int32_t, int32_t, int32_t,
                      int32_t set_count, const std::string&, bool& abort) {
    if (set_count > 0 && ++gruppen == 2) abort = true;
  });
  RunGenerator(g, "", true);
  EXPECT_TRUE(g.Abort());
  EXPECT_GE(gruppen, 2);
  EXPECT_THAT(vela::testing::FileNames(Ausgabe("")), IsEmpty());

  TFreqMess wieder;
  RunGenerator(wieder, "", true);
  EXPECT_FALSE(wieder.Abort());
  EXPECT_TRUE(FileHolds(Ausgabe("frequenz.csv"), ReadFile(kTestData / "zwei-tage.csv")));
}

// No file name: the message of the dialog checks, and the run fails; so does a period too long.
TEST_F(TFreqMessTest, UnusableSettingsFailTheRun) {
  SetConfig(TFreqMess::Class(), "LEER",
            {"EXPORTDATEINAME=  ", "FILIALE0=1", "UHRVON=09:00", "UHRBIS=10:00",
             "DATUMVON=02.03.2026", "ZDATUMBIS=02.03.2026"});
  const auto mark = Mark();
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "leer"), 1);
  auto m = Messages(mark);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].group, "STANDARD");
  EXPECT_EQ(m[0].number, 994);
  EXPECT_THAT(m[0].text, HasSubstr("Bitte wählen Sie einen Dateinamen."));

  // A period of more than ten years is refused before anything is counted or written.
  fs::create_directories(Ausgabe(""));
  SetConfig(TFreqMess::Class(), "LANG",
            {"EXPORTDATEINAME=" + Ausgabe("lang.csv").string(), "FILIALE0=1", "UHRVON=09:00",
             "UHRBIS=10:00", "DATUMVON=01.01.2015", "ZDATUMBIS=02.01.2026"});
  const auto lang = Mark();
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "lang"), 1);
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, lang),
              ElementsAre(::testing::AllOf(
                  vela::testing::LoggedUnder("TFreqMess.Erzeuge_Daten_Anzahl_Bons"),
                  HasSubstr("länger als 3660 Tage"))));
  EXPECT_FALSE(fs::exists(Ausgabe("lang.csv")));
}

// The period kinds by the day of the run: last week from every weekday, the last n days, and
// from/to.
TEST_F(TFreqMessTest, PeriodKinds) {
  struct Fall {
    TFreqMessZeitraumArt art;
    std::chrono::year_month_day heute, von, bis;
  };
  const Fall faelle[] = {
      // Monday 2026-03-09 to Sunday 2026-03-15: the week of 2 to 8 March.
      {fmzaLetzteWoche, Tag(2026, 3, 9), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 10), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 11), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 12), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 13), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 14), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      {fmzaLetzteWoche, Tag(2026, 3, 15), Tag(2026, 3, 2), Tag(2026, 3, 8)},
      // Across a year's end.
      {fmzaLetzteWoche, Tag(2026, 1, 1), Tag(2025, 12, 22), Tag(2025, 12, 28)},
      // The 7 days up to yesterday, across a month's end.
      {fmzaAnzahlTage, Tag(2026, 3, 3), Tag(2026, 2, 24), Tag(2026, 3, 2)},
      {fmzaVonBisDatum, Tag(2026, 3, 3), Tag(2026, 2, 1), Tag(2026, 2, 3)},
  };
  for (const Fall& f : faelle) {
    platform::FixedClock uhr(Mittag(static_cast<int>(f.heute.year()),
                                    static_cast<unsigned>(f.heute.month()),
                                    static_cast<unsigned>(f.heute.day())));
    TFreqMess g;
    g.SetZeitraumArt(f.art);
    g.SetDatumVon(Tag(2026, 2, 1));
    g.SetDatumBis(Tag(2026, 2, 3));
    const auto z = g.Zeitraum_Bestimmen();
    EXPECT_EQ(z.von, f.von) << platform::FormatDate(f.heute, "yyyy-mm-dd");
    EXPECT_EQ(z.bis, f.bis) << platform::FormatDate(f.heute, "yyyy-mm-dd");
  }
}

// A run over last week by the run's day: the journal's lines of 2 to 8 March count, those of
// 1 March do not.
TEST_F(TFreqMessTest, LastWeekRun) {
  platform::FixedClock uhr(Mittag(2026, 3, 12));
  SetConfig(TFreqMess::Class(), "WOCHE",
            {"EXPORTDATEINAME=" + Ausgabe("woche.csv").string(), "FILIALE0=1", "UHRVON=10:00",
             "UHRBIS=11:00", "ZEITRART=LW"});
  fs::create_directories(Ausgabe(""));
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "woche"), 0);
  EXPECT_TRUE(FileHolds(Ausgabe("woche.csv"),
                        "4012345000009,2026-03-02,10,1,0.15,1,0\r\n"
                        "4012345000009,2026-03-03,10,0,0.00,0,0\r\n"
                        "4012345000009,2026-03-04,10,1,6.00,1,0\r\n"
                        "4012345000009,2026-03-05,10,0,0.00,0,0\r\n"
                        "4012345000009,2026-03-06,10,0,0.00,0,0\r\n"
                        "4012345000009,2026-03-07,10,0,0.00,0,0\r\n"
                        "4012345000009,2026-03-08,10,0,0.00,0,0\r\n"));
}

// Reading the settings: values that do not parse give the defaults, a missing ZEITRART keeps the
// kind the object has; writing keeps the table's order and forms.
TEST_F(TFreqMessTest, SettingsReadAndWritten) {
  platform::FixedClock uhr(Mittag(2026, 3, 12));
  SetConfig(TFreqMess::Class(), "ALT",
            {"FILIALE1=7", "EXPMEDIUM=ftp", "UHRVON=9:30", "UHRBIS=18:45:30", "DATUMVON=2026-03-01",
             "ZDATUMBIS=31.02.2026", "ANZTAGE=x", "FILIALEX=3", "EXPORTDATEINAME= a.csv "});
  {
    TFreqMess g;
    EXPECT_EQ(g.ZeitraumArt(), fmzaVonBisDatum);
    g.SetZeitraumArt(fmzaLetzteWoche);
    g.Init("alt");
    EXPECT_EQ(g.ZeitraumArt(), fmzaLetzteWoche);
    EXPECT_EQ(g.ExpMedium(), wemDisc);
    EXPECT_EQ(g.UhrzeitVon(), 0);
    EXPECT_EQ(g.UhrzeitBis(), 18 * 3600 + 45 * 60 + 30);
    EXPECT_EQ(g.DatumVon(), Tag(2026, 3, 12));
    EXPECT_EQ(g.DatumBis(), Tag(2026, 3, 12));
    EXPECT_EQ(g.AnzahlTage(), 7);
    EXPECT_EQ(g.ExportDateiname(), "a.csv");
    EXPECT_EQ(g.Filialen(), (std::vector<std::string>{"7", "3"}));
    g.Done("alt");
  }
  EXPECT_EQ(StoredConfig(TFreqMess::Class(), "ALT"),
            (Lines{"EXPORTDATEINAME=a.csv", "EXPMEDIUM=DISC", "FTPFILENAME=", "FTPFILECNCT=",
                   "FILIALE0=7", "FILIALE1=3", "UHRVON=00:00", "UHRBIS=18:45", "ZEITRART=LW",
                   "DATUMVON=12.03.2026", "ZDATUMBIS=12.03.2026", "ANZTAGE=7"}));
  // What vela-suite config set may store.
  const auto& b = TFreqMess::Einstellungen();
  EXPECT_TRUE(b.Check("FILIALE12", "12").readable);
  EXPECT_FALSE(b.Check("FILIALE0", "007").readable);
  EXPECT_FALSE(b.Check("UHRVON", "25:00").readable);
  EXPECT_TRUE(b.Check("UHRBIS", "20:00:00").readable);
  EXPECT_FALSE(b.Check("ZEITRART", "XX").readable);
  EXPECT_FALSE(b.Check("FTPFILENAME", "../x.csv").readable);
  EXPECT_FALSE(b.Check("DATUMVON", "2026-03-01").readable);
}

class TFreqMessFtpTest : public TFreqMessTest {
 protected:
  void SaveConnection(host::Connection c, const std::string& secret) {
    if (!secret.empty()) c.secret_ref = H().Secrets().Put("connections/" + c.name, secret);
    H().Connections().Save(c);
  }
  Lines Config(const std::string& verbindung) {
    return {"EXPMEDIUM=FTP",
            "FTPFILENAME=frequenz.csv",
            "FTPFILECNCT=" + verbindung,
            "FILIALE0=2",
            "FILIALE1=1",
            "FILIALE2=7",
            "UHRVON=09:00",
            "UHRBIS=20:00",
            "DATUMVON=02.03.2026",
            "ZDATUMBIS=03.03.2026"};
  }
};

// The upload to a real server: the file arrives complete under its name, and the temporary
// file in "statemp" is gone. An unknown connection and a refused login fail the run (status 1)
// with their messages, and nothing arrives.
TEST_F(TFreqMessFtpTest, UploadsAndFails) {
  vela::testing::FtpServer ftp(vela::testing::FtpServer::kPlain, "Ftp-Geheim#5521");
  host::Connection gut = ftp.ConnectionFor();
  gut.name = "FREQFTP";
  SaveConnection(gut, ftp.password());
  host::Connection falsch = gut;
  falsch.name = "FALSCH";
  SaveConnection(falsch, "Falsch-Geheim#31");

  SetConfig(TFreqMess::Class(), "FTP", Config("FREQFTP"));
  EXPECT_EQ(RunBatch(TFreqMess::Class(), "ftp"), 0);
  EXPECT_TRUE(FileHolds(ftp.home() / "frequenz.csv", ReadFile(kTestData / "zwei-tage.csv")));
  EXPECT_THAT(vela::testing::FileNames(Folder("statemp")), IsEmpty());
  fs::remove(ftp.home() / "frequenz.csv");

  struct Fall {
    std::string verbindung;
    std::vector<int> nummern;
    std::string text;  // in the last message
  };
  const Fall faelle[] = {{"UNBEKANNT", {1009, 1007}, ""},
                         {"FALSCH", {1007, 1008}, "Allgemeiner Fehler"}};
  for (const Fall& f : faelle) {
    SetConfig(TFreqMess::Class(), "FTP", Config(f.verbindung));
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(TFreqMess::Class(), "ftp"), 1) << f.verbindung;
    EXPECT_EQ(MessageNumbers(mark), f.nummern) << f.verbindung;
    auto m = Messages(mark);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().group, "FREQMESS");
    EXPECT_THAT(m.back().text, HasSubstr(f.text));
    EXPECT_THAT(m.back().text, ::testing::Not(HasSubstr("Falsch-Geheim")));
    EXPECT_THAT(vela::testing::FileNames(ftp.home()),
                ::testing::Not(::testing::Contains("frequenz.csv")));
    EXPECT_THAT(vela::testing::FileNames(Folder("statemp")), IsEmpty());
  }
}

}  // namespace
}  // namespace vela::generators
