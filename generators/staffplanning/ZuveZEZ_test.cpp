// The staff-planning export against a small suite whose files are worked out by hand in the
// expected files (testdata/zuvezez): both files and period kinds, criteria, returns, net revenue,
// settings, and what failures and cancels leave.
#include "generators/staffplanning/ZuveZEZ.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>

#include "host/Host.h"
#include "host/SafeFile.h"
#include "host/testing/FaultyHost.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::FileHolds;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
namespace fs = std::filesystem;

const fs::path kTestData = ZUVEZEZ_TESTDATA;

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

class TZuveZEZTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    fs::create_directories(out);
  }

  // The lines of a run: both files into out, working times for 3 days up to yesterday, sales
  // from 06.05. to 09.05., branch number, branch name and group; an extra line replaces the line
  // of its key.
  std::vector<std::string> Konfig(std::vector<std::string> extra = {}) {
    std::vector<std::string> l = {"ZEITFILENAME=" + (out / "zeit.txt").string(),
                                  "ZEITKIND=ND",
                                  "ZEITNROFDAYS=3",
                                  "UMSATZFILENAME= " + (out / "umsatz.csv").string() + " ",
                                  "UMSATZKIND=VB",
                                  "UMSATZFROM=06.05.2026",
                                  "UMSATZTO=09.05.2026",
                                  "UMSATZKRIT1=1",
                                  "UMSATZKRIT2=2",
                                  "UMSATZKRIT3=5"};
    for (const std::string& e : extra) {
      const std::string key = e.substr(0, e.find('=') + 1);
      std::erase_if(l, [&](const std::string& z) { return z.starts_with(key); });
      l.push_back(e);
    }
    return l;
  }

  fs::path out = suite.dir() / "pep";
  platform::FixedClock uhr{Mittag(2026, 5, 10)};
};

// No till selection stored: every till of both files. Unknown person, a till of five digits
// (written in full), other record kinds, flag "N", sizes with and without a purchase price, a
// group that is missing, returns with both options off.
TEST_F(TZuveZEZTest, WritesBothFiles) {
  WriteFile(out / "zeit.txt", "alt\r\n");
  WriteFile(out / "umsatz.csv", "alt\r\n");
  SetConfig(TZuveZEZ::Class(), "LAUF", Konfig());
  EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "lauf"), 0);
  EXPECT_TRUE(FileHolds(out / "zeit.txt", ReadFile(kTestData / "zeit.txt")));
  EXPECT_TRUE(FileHolds(out / "umsatz.csv", ReadFile(kTestData / "umsatz.csv")));
  EXPECT_THAT(vela::testing::FileNames(out), ElementsAre("umsatz.csv", "zeit.txt"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());
  EXPECT_THAT(
      ErrorLines(host::LogLevel::Warning),
      ElementsAre(
          AllOf(LoggedUnder("TZuveZEZ.LiesMitaNr"), HasSubstr("9999"), HasSubstr("Arbeitszeit 5")),
          AllOf(LoggedUnder("TZuveZEZ.ErzeugeDaten_Zeit"), HasSubstr("Arbeitszeit 7"))));
}

