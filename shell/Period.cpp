/*
 * Converts calendar dates to the suite's date-times, whose whole part counts days from 30 December
 * 1899 and whose fraction is the time of day, and builds periods from them: the previous month, a
 * typed "from - to" text, or one asked for line by line on a terminal.
 */
#include "shell/Period.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "platform/Text.h"

namespace vela::shell {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day 0 of the suite's date-times.
constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};

using platform::Trim;

// "T.M.JJJJ" with one or two digits for day and month.
std::optional<year_month_day> ParseDate(std::string_view s) {
  return platform::ParseDate(Trim(s), "d.m.yyyy");
}

}  // namespace

framework::TDateTime StartOfDay(year_month_day day) {
  // Days since the anchor; 1 January 1900 gives 2.0.
  return static_cast<framework::TDateTime>((sys_days{day} - kEpoch).count());
}

framework::TDateTime EndOfDay(year_month_day day) {
  // One millisecond short of the next day: for 1 January 1900, 2.0 + 86399999/86400000 ≈
  // 2.9999999884.
  return StartOfDay(day) + (86'400'000.0 - 1.0) / 86'400'000.0;
}

year_month_day DateOf(framework::TDateTime t) {
  // floor, not truncation, so a negative time such as -0.25 falls on day -1, 29 December 1899.
  return year_month_day{kEpoch + days{static_cast<int>(std::floor(t))}};
}

TZeitraum PreviousMonth(year_month_day today) {
  const std::chrono::year_month this_month{today.year(), today.month()};
  // year_month arithmetic wraps the year, January 2027 becomes December 2026; last then gives 29
  // February in leap years.
  const std::chrono::year_month previous = this_month - std::chrono::months{1};
  const year_month_day first{previous / 1};
  const year_month_day last{previous / std::chrono::last};
  return {StartOfDay(first), EndOfDay(last)};
}

year_month_day LocalToday() {
  return platform::LocalDate(platform::Now());
}

std::optional<TZeitraum> ParsePeriod(std::string_view text) {
  text = Trim(text);
  const size_t dash = text.find('-');
  // The text is split at the first dash; a second dash makes the end date fail to parse.
  if (dash == std::string_view::npos) return std::nullopt;
  std::optional<year_month_day> von = ParseDate(text.substr(0, dash));
  std::optional<year_month_day> bis = ParseDate(text.substr(dash + 1));
  // A one-day period such as 1.2.2025-1.2.2025 is accepted, since only an end before the start is
  // refused.
  if (!von || !bis || sys_days{*bis} < sys_days{*von}) return std::nullopt;
  return TZeitraum{StartOfDay(*von), EndOfDay(*bis)};
}

bool AskPeriod(std::istream& in, std::ostream& out, const std::string& caption, TZeitraum& period) {
  // Reset first, so a cancel or end of input leaves both bounds at 0.
  period = {};
  for (;;) {
    out << "Zeitraum für " << caption
        << " (TT.MM.JJJJ - TT.MM.JJJJ, leer bricht ab): " << std::flush;
    std::string line;
    if (!std::getline(in, line) || Trim(line).empty()) return false;
    if (std::optional<TZeitraum> p = ParsePeriod(line)) {
      period = *p;
      // A parsed period ends the loop; a bound at or before day 0 is still stored but reported as
      // false.
      return period.von > 0 && period.bis > 0;
    }
    out << "Ungültiger Zeitraum: " << line << '\n';
  }
}

}  // namespace vela::shell
