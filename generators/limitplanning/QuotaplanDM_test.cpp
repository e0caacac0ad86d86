// The plan figures against a small suite whose sums are worked out by hand (testdata/suite.json):
// season H/W 2025 planned on 15 January 2025, previous-year period 1 September 2024 to 28 February
// 2025, supplier analysis 1 May to 31 December 2024.
//
// The journal (branch, date, article, gross, net, cost, price change, quantity):
//   1  b1 2024-10-01 A1 100 84.03 40 -10 2     7  b1 2024-11-01 A3 300 (group 2)      -30 4
//   2  b2 2025-01-10 A1  50  --   20   0 1     8  b1 2024-11-02 A4  40 (group 9, company only)
//   3  b3 2024-10-02 A1 200 (branch 3)         9  b1 2024-11-03 A6 999 (not in "EIGEN")
//   4  b1 2024-06-01 A2  80  --   30  -5 1     10 b1 2024-11-04 no article 77
//   5  b1 2023-10-01 A1 120 100.84 50 -12 3    11 b2 2024-09-15 A2  70 58.82 25 -7 1
//   6  b1 2024-02-10 A2  60 50.42 20  -6 1     12 b1 2024-07-01 A7 150 126.05 60 0 3
// Receipts (kind 9): b1 2024-09-20 A1 10 × 400/1000, b2 2023-09-20 A1 5 × 200/480, b1 2025-01-05
// A1 4 × 160/400, b3 2024-09-21 A2 7 × 70/150, b1 2024-12-01 A2 6 × 210/500; a kind-3 movement of
// A1 (-2) in between. Stock: A1 b1 20 (kind 1), b2 3 (kind 8), b1 50 (advised), b3 100; A2 b1 5;
// A8 b1 9. Purchase prices (company-wide): A1 38.00 from 2024, 42.00 from 2025, 50.00 for sizes
// from 5; A2 30.00; A8 10.00.
// "EIGEN": A1 110 (and 220: counted once), A2 120, A3 210, A4 910, A5 130 (no such article), A7
// 140, A8 150. Seasons: A1, A2, A4, A7, A8 H/W 2024 (the supplier analysis' season), A3 F/S 2024.
// Suppliers: A1 500 "Schuh AG" (short 12), A2 600 "Leder & Co" (no short number), A7 700, A8 800.
#include "generators/limitplanning/QuotaplanDM.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "host/Host.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vela::testing::LoggedUnder;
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

Datum T(int y, unsigned m, unsigned d) {
  return year{y} / month{m} / day{d};
}

std::string Text(const TVELA_Zeitraum& z) {
  return platform::FormatDate(z.Von, "yyyy-mm-dd") + ".." +
         platform::FormatDate(z.Bis, "yyyy-mm-dd");
}

// ---- periods: pure derivations by the plan season's type and today ----