// Sales files only, one table row per variant: its settings and expected file.
TEST_F(TZuveZEZTest, SalesVariants) {
  TORB_ZuveZEZ_ExportRechnerauswahl ohne31;
  ohne31.FAuswahlZeiten.FVorgehen = eraRechnerBlacklist;
  ohne31.FAuswahlUmsaetze.FVorgehen = eraRechnerBlacklist;
  ohne31.FAuswahlUmsaetze.FRNrList = {31};
  struct Case {
    const char* was;
    std::vector<std::string> zeilen;
    const char* erwartet;
  };
  const Case cases[] = {
      // Returns found take the branch and salesperson of their sale (and its branch's price);
      // one not found keeps its own; one whose sale's till is not selected is left out, as is
      // till 31 itself.
      {"returns to their sale",
       {"RGORIGFIL=J", "RGORIGVKN=1", "FILAUSWAHL=" + ohne31.ToText()},
       "umsatz-rueckgaben.csv"},
      // Net revenue with the rate of the line's day (DE 19 % up to 07.05., 16 % from 08.05.;
      // 7 %; Austria 20 %).
      {"net revenue", {"NETTOERLOES=J"}, "umsatz-netto.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    std::vector<std::string> l = Konfig(c.zeilen);
    l.push_back("EXPORTARBEITSZEITEN=N");
    SetConfig(TZuveZEZ::Class(), "VARIANTE", l);
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "variante"), 0);
    EXPECT_TRUE(FileHolds(out / "umsatz.csv", ReadFile(kTestData / c.erwartet)));
    EXPECT_FALSE(fs::exists(out / "zeit.txt"));
    EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark), IsEmpty());
  }
}

// More articles than the run's article cache starts with (so that it grows while the journal is
// read): each line takes its own article's price, the branch's or else the company's, and keeps
// its stored cost where the article has none.
TEST_F(TZuveZEZTest, ManyArticlesEachTakeTheirOwnPrice) {
  const int n = 3000;
  std::string articles, prices, lines, erwartet;
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(900000 + i);
    articles += std::string(i > 1 ? "," : "") + R"({"id": )" + id +
                R"(, "client_no": 1, "article_number": "A)" + id +
                R"(", "type_code": "1", "goods_group_no": "123456", "size_run_id": "000"})";
    const int cent = 100 + i % 500;  // 1,00 to 5,99
    const int filiale = i % 3 == 0 ? 0 : 1;
    if (i % 7 != 0) {
      prices += std::string(prices.empty() ? "" : ",") + R"({"article_id": )" + id +
                R"(, "branch_no": )" + std::to_string(filiale) +
                R"(, "price_kind": "purchase_net", "first_position": 1, "last_position": 5, )"
                R"("valid_from": "2026-01-01", "amount": )" +
                std::to_string(cent / 100) + "." + std::to_string(cent / 10 % 10) +
                std::to_string(cent % 10) + "}";
    }
  }
  // Two lines per article, in an order other than the articles', the second after the cache has
  // grown.
  for (int i = 1; i <= 2 * n; ++i) {
    const int k = (i * 7919) % n + 1;
    lines += std::string(i > 1 ? "," : "") + R"({"id": )" + std::to_string(100000 + i) +
             R"(, "client_code": "01", "date": "2026-04-01", "time": "10:15:00", "till_no": 11, )"
             R"("receipt_no": )" +
             std::to_string(i) +
             R"(, "position": 1, "branch_no": 1, "salesperson_no": 42, "record_kind": "A9", )"
             R"("booking_flag": " ", "article_id": )" +
             std::to_string(900000 + k) +
             R"(, "article_number": "A", "goods_group_no": "123456", "size_position": 2, )"
             R"("cost_value": 3.0, "sales_value": 10.0, "quantity": 1})";
    const int kosten = k % 7 == 0 ? 300 : 100 + k % 500;
    const int gewinn = 1000 - kosten;
    char receipt[16];
    std::snprintf(receipt, sizeof receipt, "%09d", i);
    erwartet += "20260401;10:15;1;;;0011" + std::string(receipt) + ";42;10,00;" +
                std::to_string(gewinn / 100) + "," + std::to_string(gewinn / 10 % 10) +
                std::to_string(gewinn % 10) + ";1,00\r\n";
  }
  Import(R"({"articles": [)" + articles + R"(], "prices": [)" + prices +
         R"(], "sales_journal": [)" + lines + "]}");
  SetConfig(TZuveZEZ::Class(), "VIELE",
            Konfig({"EXPORTARBEITSZEITEN=N", "UMSATZFROM=01.04.2026", "UMSATZTO=01.04.2026",
                    "UMSATZKRIT2=0", "UMSATZKRIT3=0"}));
  EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "viele"), 0);
  EXPECT_TRUE(FileHolds(out / "umsatz.csv", erwartet));
}

