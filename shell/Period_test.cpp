/*
 * Checks the period helpers against fixed dates: previous-month bounds across a year change and a
 * leap February, the day-0 anchor, which typed texts parse, and how the terminal prompt repeats
 * after bad input and cancels on empty input or end of input.
 */
#include "shell/Period.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vela::shell {
namespace {

using namespace std::chrono;

TEST(PeriodTest, PreviousMonthAcrossYearAndLeapDay) {
  struct Case {
    year_month_day today, first, last;
  };
  for (const Case& c : {Case{2027y / January / 15d, 2026y / December / 1d, 2026y / December / 31d},
                        Case{2024y / March / 31d, 2024y / February / 1d, 2024y / February / 29d},
                        Case{2025y / May / 1d, 2025y / April / 1d, 2025y / April / 30d}}) {
    SCOPED_TRACE(static_cast<int>(c.today.year()));
    TZeitraum z = PreviousMonth(c.today);
    EXPECT_EQ(DateOf(z.von), c.first);
    EXPECT_EQ(DateOf(z.bis), c.last);
    EXPECT_DOUBLE_EQ(z.von, StartOfDay(c.first));
    // The end lies in the last day's final fraction: above 0.9999 of a day and below a full day.
    EXPECT_GT(z.bis, StartOfDay(c.last) + 0.9999);
    EXPECT_LT(z.bis, StartOfDay(c.last) + 1.0);
  }
  // Day 0 of the suite's date-times.
  EXPECT_EQ(StartOfDay(1899y / December / 30d), 0.0);
  // 1 January 1900 is two days after the 30 December 1899 anchor.
  EXPECT_EQ(StartOfDay(1900y / January / 1d), 2.0);
}

TEST(PeriodTest, ParsesTypedPeriods) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Rejected: 29.02.2025 (2025 has no leap day), an end before the start, two-digit years, no
  // dash, words, and empty text.
  for (const Case& c : {Case{"01.02.2025-28.02.2025", true}, Case{" 1.2.2025 - 1.2.2025 ", true},
                        Case{"29.02.2025-01.03.2025", false}, Case{"02.02.2025-01.02.2025", false},
                        Case{"01.02.25-28.02.25", false}, Case{"01.02.2025", false},
                        Case{"heute-morgen", false}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    std::optional<TZeitraum> z = ParsePeriod(c.text);
    EXPECT_EQ(z.has_value(), c.valid);
  }
  TZeitraum z = *ParsePeriod("01.02.2025-28.02.2025");
  EXPECT_EQ(DateOf(z.von), 2025y / February / 1d);
  EXPECT_EQ(DateOf(z.bis), 2025y / February / 28d);
}

TEST(PeriodTest, AskingRepeatsOnBadInputAndCancelsOnEmptyOrEnd) {
  std::ostringstream out;
  // The first line is invalid, so the prompt repeats and echoes it before the second line
  // succeeds.
  std::istringstream typed("falsch\n01.03.2025-31.03.2025\n");
  TZeitraum z;
  EXPECT_TRUE(AskPeriod(typed, out, "MDE Daude", z));
  EXPECT_EQ(DateOf(z.bis), 2025y / March / 31d);
  EXPECT_NE(out.str().find("Ungültiger Zeitraum: falsch"), std::string::npos);

  // An empty line, an immediate end of input and a blank-only line all cancel, and each resets von
  // to 0 although the first call had set it.
  for (const char* input : {"\n", "", "   \n"}) {
    std::istringstream in(input);
    EXPECT_FALSE(AskPeriod(in, out, "MDE Daude", z));
    EXPECT_EQ(z.von, 0.0);
  }
}

}  // namespace
}  // namespace vela::shell