TEST(TdmQuotaplanZeitraeume, DerivesTheOtherPeriods) {
  struct Fall {
    const char* name;
    TVELA_Saison saison;
    Datum heute;
    TVELA_Zeitraum vj, vjla;
    const char *vjvor, *vvj, *vvjbh, *vjbh, *vvjla;
  } faelle[] = {
      {"H/W 2025",
       {"H/W", 2025},
       T(2025, 1, 15),
       {T(2024, 9, 1), T(2025, 2, 28)},
       {T(2024, 5, 1), T(2025, 2, 28)},
       "2024-03-01..2024-08-31",
       "2023-09-01..2024-02-29",
       "2023-09-01..2024-01-15",
       "2024-09-01..2025-01-15",
       "2023-05-01..2024-02-29"},
      {"F/S",
       {"F/S", 2025},
       T(2025, 1, 15),
       {T(2024, 3, 1), T(2024, 8, 31)},
       {T(2024, 3, 1), T(2024, 8, 31)},
       "2024-09-01..2025-02-28",
       "2023-03-01..2023-08-31",
       "2023-03-01..2023-08-31",
       "2024-03-01..2024-08-31",
       "2023-11-01..2023-08-31"},
      // Today is 29 February: a year before is 28 February.
      {"29 February",
       {"H/W", 2024},
       T(2024, 2, 29),
       {T(2023, 9, 1), T(2024, 2, 29)},
       {T(2023, 5, 1), T(2024, 2, 29)},
       "2023-03-01..2023-08-31",
       "2022-09-01..2023-02-28",
       "2022-09-01..2023-02-28",
       "2023-09-01..2024-02-29",
       "2022-05-01..2023-02-28"},
      // Days the target month lacks become its last day.
      {"31st",
       {"F/S", 2025},
       T(2025, 1, 15),
       {T(2024, 3, 31), T(2024, 8, 31)},
       {T(2024, 5, 31), T(2024, 8, 31)},
       "2024-09-30..2025-02-28",
       "2023-03-31..2023-08-31",
       "2023-03-31..2023-08-31",
       "2024-03-31..2024-08-31",
       "2023-11-01..2023-08-31"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    platform::FixedClock uhr(Mittag(static_cast<int>(f.heute.year()),
                                    static_cast<unsigned>(f.heute.month()),
                                    static_cast<unsigned>(f.heute.day())));
    TdmQuotaplan dm;
    dm.Werte_Initialisieren();
    dm.PlanSaison_Set(f.saison);
    dm.VorjahresZeitraum_Limitplanung_Set(f.vj);
    dm.VorjahresZeitraum_LiefAnalyse_Set(f.vjla);
    const TVELA_Quotaplan_Zeitraeume& z = dm.Plandaten().Zeitraeume;
    EXPECT_EQ(Text(z.VorjahresVorZeitraum_Limitplanung), f.vjvor);
    EXPECT_EQ(Text(z.VorVorjahresZeitraum_Limitplanung), f.vvj);
    EXPECT_EQ(Text(z.VorVorjahresZeitraumAnteilBisHeuteVorEinemJahr), f.vvjbh);
    EXPECT_EQ(Text(z.VorjahresZeitraumAnteilBisHeute), f.vjbh);
    EXPECT_EQ(Text(z.VorVorjahresZeitraum_LiefAnalyse), f.vvjla);
  }
  // Another type leaves the derived periods as they were (empty after the reset).
  TdmQuotaplan dm;
  dm.Werte_Initialisieren();
  dm.PlanSaison_Set({"X", 2025});
  dm.VorjahresZeitraum_Limitplanung_Set({T(2024, 9, 1), T(2025, 2, 28)});
  EXPECT_FALSE(dm.Plandaten().Zeitraeume.VorjahresVorZeitraum_Limitplanung.Von.ok());
  EXPECT_FALSE(dm.Plandaten().Zeitraeume.VorVorjahresZeitraum_Limitplanung.Von.ok());
}

TEST(TdmQuotaplanTexte, SeasonTextsAndFileName) {
  EXPECT_EQ(TdmQuotaplan::Saison_Kurztyp_Get("H/W 2025"), "H/W");
  EXPECT_EQ(TdmQuotaplan::Saison_Jahr_Get("H/W 2025"), 2025);
  EXPECT_EQ(TdmQuotaplan::Saison_Kurztyp_Get(" F/S  2026"), "F/S");
  EXPECT_EQ(TdmQuotaplan::Saison_Jahr_Get("H/W 20x5"), 0);
  EXPECT_EQ(TdmQuotaplan::Saison_Kurztyp_Get("abc"), "");
  EXPECT_EQ(TdmQuotaplan::Saison_Jahr_Get("abc"), 0);
  platform::FixedClock uhr(Mittag(2025, 1, 15));
  EXPECT_EQ(TdmQuotaplan::Final_Dateinamen_Festlegen({"H/W", 2025}),
            "Quotaplan_HW2025_20250115_123456");
}

// ---- figures against the suite ----

class TdmQuotaplanTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }

  // Plans H/W 2025 on 15 January 2025 for the branches, the two plan groups "1" and "2".
  bool Rechne(std::vector<std::string> filialen, bool hochrechnung) {
    dm.Werte_Initialisieren();
    dm.PlanSaison_Set({"H/W", 2025});
    dm.VorjahresZeitraum_Limitplanung_Set({T(2024, 9, 1), T(2025, 2, 28)});
    dm.VorjahresZeitraum_LiefAnalyse_Set({T(2024, 5, 1), T(2024, 12, 31)});
    dm.PlanFilialen_Set(filialen);
    dm.PlanWG_Set(&gruppen);
    dm.SetExtrapolation(hochrechnung);
    return dm.Plandaten_Berechnen();
  }

  platform::FixedClock uhr{Mittag(2025, 1, 15)};
  std::vector<std::string> gruppen = {"1|Damen|1500,00|5|40|12", "2|Herren|abc|3|x|"};
  TdmQuotaplan dm;
};