// Once a run has met many articles it reads the VAT codes and purchase prices of all of them in
// one pass; a line must come out as with the single reads. The same five lines (net revenue) are
// read once alone (single reads) and once after a day that meets more articles than are read one
// by one: the latest price not after the day of the branch, else of the company (a range without
// the size does not count); an article missing from the article table (prices, but the highest
// rate); one without VAT code and prices; one whose VAT code was read alone before the pass.
TEST_F(TZuveZEZTest, PassOverAllArticlesGivesWhatSingleReadsGive) {
  std::string articles, lines, fuelltag;
  auto artikel = [&](int64_t id, const char* vat) {
    articles += std::string(articles.empty() ? "" : ",") + R"({"id": )" + std::to_string(id) +
                R"(, "client_no": 1, "article_number": "A", "type_code": "1", )"
                R"("goods_group_no": "123456", "size_run_id": "000")" +
                (*vat ? std::string(R"(, "vat_code": )") + vat : std::string()) + "}";
  };
  auto zeile = [&](int64_t id, const char* date, int64_t article, int size, const char* sales) {
    lines += std::string(lines.empty() ? "" : ",") + R"({"id": )" + std::to_string(id) +
             R"(, "client_code": "01", "date": ")" + date +
             R"(", "time": "10:15:00", "till_no": 11, "receipt_no": )" + std::to_string(id) +
             R"(, "position": 1, "branch_no": 1, "salesperson_no": 42, "record_kind": "A9", )"
             R"("booking_flag": " ", "article_id": )" +
             std::to_string(article) + R"(, "size_position": )" + std::to_string(size) +
             R"(, "cost_value": 3.0, "sales_value": )" + sales + R"(, "quantity": 1})";
  };
  artikel(800001, "2");
  artikel(800002, "1");
  artikel(800004, "");
  artikel(800005, "2");
  const std::string prices = R"(
      {"article_id": 800001, "branch_no": 1, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 5, "valid_from": "2026-01-01", "amount": 4.0},
      {"article_id": 800001, "branch_no": 1, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 5, "valid_from": "2026-03-01", "amount": 5.0},
      {"article_id": 800001, "branch_no": 1, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 5, "valid_from": "2026-05-01", "amount": 6.0},
      {"article_id": 800001, "branch_no": 1, "price_kind": "retail", "first_position": 1,
       "last_position": 5, "valid_from": "2026-01-01", "amount": 9.99},
      {"article_id": 800001, "branch_no": 0, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 9, "amount": 3.0},
      {"article_id": 800002, "branch_no": 0, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 3, "valid_from": "2026-01-01", "amount": 2.5},
      {"article_id": 800002, "branch_no": 1, "price_kind": "purchase_net", "first_position": 4,
       "last_position": 9, "valid_from": "2026-01-01", "amount": 4.0},
      {"article_id": 800003, "branch_no": 1, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 5, "valid_from": "2026-01-01", "amount": 1.25},
      {"article_id": 800005, "branch_no": 1, "price_kind": "purchase_net", "first_position": 1,
       "last_position": 5, "valid_from": "2026-01-01", "amount": 2.0})";
  // 01.04.: article 800005 without size (its VAT code only), then more articles than are read
  // one by one (VAT code 1: 19 %, no prices: the stored cost stays).
  zeile(200000, "2026-04-01", 800005, 0, "10.70");
  fuelltag = "20260401;10:15;1;;;0011000200000;42;10,70;7,00;1,00\r\n";
  for (int i = 1; i <= 1100; ++i) {
    artikel(810000 + i, "1");
    zeile(200000 + i, "2026-04-01", 810000 + i, 1, "11.90");
    fuelltag +=
        "20260401;10:15;1;;;0011000" + std::to_string(200000 + i) + ";42;11,90;7,00;1,00\r\n";
  }
  // 02.04.: 7 % and 5,00 (branch, latest not after the day); 19 % and 2,50 (the company's: the
  // branch's range lacks size 2); no article: 16 % (the highest today) and 1,25; VAT code and
  // prices missing: 16 % and the stored 3,00; 7 % and 2,00.
  zeile(300001, "2026-04-02", 800001, 2, "10.70");
  zeile(300002, "2026-04-02", 800002, 2, "11.90");
  zeile(300003, "2026-04-02", 800003, 2, "11.60");
  zeile(300004, "2026-04-02", 800004, 2, "11.60");
  zeile(300005, "2026-04-02", 800005, 3, "10.70");
  const std::string zweiter_tag =
      "20260402;10:15;1;;;0011000300001;42;10,70;5,00;1,00\r\n"
      "20260402;10:15;1;;;0011000300002;42;11,90;7,50;1,00\r\n"
      "20260402;10:15;1;;;0011000300003;42;11,60;8,75;1,00\r\n"
      "20260402;10:15;1;;;0011000300004;42;11,60;7,00;1,00\r\n"
      "20260402;10:15;1;;;0011000300005;42;10,70;8,00;1,00\r\n";
  Import(R"({"articles": [)" + articles + R"(], "prices": [)" + prices +
         R"(], "sales_journal": [)" + lines + "]}");
  struct Case {
    const char* was;
    const char* von;
    std::string erwartet;
  };
  const Case cases[] = {{"single reads", "02.04.2026", zweiter_tag},
                        {"after the pass over all", "01.04.2026", fuelltag + zweiter_tag}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    SetConfig(TZuveZEZ::Class(), "PASS",
              Konfig({"EXPORTARBEITSZEITEN=N", "NETTOERLOES=J", std::string("UMSATZFROM=") + c.von,
                      "UMSATZTO=02.04.2026", "UMSATZKRIT2=0", "UMSATZKRIT3=0"}));
    EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "pass"), 0);
    EXPECT_TRUE(FileHolds(out / "umsatz.csv", c.erwartet));
  }
}

