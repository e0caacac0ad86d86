/*
 * Text helpers as plain functions. Integers are written and parsed with std::to_chars and
 * from_chars. Doubles are rounded to a fixed number of places from their shortest decimal text.
 * Scaled integers are written with a chosen separator. Trimming and case folding work on ASCII
 * only. Dates are formatted through runs of y, m, d, h, n, s and z, and parsed through y, m and d.
 * Now() reads a process-wide fixed time while a FixedClock has set one, so every call that uses
 * Now() sees that time.
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

namespace vela::platform {

// ---- integers ----

void AppendUnsigned(std::string& out, uint64_t value, int min_digits, int base) {
  // 72 bytes hold the 64 digits of the widest case, base 2; the base is clamped to 2..16.
  char buf[72];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::clamp(base, 2, 16));
  const size_t n = static_cast<size_t>(end - buf);
  // Pads with zeros up to min_digits, so 7 with 3 gives "007"; a longer number is never cut.
  if (min_digits > 0 && n < static_cast<size_t>(min_digits))
    out.append(static_cast<size_t>(min_digits) - n, '0');
  out.append(buf, n);
}

void AppendInt(std::string& out, int64_t value, int min_digits) {
  // For INT64_MIN the cast gives 2^63 and ~x + 1 gives 2^63 again, the right magnitude, where
  // negating the signed value would overflow.
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    out += '-';
    magnitude = ~magnitude + 1;  // also right for the smallest int64_t
  }
  AppendUnsigned(out, magnitude, min_digits);
}

std::string FormatInt(int64_t value, int min_digits) {
  std::string out;
  AppendInt(out, value, min_digits);
  return out;
}

std::optional<int64_t> TryParseInt(std::string_view text) {
  // from_chars accepts a leading '-' but not '+', so '+' is stripped here; "+-5" is refused, since
  // from_chars would otherwise read the -5 that remains.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow (result_out_of_range) and trailing text such as "12a" both give nullopt, and
  // from_chars itself refuses leading spaces.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int64_t ParseInt(std::string_view text, int64_t default_value) {
  return TryParseInt(text).value_or(default_value);
}

// ---- decimals ----

namespace {

// The value rounded to `decimals` places, as its sign and its digits without the point (the last
// `decimals` of them are the places).
struct Rounded {
  bool negative = false;
  std::string digits;
};

// Example with 2 decimals: 2.345 gives text "2.345", digits "234" and rest "5", an exact half.
// kHalfAwayFromZero makes it "235"; any other mode keeps "234" because 4 is even. A failed
// conversion leaves the text empty, which reads as zero.
Rounded RoundDecimal(double value, int decimals, Rounding rounding) {
  Rounded r;
  // The shortest text that reads back as value, in fixed notation (at most 309 integer digits
  // and 1074 decimals for the smallest subnormal).
  char buf[1100];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
  if (!text.empty() && text.front() == '-') {
    r.negative = true;
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const size_t places = static_cast<size_t>(decimals);
  r.digits.assign(whole);
  r.digits.append(fraction.substr(0, places));
  // Short fractions are padded with zeros to the kept places; the digits past them go to rest and
  // decide the rounding.
  r.digits.append(places - std::min(places, fraction.size()), '0');
  const std::string_view rest = fraction.size() > places ? fraction.substr(places) : "";

  bool up = false;
  if (!rest.empty()) {
    // beyond_half is set by any non-zero digit after the first one of rest; it makes a leading 5
    // more than a half.
    const bool beyond_half = rest.find_first_not_of('0', 1) != std::string_view::npos;
    if (rest[0] > '5' || (rest[0] == '5' && beyond_half)) {
      up = true;
    } else if (rest[0] == '5') {
      up = rounding == Rounding::kHalfAwayFromZero || (r.digits.back() - '0') % 2 == 1;
    }
  }
  if (up) {
    size_t i = r.digits.size();
    while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
    if (i == 0) {
      r.digits.insert(r.digits.begin(), '1');
    } else {
      ++r.digits[i - 1];
    }
  }
  // No negative zero.
  if (r.digits.find_first_not_of('0') == std::string::npos) r.negative = false;
  return r;
}

// Places are held to 0..9, which bounds kScale's index and keeps the divisor in AppendScaled
// within uint64_t.
int ClampDecimals(int decimals) {
  return std::clamp(decimals, 0, 9);
}

}  // namespace

// NaN gives 0, and infinities or results beyond int64_t are clamped to the extremes.
int64_t ScaledRound(double value, int decimals, Rounding rounding) {
  if (std::isnan(value)) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (std::isinf(value)) return value > 0 ? kMax : kMin;
  decimals = ClampDecimals(decimals);
  // Most amounts lie clearly away from a half of the last kept place: then the shortest decimal
  // text rounds as the scaled double does (the text and the product each lie within a few units
  // of 2^-53 of the value), without writing the text. Near a half the text decides.
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double t = std::fabs(value) * kScale[decimals];
  // Below 1e15 the product is well inside double's exact integer range, so floor and the
  // subtraction are exact.
  if (t < 1e15) {
    const double whole = std::floor(t);
    const double fraction = t - whole;  // exact
    // Example: 1.234 with 2 decimals gives t near 123.4, far from a half, so 123 comes straight
    // back. 2.675 gives t within about 1e-13 of 267.5, inside the tolerance of about 2.7e-12, so
    // the text "2.675" decides it as an exact half.
    if (std::fabs(fraction - 0.5) > t * 1e-14 + 1e-300) {
      const int64_t m = static_cast<int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      return value < 0 ? -m : m;
    }
  }
  const Rounded r = RoundDecimal(value, decimals, rounding);
  const size_t first = std::min(r.digits.find_first_not_of('0'), r.digits.size());
  const std::string_view digits = std::string_view(r.digits).substr(first);
  // More than 19 significant digits cannot fit int64_t; 19 digits can still exceed it and are
  // clamped below.
  if (digits.size() > 19) return r.negative ? kMin : kMax;
  uint64_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (r.negative) {
    // The magnitude 2^63 and anything larger exceed kMax, so they come back as kMin.
    return magnitude > static_cast<uint64_t>(kMax) ? kMin : -static_cast<int64_t>(magnitude);
  }
  return magnitude > static_cast<uint64_t>(kMax) ? kMax : static_cast<int64_t>(magnitude);
}

// NaN and infinities come back as "nan", "inf" and "-inf" whatever the decimals.
std::string FormatFixed(double value, int decimals, char separator, Rounding rounding) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  decimals = ClampDecimals(decimals);
  const Rounded r = RoundDecimal(value, decimals, rounding);
  const size_t places = static_cast<size_t>(decimals);
  std::string out;
  out.reserve(r.digits.size() + 3);
  if (r.negative) out += '-';
  const size_t whole = r.digits.size() - places;
  if (whole == 0) {
    out += '0';
  } else {
    // Leading zeros of the integer part, as in "0.05", stay only as one "0".
    size_t first = r.digits.find_first_not_of('0');
    // Example: 0.05 with 2 decimals has digits "005", so whole is 1. The first non-zero digit sits
    // at 2, which is clamped to 0, so "0" is written, then ".05".
    first = std::min(first, whole - 1);
    out.append(r.digits, first, whole - first);
  }
  if (places > 0) {
    out += separator;
    out.append(r.digits, whole, places);
  }
  return out;
}

std::string FormatPadded(double value, int decimals, int width, char separator, Rounding rounding) {
  std::string out = FormatFixed(value, decimals, separator, rounding);
  if (width > 0 && out.size() < static_cast<size_t>(width)) {
    out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  }
  return out;
}

// Padding counts only digits, not the sign: -5 with 3 digits gives "-005".
std::string FormatDigits(int64_t value, int digits) {
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) magnitude = ~magnitude + 1;
  std::string body = std::to_string(magnitude);
  if (digits > 0 && body.size() < static_cast<size_t>(digits)) {
    body.insert(0, static_cast<size_t>(digits) - body.size(), '0');
  }
  return value < 0 ? "-" + body : body;
}

// With 2 decimals, -12345 gives "-123", the separator and "45"; 1205 gives "12" and "05" because
// the remainder is padded to the places. With 0 decimals no separator is written.
void AppendScaled(std::string& out, int64_t scaled, int decimals, char separator) {
  decimals = ClampDecimals(decimals);
  uint64_t magnitude = static_cast<uint64_t>(scaled);
  if (scaled < 0) {
    out += '-';
    magnitude = ~magnitude + 1;
  }
  uint64_t divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  AppendUnsigned(out, magnitude / divisor);
  if (decimals > 0) {
    out += separator;
    AppendUnsigned(out, magnitude % divisor, decimals);
  }
}

std::string FormatScaled(int64_t scaled, int decimals, char separator) {
  std::string out;
  AppendScaled(out, scaled, decimals, separator);
  return out;
}

// ---- trimming and ASCII case ----

namespace {
// Every byte up to the space character counts as blank, control characters included; bytes from
// 0x80 up never do.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string_view TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return s.substr(b);
}

std::string_view TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string_view Trim(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Compares bytes after ASCII lowering, as unsigned, so bytes above 0x7F sort after ASCII; when one
// string is a prefix of the other, the shorter sorts first.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// ---- dates and times ----

namespace {

// Set only by FixedClock, from the thread that runs the program's work.
std::optional<Clock::time_point> g_fixed_now;

std::tm LocalTm(Clock::time_point t) {
  const std::time_t secs = Clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

Clock::time_point Now() {
  return g_fixed_now ? *g_fixed_now : Clock::now();
}

// Saves the time that was in force, so nested FixedClocks give back the outer time when they end;
// Set changes the time but not what will be given back.
FixedClock::FixedClock(Clock::time_point t) : previous_(g_fixed_now) {
  g_fixed_now = t;
}

FixedClock::~FixedClock() {
  g_fixed_now = previous_;
}

void FixedClock::Set(Clock::time_point t) {
  g_fixed_now = t;
}

namespace {

// The pattern language of FormatLocal over broken-down time fields.
std::string FormatFields(const std::tm& tm, int64_t ms, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // A run may be longer than the field takes. "mmm" writes the month in two digits, then the
    // last m starts a new run and writes it again unpadded. Runs of two or more pad to their
    // length; a single letter does not pad.
    auto field = [&](int value, size_t take) {
      const size_t used = std::min(run, take);
      AppendInt(out, value, used >= 2 ? static_cast<int>(used) : 1);
      i += used;
    };
    switch (c) {
      case 'y':
        // One or two y give the year modulo 100 in two digits; three or more give at least four
        // digits, and the whole run is used.
        if (run <= 2) {
          AppendInt(out, (tm.tm_year + 1900) % 100, 2);
        } else {
          AppendInt(out, tm.tm_year + 1900, 4);
        }
        i += run;
        break;
      case 'm':
        field(tm.tm_mon + 1, 2);
        break;
      case 'd':
        field(tm.tm_mday, 2);
        break;
      case 'h':
        field(tm.tm_hour, 2);
        break;
      case 'n':
        field(tm.tm_min, 2);
        break;
      case 's':
        field(tm.tm_sec, 2);
        break;
      case 'z':
        // Three or more z write milliseconds in three digits and leave any further z to the next
        // run; one or two z write them unpadded.
        if (run >= 3) {
          AppendInt(out, static_cast<int>(ms), 3);
          i += 3;
        } else {
          AppendInt(out, static_cast<int>(ms));
          i += run;
        }
        break;
      // Any other character is copied, so separators such as '.' and ':' pass through one at a
      // time.
      default:
        out += c;
        ++i;
    }
  }
  return out;
}

}  // namespace

std::string FormatLocal(Clock::time_point t, std::string_view pattern) {
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  // Times before the epoch give a negative remainder; adding 1000 makes -1 ms show as 999.
  ms %= 1000;
  if (ms < 0) ms += 1000;
  return FormatFields(LocalTm(t), ms, pattern);
}

std::string FormatDate(std::chrono::year_month_day date, std::string_view pattern) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  return FormatFields(tm, 0, pattern);
}

std::string FormatLocal(std::string_view pattern) {
  return FormatLocal(Now(), pattern);
}

std::string FormatLocalDate(Clock::time_point t, int days, std::string_view pattern) {
  std::tm tm = LocalTm(t);
  // mktime normalizes a day out of range, so the 31st plus 1 day becomes the 1st of the next
  // month, and tm_isdst -1 lets it choose the offset of the target day.
  tm.tm_mday += days;
  tm.tm_hour = 12;  // clear of daylight-saving changes
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  const std::time_t shifted = std::mktime(&tm);
  return FormatLocal(Clock::from_time_t(shifted), pattern);
}

std::chrono::year_month_day LocalDate(Clock::time_point t) {
  const std::tm tm = LocalTm(t);
  return std::chrono::year_month_day{std::chrono::year{tm.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

// Example: "d.m.yyyy" accepts a one- or two-digit day and month and exactly four year digits,
// while "dd.mm.yyyy" demands two digits for both. The whole text must be used up.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text,
                                                     std::string_view pattern) {
  int year = -1, month = -1, day = -1;
  size_t t = 0;
  for (size_t p = 0; p < pattern.size();) {
    const char c = pattern[p];
    size_t run = 1;
    while (p + run < pattern.size() && pattern[p + run] == c) ++run;
    int* field = c == 'y' ? &year : c == 'm' ? &month : c == 'd' ? &day : nullptr;
    // Characters that are not a field are matched literally, one per step: other letters, a y run
    // other than four, or an m or d run over two. What remains of a run is looked at afresh on the
    // next step.
    if (!field || (c == 'y' && run != 4) || (c != 'y' && run > 2)) {
      if (t >= text.size() || text[t] != c) return std::nullopt;
      ++t;
      ++p;
      continue;
    }
    // "yyyy", "mm", "dd": exactly that many digits; "m", "d": one or two.
    const size_t least = run == 1 ? 1 : run;
    const size_t most = run == 1 ? 2 : run;
    size_t digits = 0;
    int value = 0;
    // At most `most` digits are taken, so a one-letter field never swallows more than two digits
    // of what follows.
    while (digits < most && t < text.size() && text[t] >= '0' && text[t] <= '9') {
      value = value * 10 + (text[t] - '0');
      ++t;
      ++digits;
    }
    if (digits < least) return std::nullopt;
    *field = value;
    p += run;
  }
  // A field missing from the pattern stays -1 and refuses the text, as does text left over; ok()
  // then refuses days that do not exist, such as the 31st of a 30-day month.
  if (t != text.size() || year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace vela::platform