TEST_F(TdmQuotaplanTest, PlanGroupEntries) {
  gruppen = {"5|Damen|abc|3|x|", "1|Herren|1234,56|12.5|-3,5|7", "2|Kinder"};
  ASSERT_TRUE(Rechne({"1"}, false));
  const auto& w = dm.Plandaten().WG_Daten;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].Warengruppe, "5");
  EXPECT_EQ(w[0].Bezeichnung, "Damen");
  EXPECT_EQ(w[0].Anteil_Standardware, 0);
  EXPECT_EQ(w[0].LBV, 3);
  EXPECT_EQ(w[0].VOL, 0);
  EXPECT_EQ(w[0].SG, 0);
  EXPECT_DOUBLE_EQ(w[1].Anteil_Standardware, 1234.56);
  EXPECT_DOUBLE_EQ(w[1].LBV, 12.5);
  EXPECT_DOUBLE_EQ(w[1].VOL, -3.5);
  EXPECT_EQ(w[1].SG, 7);
  EXPECT_EQ(w[2].Bezeichnung, "Kinder");
  EXPECT_EQ(w[2].SG, 0);
}

// Branches 1 and 2 (2 given twice): every figure worked out by hand, without and with
// extrapolation.
TEST_F(TdmQuotaplanTest, FiguresOfSelectedBranches) {
  for (bool e : {false, true}) {
    SCOPED_TRACE(e ? "extrapolated" : "not extrapolated");
    ASSERT_TRUE(Rechne({"1", "2", "2"}, e));
    const TVELA_Quotaplan_Plandaten& p = dm.Plandaten();
    EXPECT_THAT(p.Filialen, ElementsAre(1, 2));
    // Company: VJ 100+50+300+40+70, VJVor 80+150, VVJ 120+60, VVJbH 120.
    EXPECT_DOUBLE_EQ(p.Umsatz_VorjahresSaison, 560);
    EXPECT_DOUBLE_EQ(p.Umsatz_VorjahresSaisonAnteilBisHeute, 560);
    EXPECT_DOUBLE_EQ(p.Umsatz_VorjahresVorSaison, 230);
    EXPECT_DOUBLE_EQ(p.Umsatz_VorVorjahresSaison, 180);
    EXPECT_DOUBLE_EQ(p.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 120);
    // b = 560 (or 560 × 180 / 120 = 840), plus VJVor 230.
    EXPECT_DOUBLE_EQ(p.Umsatz_IstVorjahr, e ? 1070 : 790);
    EXPECT_NEAR(p.Saisonanteil, e ? 840.0 / 1070 : 560.0 / 790, 1e-12);

    ASSERT_EQ(p.WG_Daten.size(), 2u);
    const TVELA_Quotaplan_WG_Daten_Rec& d = p.WG_Daten[0];
    EXPECT_EQ(d.Bezeichnung, "Damen");
    EXPECT_DOUBLE_EQ(d.Anteil_Standardware, 1500);
    EXPECT_DOUBLE_EQ(d.Umsatz_Vorjahressaison, 220);
    EXPECT_DOUBLE_EQ(d.Umsatz_VorVorjahresSaison, 180);
    EXPECT_DOUBLE_EQ(d.Umsatz_VorjahresSaisonAnteilBisHeute, 220);
    EXPECT_DOUBLE_EQ(d.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 120);
    EXPECT_DOUBLE_EQ(d.Umsatz_IstVorjahresSaison, e ? 330 : 220);
    EXPECT_NEAR(d.Umsatzanteil, e ? 330.0 / 630 : 220.0 / 520, 1e-12);
    EXPECT_DOUBLE_EQ(d.PreisAend_VorVorjahresSaison, -18);
    EXPECT_DOUBLE_EQ(d.PreisAend_VorjahresSaisonAnteilBisHeute, -17);
    EXPECT_DOUBLE_EQ(d.PreisAend_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, -12);
    EXPECT_DOUBLE_EQ(d.PreisAend_Vorjahressaison, e ? -25.5 : -17);
    EXPECT_NEAR(d.PreisAend_Vorjahressaison_Prozent, e ? -25.5 / 330 : -17.0 / 220, 1e-12);
    EXPECT_DOUBLE_EQ(d.Menge_Verkauft_Vorjahressaison, 4);
    EXPECT_DOUBLE_EQ(d.Menge_Verkauft_VorVorjahresSaison, 4);
    EXPECT_DOUBLE_EQ(d.Menge_Verkauft_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 3);
    EXPECT_NEAR(d.Menge_Verkauft, e ? 16.0 / 3 : 4, 1e-12);
    EXPECT_NEAR(d.DVK_Spalte_Umsatz, e ? 61.875 : 55, 1e-9);
    // Receipts of branches 1 and 2: VJ 400+160+210, VVJ 200.
    EXPECT_DOUBLE_EQ(d.EK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute, 770);
    EXPECT_DOUBLE_EQ(d.EK_Spalte_Zugang_VorVorjahressaison, 200);
    EXPECT_DOUBLE_EQ(d.EK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 200);
    EXPECT_DOUBLE_EQ(d.EK_Spalte_Zugang_Vorjahressaison, 770);
    EXPECT_DOUBLE_EQ(d.SVK_Spalte_Zugang_Vorjahressaison, 1900);
    EXPECT_NEAR(d.Kalkulation, 1900.0 / 770, 1e-12);

    // Herren: only A3; no VVJ sales, so extrapolation falls back.
    const TVELA_Quotaplan_WG_Daten_Rec& h = p.WG_Daten[1];
    EXPECT_DOUBLE_EQ(h.Umsatz_IstVorjahresSaison, 300);
    EXPECT_DOUBLE_EQ(h.PreisAend_Vorjahressaison, -30);
    EXPECT_DOUBLE_EQ(h.PreisAend_Vorjahressaison_Prozent, -0.1);
    EXPECT_DOUBLE_EQ(h.Menge_Verkauft, 4);
    EXPECT_DOUBLE_EQ(h.DVK_Spalte_Umsatz, 75);
    EXPECT_DOUBLE_EQ(h.Kalkulation, 0);  // no receipts
    EXPECT_TRUE(h.Lief_Daten.empty());   // A3 is of another season
    EXPECT_DOUBLE_EQ(p.Umsatz_IstVorjahr_Summe_Warengruppen, e ? 630 : 520);
    EXPECT_DOUBLE_EQ(p.PreisAend_Summe_Warengruppen, e ? -55.5 : -47);

    // Suppliers by gross sales in the analysis period; 600 and 700 tie at 150 and keep the order
    // in which the walk met them; 800 sold nothing.
    const auto& l = d.Lief_Daten;
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].GepNr, 600);
    EXPECT_EQ(l[1].GepNr, 700);
    EXPECT_EQ(l[2].GepNr, 500);
    EXPECT_EQ(l[3].GepNr, 800);
    // 600: lines 4 (net from 80 at 19 %: 67.2269) and 11; receipt 6 × 210; stock 5 × 30.
    EXPECT_EQ(l[0].Name, "Leder & Co");
    EXPECT_EQ(l[0].KurzNr, "600");
    EXPECT_EQ(l[0].Umsatz_Menge, 2);
    EXPECT_DOUBLE_EQ(l[0].Umsatz_Brutto, 150);
    EXPECT_NEAR(l[0].Umsatz_Netto, 126.0469, 1e-9);
    EXPECT_DOUBLE_EQ(l[0].Umsatz_EKWert, 55);
    EXPECT_NEAR(l[0].BG_Prozent, (126.0469 - 55) / 126.0469 * 100, 1e-9);
    EXPECT_EQ(l[0].Zugang_Menge, 6);
    EXPECT_DOUBLE_EQ(l[0].Zugang_EK, 210);
    EXPECT_DOUBLE_EQ(l[0].Zugang_DEK, 35);
    EXPECT_EQ(l[0].Bestand_Menge, 5);
    EXPECT_DOUBLE_EQ(l[0].Bestand_EKWert, 150);
    // 500: line 1; receipt 10 × 400; stock on 31 December: 20 + 3 now, + 1 sold after, − 4
    // received after = 20, at 38.00 (the 2025 price is not yet in effect).
    EXPECT_EQ(l[2].Name, "Schuh AG");
    EXPECT_EQ(l[2].KurzNr, "12");
    EXPECT_DOUBLE_EQ(l[2].Umsatz_Brutto, 100);
    EXPECT_DOUBLE_EQ(l[2].Umsatz_Netto, 84.03);
    EXPECT_NEAR(l[2].BG_Prozent, (84.03 - 40) / 84.03 * 100, 1e-9);
    EXPECT_DOUBLE_EQ(l[2].Zugang_DEK, 40);
    EXPECT_EQ(l[2].Bestand_Menge, 20);
    EXPECT_DOUBLE_EQ(l[2].Bestand_EKWert, 760);
    EXPECT_EQ(l[3].Name, "Nullverkauf KG");
    EXPECT_DOUBLE_EQ(l[3].Umsatz_Brutto, 0);
    EXPECT_DOUBLE_EQ(l[3].BG_Prozent, 0);
    EXPECT_EQ(l[3].Bestand_Menge, 9);
    EXPECT_DOUBLE_EQ(l[3].Bestand_EKWert, 90);
  }
}