// The salesperson padded to "VKNNRLEN", the suite's other separators, and names that would
// break the file or the code page.
TEST_F(TZuveZEZTest, SalespersonLengthSeparatorsAndUnsafeText) {
  host::Current().Params().Set("DEZIMALTRENNER", "text", ".");
  host::Current().Params().Set("ZEITTRENNER", "text", ".");
  SetConfig(TZuveZEZ::Class(), "VKN",
            Konfig({"EXPORTARBEITSZEITEN=N", "UMSATZFROM=09.05.2026", "UMSATZKRIT2=3",
                    "UMSATZKRIT3=4", "VKNNRFULL=J"}));
  EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "vkn"), 0);
  EXPECT_TRUE(FileHolds(out / "umsatz.csv", ReadFile(kTestData / "umsatz-vkn.csv")));
  EXPECT_THAT(
      ErrorLines(host::LogLevel::Warning),
      ElementsAre(AllOf(LoggedUnder("TZuveZEZ.ErzeugeDaten_Umsatz"), HasSubstr("Kassenjournal 9")),
                  LoggedUnder("TZuveZEZ.SaveFileEnsure")));

  // A length outside 1 to 18 writes the number plainly; no format is built from it.
  for (const char* laenge : {"0", "19", "-3"}) {
    SCOPED_TRACE(laenge);
    host::Current().Params().Set("VKNNRLEN", "int", laenge);
    EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "vkn"), 0);
    EXPECT_THAT(vela::testing::CrLfLines(ReadFile(out / "umsatz.csv")),
                Contains(HasSubstr(";0021000000004;7;-59.95;")));
  }
}

