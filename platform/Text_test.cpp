/*
 * Tests for the text helpers, one TEST per area: integers, padded and digit formats, rounding of
 * amounts, trimming and ASCII case, local time, date parsing and the fixed clock. Most tests loop
 * over a table of cases with SCOPED_TRACE, so a failure names its case. The TimeZone guard sets
 * the process's TZ for the time tests and puts it back when it goes out of scope. This matters
 * because FormatLocal, FormatLocalDate and LocalDate read the zone at each call.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace vela::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
// The int64_t limits: the edge cases for formatting and parsing, and the values that ScaledRound
// stops at.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr auto kEven = Rounding::kHalfToEven;
constexpr auto kAway = Rounding::kHalfAwayFromZero;

TEST(Text, IntegersFormatWithLeadingZerosAndParseStrictly) {
  struct Fmt {
    int64_t value;
    int digits;
    const char* text;
  };
  // kMin has no positive counterpart in int64_t, so it tests that the sign and digits are written
  // without negating it; digits 0 still gives one digit, "7".
  for (const Fmt& c : {Fmt{5, 4, "0005"}, Fmt{-5, 4, "-0005"}, Fmt{12345, 4, "12345"},
                       Fmt{0, 1, "0"}, Fmt{7, 0, "7"}, Fmt{kMin, 1, "-9223372036854775808"},
                       Fmt{kMax, 3, "9223372036854775807"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatInt(c.value, c.digits), c.text);
  }
  std::string s = "mode ";
  // 0644 is an octal literal (420), so base 8 writes it back as "0644"; 255 in base 16 is "ff",
  // padded to four digits as "00ff".
  AppendUnsigned(s, 0644, 4, 8);
  s += ' ';
  AppendUnsigned(s, 255, 4, 16);
  EXPECT_EQ(s, "mode 0644 00ff");

  struct Parse {
    const char* text;
    int64_t value;  // -1: the default
  };
  // -1 is both the default and the expected value of every rejected text. "9223372036854775808" is
  // one past kMax and is rejected, but its negative is kMin and parses.
  for (const Parse& c :
       {Parse{"42", 42}, Parse{"+7", 7}, Parse{"-0", 0}, Parse{" 7", -1}, Parse{"7 ", -1},
        Parse{"", -1}, Parse{"+", -1}, Parse{"-", -1}, Parse{"+-7", -1}, Parse{"12a", -1},
        Parse{"1.5", -1}, Parse{"9223372036854775807", kMax}, Parse{"9223372036854775808", -1},
        Parse{"-9223372036854775808", kMin}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt(c.text, -1), c.value);
  }
  // A valid "-3" against the default 99 shows the result is the parsed value and not the -1
  // default used above.
  EXPECT_EQ(ParseInt("-3", 99), -3);
  EXPECT_FALSE(TryParseInt("x").has_value());
}

// The printf formats of the shop documents: "%7.2f" for prices, "%2.2f" for rates, "%.3d" for
// size codes, with the suite's decimal separator.
TEST(Text, PaddedAndDigitFormats) {
  struct Case {
    double value;
    int width;
    char separator;
    const char* text;
  };
  // width is a minimum, so 12345.678 comes out at eight characters; -0.004 rounds to zero and
  // loses its sign; 9.995 rounds by its decimal form to 10,00.
  for (const Case& c :
       {Case{5, 7, ',', "   5,00"}, Case{5, 7, '.', "   5.00"}, Case{12345.678, 7, ',', "12345,68"},
        Case{-5, 7, ',', "  -5,00"}, Case{19, 2, ',', "19,00"}, Case{7, 2, ',', "7,00"},
        Case{9.995, 7, ',', "  10,00"}, Case{40.125, 7, ',', "  40,13"},
        Case{-0.004, 7, ',', "   0,00"}, Case{1234567.5, 7, ',', "1234567,50"}}) {
    EXPECT_EQ(FormatPadded(c.value, 2, c.width, c.separator), c.text);
  }
  EXPECT_EQ(FormatDigits(5, 3), "005");
  EXPECT_EQ(FormatDigits(0, 3), "000");
  EXPECT_EQ(FormatDigits(1234, 3), "1234");
  EXPECT_EQ(FormatDigits(-5, 3), "-005");
  EXPECT_EQ(FormatDigits(std::numeric_limits<int64_t>::min(), 3), "-9223372036854775808");
}

TEST(Text, AmountsRoundByTheirDecimalForm) {
  struct Case {
    double value;
    int decimals;
    Rounding rounding;
    int64_t scaled;
    const char* dot;    // FormatFixed with '.'
    const char* comma;  // FormatFixed with ','
  };
  const Case cases[] = {
      // printf gives 9.99 and 1.00 for these (their doubles lie just below the half).
      {9.995, 2, kAway, 1000, "10.00", "10,00"},
      {1.005, 2, kAway, 101, "1.01", "1,01"},
      {2.675, 2, kAway, 268, "2.68", "2,68"},
      {99.995, 2, kAway, 10000, "100.00", "100,00"},
      {-0.005, 2, kAway, -1, "-0.01", "-0,01"},
      {0.005, 2, kAway, 1, "0.01", "0,01"},
      {-0.004, 2, kAway, 0, "0.00", "0,00"},  // no negative zero
      {0.0, 2, kAway, 0, "0.00", "0,00"},
      {1234.5, 2, kAway, 123450, "1234.50", "1234,50"},
      {-12.3456, 3, kAway, -12346, "-12.346", "-12,346"},
      {0.05, 1, kAway, 1, "0.1", "0,1"},
      {2.5, 0, kAway, 3, "3", "3"},
      {-2.5, 0, kAway, -3, "-3", "-3"},
      {1e-9, 2, kAway, 0, "0.00", "0,00"},
      // Doubles just below or above a half whose text is the half, and amounts well away from
      // one, small and large.
      {0.285, 2, kAway, 29, "0.29", "0,29"},
      {1.115, 2, kAway, 112, "1.12", "1,12"},
      {-8.345, 2, kAway, -835, "-8.35", "-8,35"},
      {10.70 * 100.0 / 107.0, 2, kAway, 1000, "10.00", "10,00"},
      {-1234567.891, 2, kAway, -123456789, "-1234567.89", "-1234567,89"},
      {123456789012.345, 2, kAway, 12345678901235, "123456789012.35", "123456789012,35"},
      {9999999999999.994, 2, kAway, 999999999999999, "9999999999999.99", "9999999999999,99"},
      // Halves to even: only an exact half looks at the last kept digit.
      {0.125, 2, kEven, 12, "0.12", "0,12"},
      {0.135, 2, kEven, 14, "0.14", "0,14"},
      {0.145, 2, kEven, 14, "0.14", "0,14"},
      {0.1251, 2, kEven, 13, "0.13", "0,13"},
      {-0.125, 2, kEven, -12, "-0.12", "-0,12"},
      {-0.005, 2, kEven, 0, "0.00", "0,00"},
      {9.995, 2, kEven, 1000, "10.00", "10,00"},
      {2.5, 0, kEven, 2, "2", "2"},
      {3.5, 0, kEven, 4, "4", "4"},
      // Beyond int64_t the scaled value stops at its limits; the text does not.
      {1e20, 2, kAway, kMax, "100000000000000000000.00", "100000000000000000000,00"},
      {-1e20, 0, kAway, kMin, "-100000000000000000000", "-100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dot) + (c.rounding == kEven ? " (to even)" : ""));
    // Each case is checked three times: the scaled integer, then FormatFixed with '.' and with
    // ','. The two texts must differ only in the separator.
    EXPECT_EQ(ScaledRound(c.value, c.decimals, c.rounding), c.scaled);
    EXPECT_EQ(FormatFixed(c.value, c.decimals, '.', c.rounding), c.dot);
    EXPECT_EQ(FormatFixed(c.value, c.decimals, ',', c.rounding), c.comma);
  }
  EXPECT_EQ(Cents(9.995), 1000);
  EXPECT_EQ(Cents(0.125, kEven), 12);
  // NaN gives 0, and infinity stops at kMax, like any value beyond int64_t.
  EXPECT_EQ(Cents(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Cents(std::numeric_limits<double>::infinity()), kMax);

  struct Scaled {
    int64_t value;
    int decimals;
    char separator;
    const char* text;
  };
  for (const Scaled& c :
       {Scaled{-5, 2, '.', "-0.05"}, Scaled{1234, 2, ',', "12,34"}, Scaled{0, 2, '.', "0.00"},
        Scaled{7, 0, '.', "7"}, Scaled{kMin, 2, '.', "-92233720368547758.08"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatScaled(c.value, c.decimals, c.separator), c.text);
  }
}

TEST(Text, TrimsAndFoldsAsciiCaseOnly) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  // Control bytes count as blanks because Trim removes every byte up to 32.
  EXPECT_EQ(Trim("\x01x\x1f"), "x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("\xC3\x84 "), "\xC3\x84");  // the bytes of UTF-8 letters are no blanks

  // ß and ä are multi-byte UTF-8 and stay as they are; only the ASCII letters change.
  EXPECT_EQ(ToUpperAscii("straße äb-1"), "STRAßE äB-1");
  EXPECT_EQ(ToLowerAscii("ÄBC"), "Äbc");
  EXPECT_TRUE(EqualsIgnoreCase("WGN", "wgn"));
  EXPECT_FALSE(EqualsIgnoreCase("WGN", "WGNX"));
  // Ä and ä are not folded, so they compare unequal.
  EXPECT_FALSE(EqualsIgnoreCase("Ä", "ä"));
  EXPECT_LT(CompareIgnoreCase("abc", "ABD"), 0);
  EXPECT_GT(CompareIgnoreCase("b", "A"), 0);
  EXPECT_EQ(CompareIgnoreCase("ab", "AB"), 0);
  // A proper prefix sorts first.
  EXPECT_LT(CompareIgnoreCase("ab", "abc"), 0);
  EXPECT_TRUE(StartsWithIgnoreCase("Wgn0", "WGN"));
  // A text shorter than the prefix never matches.
  EXPECT_FALSE(StartsWithIgnoreCase("WG", "WGN"));
}

// Runs the test's body in a time zone of its own, given as a POSIX rule so no zone file is
// needed.
class TimeZone {
 public:
  // The old value is copied before setenv, because a later setenv may overwrite the string that
  // getenv returned; tzset makes the local time functions read the new TZ.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Without a saved value TZ was unset before, so it is removed again rather than set to an empty
  // string.
  ~TimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(Text, FormatsLocalTimeByPattern) {
  // 2025-01-31 17:04:09.123 UTC
  const Clock::time_point t = Clock::from_time_t(1738343049) + milliseconds(123);
  struct Case {
    const char* tz;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {"UTC0", "yyyy-mm-dd", "2025-01-31"},
      {"UTC0", "dd.mm.yyyy", "31.01.2025"},
      {"UTC0", "hh:nn:ss", "17:04:09"},
      {"UTC0", "yyyymmdd", "20250131"},
      {"UTC0", "yyyymm", "202501"},
      {"UTC0", "yy", "25"},
      {"UTC0", "d.m.yyyy h:n:s.zzz", "31.1.2025 17:4:9.123"},
      {"UTC0", "yyyy-mm-ddThh:nn:ss", "2025-01-31T17:04:09"},
      {"UTC0", "Datei_", "Datei_"},  // upper-case letters and others stand for themselves
      {"CET-1CEST,M3.5.0,M10.5.0/3", "dd.mm.yyyy hh:nn:ss", "31.01.2025 18:04:09"},
      {"<-10>10", "yyyy-mm-dd hh", "2025-01-31 07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.pattern);
    // The guard lives for a single iteration, so each case starts from the zone that was set
    // before the loop.
    TimeZone zone(c.tz);
    EXPECT_EQ(FormatLocal(t, c.pattern), c.text);
  }

  // In CET, t is 18:04 on 31 January. Plus 1 day is 1 February; minus 31 is 31 December 2024; plus
  // 60 is 28 days to 28 February, 31 more to 31 March, then 1 April.
  TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(FormatLocalDate(t, 1, "yyyy-mm-dd"), "2025-02-01");
  EXPECT_EQ(FormatLocalDate(t, -31, "yyyy-mm-dd"), "2024-12-31");
  EXPECT_EQ(FormatLocalDate(t, 60, "dd.mm.yyyy"), "01.04.2025");
  // 00:30 local on the night the clocks go forward: the next day is still the next date.
  const Clock::time_point dst = Clock::from_time_t(1743291000);  // 2025-03-29 23:30 UTC
  // 23:30 UTC plus the one hour of CET is 00:30 on 30 March, a Sunday. That local day has only 23
  // hours because the clocks go forward at 02:00.
  EXPECT_EQ(FormatLocal(dst, "yyyy-mm-dd hh:nn"), "2025-03-30 00:30");
  EXPECT_EQ(FormatLocalDate(dst, 1, "yyyy-mm-dd"), "2025-03-31");
  EXPECT_EQ(LocalDate(dst), std::chrono::year_month_day(std::chrono::year{2025}, std::chrono::March,
                                                        std::chrono::day{30}));
}

TEST(Text, ParsesDatesByPattern) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::year;
  using std::chrono::year_month_day;
  struct Case {
    const char* text;
    const char* pattern;
    std::optional<year_month_day> date;
  };
  const year_month_day d{year{2025}, month{3}, day{7}};
  const Case cases[] = {
      {"2025-03-07", "yyyy-mm-dd", d},
      {"07.03.2025", "dd.mm.yyyy", d},
      {"7.3.2025", "d.m.yyyy", d},
      {"07.03.2025", "d.m.yyyy", d},
      {"20250307", "yyyymmdd", d},
      {"29.02.2024", "dd.mm.yyyy", year_month_day{year{2024}, month{2}, day{29}}},
      {"29.02.2025", "dd.mm.yyyy", std::nullopt},  // no such day
      {"7.3.2025", "dd.mm.yyyy", std::nullopt},    // two digits wanted
      {"2025-3-07", "yyyy-mm-dd", std::nullopt},
      {"2025-03-07 ", "yyyy-mm-dd", std::nullopt},  // nothing after the date
      {"25-03-07", "yyyy-mm-dd", std::nullopt},
      {"123.3.2025", "d.m.yyyy", std::nullopt},
      {"", "d.m.yyyy", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(ParseDate(c.text, c.pattern), c.date);
  }
  // And back: a date by the same patterns, its time fields 0.
  EXPECT_EQ(FormatDate(d, "yyyy-mm-dd"), "2025-03-07");
  // "yy" gives the last two digits, and hh, nn and ss are all zero for a date.
  EXPECT_EQ(FormatDate(d, "d.m.yy hh:nn:ss"), "7.3.25 00:00:00");
  // Year 1 is padded to four digits by "yyyy".
  EXPECT_EQ(FormatDate(year_month_day{year{1}, month{12}, day{31}}, "yyyymmdd"), "00011231");
}

TEST(Text, TheClockCanBeFixedForATest) {
  const Clock::time_point t = Clock::from_time_t(946684800);  // 2000-01-01 00:00 UTC
  {
    // FixedClocks nest: each one restores the clock it replaced. So Now() is t again after `later`
    // ends, and the system clock returns after `fixed` ends.
    FixedClock fixed(t);
    EXPECT_EQ(Now(), t);
    // Declared after `fixed`, the zone is destroyed first, so TZ is restored before the clock.
    TimeZone zone("UTC0");
    // FormatLocal without a time point formats Now(), here the fixed t.
    EXPECT_EQ(FormatLocal("yyyy-mm-dd"), "2000-01-01");
    {
      FixedClock later(t + seconds(86400));
      EXPECT_EQ(FormatLocal("dd"), "02");
    }
    EXPECT_EQ(Now(), t);
  }
  // Once the scope ends, Now() must be the real clock, well past 2020; a fixed clock left in place
  // would still read 2000.
  EXPECT_GT(Now(), t + std::chrono::hours(24 * 365 * 20));
}

}  // namespace
}  // namespace vela::platform