// Branch 0 stands for every branch: branch 3's sale, receipt and stock count too.
TEST_F(TdmQuotaplanTest, BranchZeroIsEveryBranch) {
  ASSERT_TRUE(Rechne({"0"}, false));
  const TVELA_Quotaplan_Plandaten& p = dm.Plandaten();
  EXPECT_DOUBLE_EQ(p.Umsatz_VorjahresSaison, 760);
  const TVELA_Quotaplan_WG_Daten_Rec& d = p.WG_Daten[0];
  EXPECT_DOUBLE_EQ(d.Umsatz_Vorjahressaison, 420);
  EXPECT_DOUBLE_EQ(d.EK_Spalte_Zugang_Vorjahressaison, 840);
  ASSERT_EQ(d.Lief_Daten.size(), 4u);
  EXPECT_EQ(d.Lief_Daten[0].GepNr, 500);  // now 300
  EXPECT_DOUBLE_EQ(d.Lief_Daten[0].Umsatz_Brutto, 300);
  EXPECT_EQ(d.Lief_Daten[0].Bestand_Menge, 120);
  EXPECT_EQ(d.Lief_Daten[1].GepNr, 600);
  EXPECT_EQ(d.Lief_Daten[1].Zugang_Menge, 13);
  EXPECT_DOUBLE_EQ(d.Lief_Daten[1].Zugang_EK, 280);
}