// Classification columns for every criterion code, on the lines of 06.05. to 08.05. (group
// 123456 of pattern AABBBC whose level 12 is missing, group 1101 under 11, group 999 missing).
TEST_F(TZuveZEZTest, CriterionCodes) {
  struct Case {
    int k1, k2, k3;
    std::vector<std::string> spalten;  // fields 3 to 5 of each line
  };
  const Case cases[] = {
      {0, 3, 4, {";11;Kasse 1", ";12;Kasse 2", ";21;Kasse Nord"}},
      {5, 6, 7, {"123456;Pumps schwarz;100100001", "1101;Herrenschuhe;100100002", ";;100100001"}},
      {8, 9, 10, {"12345;123456;", "11;1101;", ";;"}},
      {11, 12, 2, {";;Filiale Mitte", ";;Filiale Mitte", ";;Filiale Nord"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.k1 << "," << c.k2 << "," << c.k3);
    SetConfig(
        TZuveZEZ::Class(), "KRIT",
        {"EXPORTARBEITSZEITEN=N", "UMSATZFILENAME=" + (out / "k.csv").string(), "UMSATZKIND=VB",
         "UMSATZFROM=06.05.2026", "UMSATZTO=08.05.2026", "UMSATZKRIT1=" + std::to_string(c.k1),
         "UMSATZKRIT2=" + std::to_string(c.k2), "UMSATZKRIT3=" + std::to_string(c.k3)});
    EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "krit"), 0);
    std::vector<std::string> spalten;
    for (const std::string& zeile : vela::testing::CrLfLines(ReadFile(out / "k.csv"))) {
      const size_t a = zeile.find(';', zeile.find(';') + 1) + 1;
      size_t e = a;
      for (int i = 0; i < 3; ++i) e = zeile.find(';', e) + 1;
      spalten.push_back(zeile.substr(a, e - 1 - a));
    }
    EXPECT_EQ(spalten, c.spalten);
  }
  EXPECT_EQ(TZuveZEZ::GetZusatzInfoLangBez(9), "2. Stelle WG-Hierarchie");
  EXPECT_EQ(TZuveZEZ::GetZusatzInfoLangBez(12), "keine");
}

