// The limit-planning export end to end on the suite of QuotaplanDM_test.cpp: settings, checks,
// the workbook read back with openpyxl (testdata/dump_xlsx.py) and compared cell by cell with the
// expected cells worked out by hand (testdata/workbook.txt), the faults of the export folder and a
// cancelled run.
#include "generators/limitplanning/Quotaplan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "host/Host.h"
#include "host/testing/SmallFileSystem.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vela::testing::FileNames;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
namespace fs = std::filesystem;

const fs::path kTestData = QUOTAPLAN_TESTDATA;

platform::Clock::time_point Mittag(int y, unsigned m, unsigned d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = static_cast<int>(m) - 1;
  t.tm_mday = static_cast<int>(d);
  t.tm_hour = 12;
  t.tm_min = 34;
  t.tm_sec = 56;
  t.tm_isdst = -1;
  return platform::Clock::from_time_t(std::mktime(&t));
}

// Every cell of the workbook with a value, as openpyxl reads it.
std::string Zellen(const fs::path& xlsx) {
  const std::string cmd =
      "/usr/bin/python3 " + (kTestData / "dump_xlsx.py").string() + " '" + xlsx.string() + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

class TQuotaplanTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    fs::create_directories(Export());
  }
  fs::path Export() { return suite.dir() / "export"; }
  fs::path Ergebnis() { return Export() / "Quotaplan_HW2025_20250115_123456.xlsx"; }

  vela::testing::Lines Einstellungen(vela::testing::Lines mehr = {}) {
    vela::testing::Lines l = {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025",
                              "FILIALWAHL=SELFILS", "FILIALE=1|2|2",
                              "WARENGRUPPEN=1|Damen-Komfortschuhe Freizeit 1|1500,00|12,5|40|12#"
                              "2|=1+1|0|3|x|"};
    l.insert(l.end(), mehr.begin(), mehr.end());
    return l;
  }

  platform::FixedClock uhr{Mittag(2025, 1, 15)};
};

TEST_F(TQuotaplanTest, SettingsAndDefaultPeriods) {
  SetConfig(TQuotaplan::Class(), "PLAN",
            {"EXPORTPFAD=/x", "SAISON=F/S 2026", "FILIALWAHL=allefils", "FILIALE=3|1",
             "WARENGRUPPEN=1|A|1,5|2|3|4#2|B|0|0|0|0", "LOGSCHREIBEN=J", "LOGPFAD=/l/q.log"});
  TQuotaplan g;
  g.Init("plan");
  EXPECT_EQ(g.Saison(), (TVELA_Saison{"F/S", 2026}));
  // Only exactly "ALLEFILS" means every branch.
  EXPECT_EQ(g.FilialenWahl(), elfwSelektierteFilialen);
  EXPECT_THAT(g.Filialen(), ElementsAre("3", "1"));
  EXPECT_THAT(g.Warengruppen(), ElementsAre("1|A|1,5|2|3|4", "2|B|0|0|0|0"));
  EXPECT_TRUE(g.LogSchreiben());
  EXPECT_FALSE(g.Hochrechnung());
  // F/S 2026: limit planning 1 March – 31 August 2025, supplier analysis from 1 November 2024.
  using namespace std::chrono;
  EXPECT_EQ(g.ZRLimitplanung(), (TVELA_Zeitraum{2025y / March / 1d, 2025y / August / 31d}));
  EXPECT_EQ(g.ZRLiefAnalyse(), (TVELA_Zeitraum{2024y / November / 1d, 2025y / August / 31d}));
  TVELA_Zeitraum lp, la;
  TQuotaplan::Zeitraeume_Einstellen({"H/W", 2024}, lp, la);
  EXPECT_EQ(lp, (TVELA_Zeitraum{2023y / September / 1d, 2024y / February / 29d}));
  EXPECT_EQ(la, (TVELA_Zeitraum{2023y / May / 1d, 2024y / February / 29d}));
  g.Done("plan");
  EXPECT_EQ(TQuotaplan::Laenge_WG_Bezeichnung_Anpassen("Damen-Komfortschuhe Freizeit 1"),
            "Damen-Komfortschuhe F");
  EXPECT_EQ(TQuotaplan::Laenge_WG_Bezeichnung_Anpassen("Größenübergreifende Äste"),
            "Größenübergreifende Ä");
}