// An assignment without its article is reported and skipped; an article assigned twice counts
// once, with a warning.
TEST_F(TdmQuotaplanTest, ReadErrorAndDoubleAssignment) {
  const vela::testing::LogMark mark = Mark();
  ASSERT_TRUE(Rechne({"1", "2"}, false));
  const auto m = Messages(mark);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].group, "STANDARD");
  EXPECT_EQ(m[0].number, 991);
  EXPECT_EQ(m[0].text, "Lesefehler bei Artikel 5");
  EXPECT_EQ(m[0].operation, "TdmQuotaplan.Plandaten_Berechnen/1");
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
              ElementsAre(AllOf(LoggedUnder("TdmQuotaplan.Plandaten_Berechnen"),
                                HasSubstr("Artikel 1 "), HasSubstr("\"220\""))));
  EXPECT_EQ(dm.Anzahl_Artikel_Berechnen(), 8);
}

// A cancel stops the walk: what was summed stays, nothing is derived.
TEST_F(TdmQuotaplanTest, CancelKeepsWhatWasSummed) {
  std::vector<int32_t> positionen;
  dm.SetOnArtikelGelesen([&](int32_t pos, bool& abbrechen) {
    positionen.push_back(pos);
    abbrechen = pos == 3;
  });
  EXPECT_FALSE(Rechne({"1", "2"}, false));
  EXPECT_TRUE(dm.Abgebrochen());
  EXPECT_THAT(positionen, ElementsAre(1, 2, 3));
  EXPECT_DOUBLE_EQ(dm.Plandaten().Umsatz_IstVorjahr, 0);
  EXPECT_DOUBLE_EQ(dm.Plandaten().WG_Daten[0].Umsatzanteil, 0);
}

// The log file, whole, against the expected file written by hand; the suite's regional settings
// give "," and dd.mm.yyyy.
TEST_F(TdmQuotaplanTest, LogFile) {
  const fs::path log = suite.dir() / "log" / "quotaplan.log";
  fs::create_directories(log.parent_path());
  vela::testing::WriteFile(log, "alt\n");
  dm.SetLogSchreiben(true);
  dm.SetLogPfad(log);
  ASSERT_TRUE(Rechne({"1", "2", "2"}, false));
  dm.Plandaten_Ausgeben();
  EXPECT_TRUE(vela::testing::FileHolds(log, vela::testing::ReadFile(kTestData / "quotaplan.log")));
  EXPECT_THAT(vela::testing::FileNames(log.parent_path()), ElementsAre("quotaplan.log"));
}

}  // namespace
}  // namespace vela::generators