TEST_F(TZuveZEZTest, SettingsKeysDefaultsAndPeriods) {
  TZuveZEZ g;
  g.Init("");
  EXPECT_TRUE(g.FExportiereArbeitszeiten);
  EXPECT_TRUE(g.FExportiereUmsaetze);
  EXPECT_FALSE(g.FNettoErloes);
  EXPECT_EQ(g.FZeitExpKind, spekNrOfDays);
  EXPECT_EQ(g.FZeitNrOfDays, 3);
  EXPECT_EQ(g.FUmsatzNrOfDays, 7);
  EXPECT_EQ(g.FZeitDateFrom, Tag(2026, 5, 10));
  EXPECT_EQ(g.FAuswahlExpRechner.FAuswahlZeiten.FVorgehen, eraRechnerBlacklist);
  EXPECT_EQ(g.FAuswahlExpRechner.FAuswahlUmsaetze.FVorgehen, eraRechnerBlacklist);
  g.Done("");
  EXPECT_EQ(*StoredConfig(TZuveZEZ::Class(), ""),
            (vela::testing::Lines{
                "EXPORTARBEITSZEITEN=J", "ZEITFILENAME=",
                "ZEITKIND=ND",           "ZEITFROM=10.05.2026",
                "ZEITTO=10.05.2026",     "ZEITNROFDAYS=3",
                "EXPORTUMSAETZE=J",      "NETTOERLOES=N",
                "UMSATZFILENAME=",       "UMSATZKIND=ND",
                "UMSATZFROM=10.05.2026", "UMSATZTO=10.05.2026",
                "UMSATZNROFDAYS=7",      "UMSATZKRIT1=0",
                "UMSATZKRIT2=0",         "UMSATZKRIT3=0",
                "RGORIGFIL=N",           "RGORIGVKN=N",
                "VKNNRFULL=N",           "FILAUSWAHL=" + g.FAuswahlExpRechner.ToText()}));

  SetConfig(TZuveZEZ::Class(), "X",
            {"EXPORTARBEITSZEITEN=X", "EXPORTUMSAETZE=0", "NETTOERLOES=1", "ZEITKIND=vb",
             "UMSATZKIND=VB", "ZEITFROM=31.02.2026", "UMSATZFROM= 01.03.2026 ", "ZEITNROFDAYS=drei",
             "UMSATZKRIT1=4", "RGORIGFIL=J", "VKNNRFULL=?", "FILAUSWAHL=kaputt"});
  TZuveZEZ x;
  const auto mark = Mark();
  x.Init("X");
  EXPECT_FALSE(x.FExportiereArbeitszeiten);
  EXPECT_FALSE(x.FExportiereUmsaetze);
  EXPECT_TRUE(x.FNettoErloes);
  EXPECT_EQ(x.FZeitExpKind, spekNrOfDays);
  EXPECT_EQ(x.FUmsatzExpKind, spekFromTo);
  EXPECT_EQ(x.FZeitDateFrom, Tag(2026, 5, 10));
  EXPECT_EQ(x.FUmsatzDateFrom, Tag(2026, 3, 1));
  EXPECT_EQ(x.FZeitNrOfDays, 3);
  EXPECT_EQ(x.FUmsatzWWSKrit1, 4);
  EXPECT_TRUE(x.FBeiRueckgabenStetsOrigFil);
  EXPECT_FALSE(x.FVknNrFullLength);
  // A selection that cannot be read stays as it was (no till), with an error entry.
  EXPECT_EQ(x.FAuswahlExpRechner.FAuswahlZeiten.FVorgehen, eraUndefined);
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(LoggedUnder("TORB_ZuveZEZ_ExportRechnerauswahl.FromMlStream")));
  x.Done("X");
  EXPECT_FALSE(TZuveZEZ::Einstellungen().Check("FILAUSWAHL", "kaputt").readable);
  EXPECT_TRUE(TZuveZEZ::Einstellungen().Check("FILAUSWAHL", "").readable);

  // Three days on 10.05.: 06.05. to 09.05.; from/to as given.
  const auto z = TZuveZEZ::Zeitraum_Bestimmen(spekNrOfDays, {}, {}, 3);
  EXPECT_EQ(z.von, Tag(2026, 5, 6));
  EXPECT_EQ(z.bis, Tag(2026, 5, 9));
  const auto v = TZuveZEZ::Zeitraum_Bestimmen(spekFromTo, Tag(2026, 1, 2), Tag(2026, 1, 1), 3);
  EXPECT_EQ(v.von, Tag(2026, 1, 2));
  EXPECT_EQ(v.bis, Tag(2026, 1, 1));
}

// Both files off: nothing is touched. A period without records: empty files replace the old.
TEST_F(TZuveZEZTest, FilesOffAndEmptyPeriod) {
  WriteFile(out / "zeit.txt", "alt\r\n");
  WriteFile(out / "umsatz.csv", "alt\r\n");
  SetConfig(TZuveZEZ::Class(), "AUS", Konfig({"EXPORTARBEITSZEITEN=N", "EXPORTUMSAETZE=N"}));
  TZuveZEZ g;
  RunGenerator(g, "AUS", true);
  EXPECT_EQ(g.FileCount(), 0);
  EXPECT_EQ(ReadFile(out / "zeit.txt"), "alt\r\n");
  EXPECT_EQ(ReadFile(out / "umsatz.csv"), "alt\r\n");

  SetConfig(TZuveZEZ::Class(), "LEER",
            Konfig({"ZEITKIND=VB", "ZEITFROM=01.01.2020", "ZEITTO=02.01.2020",
                    "UMSATZFROM=01.01.2020", "UMSATZTO=02.01.2020"}));
  EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "leer"), 0);
  EXPECT_EQ(ReadFile(out / "zeit.txt"), "");
  EXPECT_EQ(ReadFile(out / "umsatz.csv"), "");
}