// Each check in its order; the first that fails is reported, nothing is computed or written.
TEST_F(TQuotaplanTest, Checks) {
  struct Fall {
    const char* name;
    vela::testing::Lines zeilen;
    std::string operation, text;
  } faelle[] = {
      {"no folder",
       {"EXPORTPFAD= ", "SAISON=H/W 2025", "FILIALE=1"},
       ".3",
       "Es ist kein Exportpfad angegeben!"},
      {"missing folder",
       {"EXPORTPFAD=/gibt/es/nicht", "SAISON=H/W 2025", "FILIALE=1"},
       ".4",
       "Der angegebene Pfad /gibt/es/nicht existiert nicht."},
      {"no season",
       {"EXPORTPFAD=" + Export().string(), "FILIALE=1"},
       ".5",
       "Es ist keine Saison angegeben!"},
      {"eleven groups",
       {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025", "FILIALE=1",
        "WARENGRUPPEN=1|a#2|b#3|c#4|d#5|e#6|f#7|g#8|h#9|i#0|j#1|k"},
       ".6",
       "Es sind mehr als 10 Warengruppen selektiert."},
      {"no branch",
       {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025"},
       ".7",
       "Es ist keine Filiale selektiert."},
      {"no log file",
       {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025", "FILIALE=1", "LOGSCHREIBEN=J"},
       ".8",
       "Es ist kein Pfad für die Log-Datei gesetzt!"},
      {"log folder missing",
       {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025", "FILIALE=1", "LOGSCHREIBEN=J",
        "LOGPFAD=/gibt/es/nicht/q.log"},
       ".9",
       "Es ist kein Pfad für die Log-Datei gesetzt!"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    SetConfig(TQuotaplan::Class(), "CHECK", f.zeilen);
    const vela::testing::LogMark mark = Mark();
    EXPECT_EQ(RunBatch(TQuotaplan::Class(), "check"), 1);
    const auto m = Messages(mark);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].number, 991);
    EXPECT_EQ(m[0].operation, "TQuotaplan.TesteVerarbeitung" + f.operation);
    EXPECT_EQ(m[0].text, f.text);
    EXPECT_THAT(FileNames(Export()), IsEmpty());
  }
}

// The whole workbook, cell by cell: a 30-character group name cut to 21 in row 8 and in the sheet
// name, LBV 12.5 as 0.125, a formula-like name kept as text, suppliers tied at 150 in the order
// first met, a supplier without sales left out; the log file beside it.
TEST_F(TQuotaplanTest, Workbook) {
  const fs::path log = suite.dir() / "quotaplan.log";
  SetConfig(TQuotaplan::Class(), "PLAN",
            Einstellungen({"LOGSCHREIBEN=J", "LOGPFAD=" + log.string()}));
  const vela::testing::LogMark mark = Mark();
  EXPECT_EQ(RunBatch(TQuotaplan::Class(), "plan"), 1);  // the read error of article 5
  EXPECT_THAT(FileNames(Export()), ElementsAre(Ergebnis().filename().string()));
  EXPECT_EQ(Zellen(Ergebnis()), ReadFile(kTestData / "workbook.txt"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Info, mark),
              Contains(AllOf(LoggedUnder("TQuotaplan.Quotaplan_Tabelle_Speichern_Oeffnen"),
                             HasSubstr(Ergebnis().string()))));
  std::vector<int> nummern;
  for (const auto& m : Messages(mark)) nummern.push_back(m.number);
  EXPECT_THAT(nummern, ElementsAre(991));  // only the read error
  EXPECT_THAT(ReadFile(log), HasSubstr("Damen-Komfortschuhe Freizeit 1 Umsatzanteil"));
}

// The process names the workbook on standard output.
TEST_F(TQuotaplanTest, ProcessNamesTheWorkbook) {
  SetConfig(TQuotaplan::Class(), "PLAN", Einstellungen());
  const vela::testing::ProcessResult r = RunProcess(TQuotaplan::Class(), "plan");
  ASSERT_EQ(FileNames(Export()).size(), 1u);
  EXPECT_THAT(r.out, HasSubstr((Export() / FileNames(Export())[0]).string() + "\n"));
}

// Transfer checks: a season missing from the season list; a sheet the workbook lacks, a cell
// outside the used range; two group names equal but for case.
TEST_F(TQuotaplanTest, TransferReports) {
  auto texte = [&](const vela::testing::LogMark& mark) {
    std::vector<std::string> t;
    for (const auto& m : Messages(mark)) t.push_back(m.operation + ": " + m.text);
    return t;
  };
  const std::string lesefehler = "TdmQuotaplan.Plandaten_Berechnen/1: Lesefehler bei Artikel 5";
  {
    SetConfig(TQuotaplan::Class(), "PLAN",
              {"EXPORTPFAD=" + Export().string(), "SAISON=F/S 2025", "FILIALWAHL=ALLEFILS",
               "FILIALE=0", "WARENGRUPPEN=1|Damen|0|0|0|0"});
    TQuotaplan g;
    const vela::testing::LogMark mark = Mark();
    RunGenerator(g, "plan", true);
    EXPECT_THAT(texte(mark), ElementsAre(lesefehler,
                                         "TQuotaplan.Uebergebe_Limitplanung_Saison: Saison in "
                                         "Saisonliste nicht gefunden!"));
    const std::string zellen = Zellen(g.Ergebnisdatei());
    EXPECT_THAT(zellen, HasSubstr("C1|s|Testschuh GmbH|"));
    EXPECT_THAT(zellen, Not(HasSubstr("C2|")));
    EXPECT_THAT(zellen, Not(HasSubstr("F2|")));
    EXPECT_THAT(zellen, Not(HasSubstr("C6|")));
  }
  SetConfig(TQuotaplan::Class(), "PLAN",
            {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025", "FILIALWAHL=ALLEFILS",
             "FILIALE=0", "WARENGRUPPEN=1|Damen|0|0|0|0#9|DAMEN|0|0|0|0"});
  TQuotaplan g;
  const vela::testing::LogMark mark = Mark();
  RunGenerator(g, "plan", true);
  ASSERT_NE(g.Arbeitsmappe(), nullptr);
  g.Uebergebe_Wert("Limitplanung", std::string("C"), 45, 1.0);
  g.Uebergebe_Wert("limitplanung", 3, 4, 1.0);
  const std::string fremd =
      "TQuotaplan.Uebergebe_Wert_Pruefung.1: Übergabe in unzulässiges Worksheet Analyse DAMEN";
  // Group 9's supplier 500 (article 4) has its six cells reported: "Analyse DAMEN" could not be
  // made beside "Analyse Damen".
  EXPECT_THAT(texte(mark),
              ElementsAre(lesefehler, fremd, fremd, fremd, fremd, fremd, fremd,
                          "TQuotaplan.Uebergebe_Wert_Pruefung.2: Übergabe in unzulässige Zelle 345",
                          "TQuotaplan.Uebergebe_Wert_Pruefung.1: Übergabe in unzulässiges "
                          "Worksheet limitplanung"));
  EXPECT_THAT(Zellen(g.Ergebnisdatei()), Not(HasSubstr("# Analyse DAMEN")));
}

// Fifty-one suppliers with sales in one group: rows 9 to 58 take the first fifty.
TEST_F(TQuotaplanTest, SupplierBeyondTheLastRow) {
  std::string json = R"({"business_partners":[)";
  std::string artikel, zuordnung, journal;
  for (int i = 0; i < 51; ++i) {
    const std::string n = std::to_string(i);
    json += std::string(i ? "," : "") + R"({"partner_no":)" + std::to_string(2000 + i) +
            R"(,"client_no":1,"short_no":)" + std::to_string(100 + i) + R"(,"name":"L)" + n +
            R"("})";
    artikel += std::string(i ? "," : "") + R"({"id":)" + std::to_string(100 + i) +
               R"(,"client_no":1,"article_number":"B)" + n +
               R"(","type_code":"A","goods_group_no":"100","size_run_id":"000",)" +
               R"("supplier_partner_no":)" + std::to_string(2000 + i) +
               R"(,"vat_code":1,"season_no":1})";
    zuordnung += std::string(i ? "," : "") + R"({"article_id":)" + std::to_string(100 + i) +
                 R"(,"system_key":"EIGEN","group_no":"3)" + n + R"("})";
    // Sales of 1000 − i: the suppliers stay in this order.
    journal += std::string(i ? "," : "") + R"({"id":)" + std::to_string(1000 + i) +
               R"(,"client_code":"01","date":"2024-10-01","time":"10:00:00","till_no":1,)" +
               R"("receipt_no":1,"position":1,"branch_no":1,"record_kind":"A9",)" +
               R"("booking_flag":" ","size_position":0,"cost_value":1,"sales_value":)" +
               std::to_string(1000 - i) + R"(,"quantity":1,"article_id":)" +
               std::to_string(100 + i) + "}";
  }
  json += R"(],"articles":[)" + artikel + R"(],"goods_group_assignments":[)" + zuordnung +
          R"(],"sales_journal":[)" + journal + "]}";
  Import(json);
  SetConfig(TQuotaplan::Class(), "PLAN",
            {"EXPORTPFAD=" + Export().string(), "SAISON=H/W 2025", "FILIALWAHL=ALLEFILS",
             "FILIALE=0", "WARENGRUPPEN=3|Viele|0|0|0|0"});
  TQuotaplan g;
  RunGenerator(g, "plan", true);
  ASSERT_EQ(g.Rechnung().Plandaten().WG_Daten[0].Lief_Daten.size(), 51u);
  const std::string zellen = Zellen(g.Ergebnisdatei());
  EXPECT_THAT(zellen, HasSubstr("B9|s|L0 (0100)|General"));
  EXPECT_THAT(zellen, HasSubstr("B58|s|L49 (0149)|General"));
  EXPECT_THAT(zellen, HasSubstr("D58|n|951.0|#,##0.00"));
  EXPECT_THAT(zellen, Not(HasSubstr("L50 (")));
  EXPECT_THAT(zellen, Not(HasSubstr("B59|")));
}

