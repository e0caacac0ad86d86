// Text helpers shared by the whole program: integers and decimals formatted without printf,
// amounts in cents, fixed decimals with a chosen separator, integers parsed with a default,
// local dates and times by a small pattern language with a clock tests can set, trimming, ASCII
// case, and the suite's 8-bit code page (platform/Encoding.h). A leaf library (vela_text) that
// the host's services link too.
//
//   AppendInt(line, branch_no, 4);                       // "0007"
//   int64_t cent = Cents(9.995);                         // 1000: 9.995 is a half, rounded away
//   FormatFixed(1234.5, 2, ',');                         // "1234,50"
//   FormatLocal("dd.mm.yyyy hh:nn:ss");                  // "31.01.2025 17:04:09"
//   ParseInt(" 12", 0);                                  // 0: no blanks inside an integer
//
// Rounding of decimals: a double such as 9.995 is stored as 9.99499999…; printf's "%.2f" rounds
// that binary value down to "9.99". Amounts here are rounded by their shortest decimal form (the
// digits that read back as the same double, "9.995"), so a price typed as 9.995 gives 10.00.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Encoding.h"

namespace vela::platform {

// ---- integers ----

// Appends value in decimal, with leading zeros to at least min_digits digits ("%.4d": -5 gives
// "-0005").
void AppendInt(std::string& out, int64_t value, int min_digits = 1);
std::string FormatInt(int64_t value, int min_digits = 1);
// Unsigned in a base from 2 to 16 (lower-case digits), with leading zeros to min_digits.
void AppendUnsigned(std::string& out, uint64_t value, int min_digits = 1, int base = 10);

// The integer that the whole text spells (an optional '-' or '+', then decimal digits and nothing
// else; no blanks), or nullopt, also when it does not fit.
std::optional<int64_t> TryParseInt(std::string_view text);
// TryParseInt, or default_value.
int64_t ParseInt(std::string_view text, int64_t default_value);

// ---- decimals and amounts ----

enum class Rounding {
  kHalfAwayFromZero,  // 0.125 -> 0.13, -0.125 -> -0.13
  kHalfToEven,        // 0.125 -> 0.12, 0.135 -> 0.14 (banker's rounding)
};

// value × 10^decimals rounded to an integer by the shortest decimal form of value (see above).
// decimals from 0 to 9. NaN gives 0; values out of the range of int64_t give its limits.
int64_t ScaledRound(double value, int decimals, Rounding rounding = Rounding::kHalfAwayFromZero);
// An amount in cents: ScaledRound(amount, 2).
inline int64_t Cents(double amount, Rounding rounding = Rounding::kHalfAwayFromZero) {
  return ScaledRound(amount, 2, rounding);
}

// Fixed decimals as printf's "%.Nf" writes them, with separator as the decimal separator and
// rounded as ScaledRound does: FormatFixed(-0.005, 2) is "-0.01", FormatFixed(0.004, 2) "0.00".
std::string FormatFixed(double value, int decimals, char separator = '.',
                        Rounding rounding = Rounding::kHalfAwayFromZero);
// printf's "%W.Nf" with separator as the decimal separator, rounded as FormatFixed does: padded on
// the left with blanks to at least width characters. FormatPadded(5, 2, 7, ',') is "   5,00".
std::string FormatPadded(double value, int decimals, int width, char separator = '.',
                         Rounding rounding = Rounding::kHalfAwayFromZero);
// printf's "%.Nd": at least digits digits, with leading zeros. FormatDigits(5, 3) is "005",
// FormatDigits(-5, 3) "-005".
std::string FormatDigits(int64_t value, int digits);

// The suite's regional settings (system parameters "DEZIMALTRENNER", "TAUSENDERTRENNER",
// "DATUMSFORMAT", "ZEITTRENNER"), German when missing or empty.
struct RegionalSettings {
  char decimal_separator = ',';
  char thousands_separator = '.';
  std::string date_format = "dd.mm.yyyy";
  char time_separator = ':';
};

// A scaled integer as fixed decimals: FormatScaled(-5, 2) is "-0.05", FormatScaled(1234, 2, ',')
// "12,34".
std::string FormatScaled(int64_t scaled, int decimals, char separator = '.');
void AppendScaled(std::string& out, int64_t scaled, int decimals, char separator = '.');

// ---- trimming and ASCII case ----

// Blanks and control characters (bytes up to 32) off the ends, as the suite's Trim does.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Only A-Z and a-z change; every other byte (UTF-8 included) stays.
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 as a compares to b with ASCII letters folded to lower case.
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);

// ---- dates and times ----

using Clock = std::chrono::system_clock;

// The program's clock: the system's, unless a test fixed it (FixedClock).
Clock::time_point Now();

// Fixes Now() at a time for its lifetime (tests); the previous clock comes back afterwards.
class FixedClock {
 public:
  explicit FixedClock(Clock::time_point t);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
  void Set(Clock::time_point t);

 private:
  std::optional<Clock::time_point> previous_;
};

// Local time (the process's time zone) by pattern: "yyyy" year, "yy" its last two digits, "mm"
// month, "dd" day, "hh" hour (0-23), "nn" minute, "ss" second, each with a leading zero, "zzz"
// milliseconds; "m", "d", "h", "n", "s" alone without the leading zero. Every other character,
// upper-case letters included, stands for itself: "yyyy-mm-ddThh:nn:ss", "dd.mm.yyyy",
// "yyyymm".
std::string FormatLocal(Clock::time_point t, std::string_view pattern);
std::string FormatLocal(std::string_view pattern);
// A calendar date by the pattern of FormatLocal (its time fields are 0): "yyyy-mm-dd".
std::string FormatDate(std::chrono::year_month_day date, std::string_view pattern);
// The local date days after (before, when negative) the date of t, by pattern (its time fields
// are those of noon).
std::string FormatLocalDate(Clock::time_point t, int days, std::string_view pattern);
// The local calendar date of t.
std::chrono::year_month_day LocalDate(Clock::time_point t);
// The date that text spells by pattern: "yyyy" four digits, "mm" and "dd" two, "m" and "d" one or
// two; every other character of the pattern must stand in the text as it is ("dd.mm.yyyy",
// "yyyy-mm-dd", "d.m.yyyy"). nullopt for any other text and for a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text,
                                                     std::string_view pattern);

}  // namespace vela::platform