// A file that cannot be written keeps the old one and leaves no temporary file; the other file
// is still written; the run ends with status 1. Names that the form refuses fail the same way.
TEST_F(TZuveZEZTest, FailedWritesKeepTheOldFile) {
  WriteFile(out / "zeit.txt", "alt\r\n");
  WriteFile(out / "umsatz.csv", "alt\r\n");
  SetConfig(TZuveZEZ::Class(), "LAUF", Konfig());
  vela::testing::FaultyHost faulty(suite.host());
  host::HostScope scope(faulty);
  // The first write of the first file fails (a full disk).
  faulty.Faults().FailNth(vela::testing::kWrite, 1, true);
  EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "lauf"), 1);
  EXPECT_EQ(ReadFile(out / "zeit.txt"), "alt\r\n");
  EXPECT_EQ(ReadFile(out / "umsatz.csv"), "alt\r\n");
  EXPECT_THAT(vela::testing::FileNames(out), ElementsAre("umsatz.csv", "zeit.txt"));
  faulty.Faults().Heal();

  struct Case {
    const char* was;
    std::string name;
  };
  const Case cases[] = {{"blank", "  "},
                        {"missing folder", (out / "fehlt" / "u.csv").string()},
                        {"a folder", out.string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    SetConfig(TZuveZEZ::Class(), "NAME", Konfig({"UMSATZFILENAME=" + c.name}));
    const auto mark = Mark();
    EXPECT_EQ(RunBatch(TZuveZEZ::Class(), "name"), 1);
    EXPECT_TRUE(FileHolds(out / "zeit.txt", ReadFile(kTestData / "zeit.txt")));
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                ElementsAre(LoggedUnder("TZuveZEZ.SaveFileEnsure")));
  }
  EXPECT_THAT(vela::testing::FileNames(out), ElementsAre("umsatz.csv", "zeit.txt"));
}

// A cancel during the working times writes what was read and leaves the sales file alone; a
// cancel during the sales writes the sales lines read so far.
TEST_F(TZuveZEZTest, Cancel) {
  struct Case {
    const char* was;
    std::string datei;  // the file during which the cancel comes
    int32_t nach;       // after this many records of it
    std::vector<std::string> zeit, umsatz;
  };
  const std::vector<std::string> zeit = vela::testing::CrLfLines(ReadFile(kTestData / "zeit.txt"));
  const std::vector<std::string> umsatz =
      vela::testing::CrLfLines(ReadFile(kTestData / "umsatz.csv"));
  const Case cases[] = {
      {"working times", "zeit.txt", 2, {zeit[0], zeit[1]}, {"alt"}},
      // The third counted line is flagged "N": lines 1 and 2 are written.
      {"sales", "umsatz.csv", 3, zeit, {umsatz[0], umsatz[1]}},
  };
  SetConfig(TZuveZEZ::Class(), "LAUF", Konfig());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    WriteFile(out / "zeit.txt", "alt\r\n");
    WriteFile(out / "umsatz.csv", "alt\r\n");
    TZuveZEZ g;
    g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& datei, int32_t, int32_t,
                        int32_t satz, int32_t, const std::string&, bool& abbruch) {
      if (fs::path(platform::Trim(datei.string())).filename() == c.datei && satz == c.nach)
        abbruch = true;
    });
    RunGenerator(g, "LAUF", true);
    EXPECT_EQ(vela::testing::CrLfLines(ReadFile(out / "zeit.txt")), c.zeit);
    EXPECT_EQ(vela::testing::CrLfLines(ReadFile(out / "umsatz.csv")), c.umsatz);
  }
}

}  // namespace
}  // namespace vela::generators