// A taken final name, a full and a read-only export folder: no workbook, no temporary file, an
// error, status 1.
TEST_F(TQuotaplanTest, ExportFolderFaults) {
  SetConfig(TQuotaplan::Class(), "PLAN", Einstellungen());
  vela::testing::WriteFile(Ergebnis(), "schon da");
  const vela::testing::LogMark mark = Mark();
  EXPECT_EQ(RunBatch(TQuotaplan::Class(), "plan"), 1);
  EXPECT_EQ(ReadFile(Ergebnis()), "schon da");
  EXPECT_THAT(FileNames(Export()), ElementsAre(Ergebnis().filename().string()));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              Contains(AllOf(LoggedUnder("TQuotaplan.Quotaplan_Tabelle_Speichern_Oeffnen"),
                             HasSubstr("File exists"))));
  fs::remove(Ergebnis());

  vela::testing::SmallFileSystem klein(Export(), "64k");
  if (!klein.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  klein.Fill();
  const vela::testing::LogMark voll = Mark();
  EXPECT_EQ(RunBatch(TQuotaplan::Class(), "plan"), 1);
  EXPECT_THAT(FileNames(Export()), ElementsAre("voll"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, voll),
              Contains(LoggedUnder("TQuotaplan.Quotaplan_Tabelle_Speichern_Oeffnen")));
  fs::remove(Export() / "voll");
  ASSERT_EQ(::mount(nullptr, Export().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const vela::testing::LogMark ro = Mark();
  EXPECT_EQ(RunBatch(TQuotaplan::Class(), "plan"), 1);
  EXPECT_THAT(FileNames(Export()), IsEmpty());
  const auto m = Messages(ro);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0].operation, "TQuotaplan.TesteVerarbeitung.2");
  EXPECT_THAT(m[0].text, HasSubstr("Die Arbeitsmappe kann nicht geschrieben werden: "));
}

// A cancel during the walk: the workbook and the log hold what was summed, the first sheet says
// the figures are incomplete, a warning says so too; the workbook is still offered for download.
TEST_F(TQuotaplanTest, CancelSavesWhatWasSummed) {
  const fs::path log = suite.dir() / "quotaplan.log";
  SetConfig(TQuotaplan::Class(), "PLAN",
            Einstellungen({"LOGSCHREIBEN=J", "LOGPFAD=" + log.string()}));
  TQuotaplan g;
  g.SetOnProgress([](framework::TVODOveerator&, const fs::path&, int32_t, int32_t cur, int32_t,
                     int32_t, const std::string&, bool& abort) { abort = abort || cur >= 2; });
  const vela::testing::LogMark mark = Mark();
  RunGenerator(g, "plan", true);
  EXPECT_TRUE(g.Abort());
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
              Contains(AllOf(LoggedUnder("TQuotaplan.Verarbeiten"), HasSubstr("unvollständig"))));
  ASSERT_EQ(FileNames(Export()).size(), 1u);
  // The window's result offers the incomplete workbook for download as well.
  EXPECT_THAT(g.Downloads(), ElementsAre(Export() / FileNames(Export())[0]));
  const std::string zellen = Zellen(Export() / FileNames(Export())[0]);
  EXPECT_THAT(zellen, HasSubstr("E1|s|Unvollständig: der Lauf wurde abgebrochen.|General"));
  EXPECT_THAT(zellen, HasSubstr("C4|n|0.0|#,##0.00"));
  EXPECT_THAT(ReadFile(log), HasSubstr("Quota@plan-Export"));
}

}  // namespace
}  // namespace vela::generators
