#include "shell/Period.h"

#include <cmath>
#include <ctime>
#include <istream>
#include <ostream>

namespace vela::shell {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day 0 of the suite's date-times.
constexpr sys_days kEpoch = sys_days{std::chrono::year{1899} / 12 / 30};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<year_month_day> ParseDate(std::string_view s) {
  s = Trim(s);
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int part = 0;
  for (char c : s) {
    if (c == '.') {
      if (++part > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      if (++digits[part] > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 ||
      digits[2] != 4) {
    return std::nullopt;
  }
  year_month_day d{std::chrono::year{parts[2]}, std::chrono::month{static_cast<unsigned>(parts[1])},
                   std::chrono::day{static_cast<unsigned>(parts[0])}};
  if (!d.ok()) return std::nullopt;
  return d;
}

}  // namespace

framework::TDateTime StartOfDay(year_month_day day) {
  return static_cast<framework::TDateTime>((sys_days{day} - kEpoch).count());
}

framework::TDateTime EndOfDay(year_month_day day) {
  return StartOfDay(day) + (86'400'000.0 - 1.0) / 86'400'000.0;
}

year_month_day DateOf(framework::TDateTime t) {
  return year_month_day{kEpoch + days{static_cast<int>(std::floor(t))}};
}

TZeitraum PreviousMonth(year_month_day today) {
  const std::chrono::year_month this_month{today.year(), today.month()};
  const std::chrono::year_month previous = this_month - std::chrono::months{1};
  const year_month_day first{previous / 1};
  const year_month_day last{previous / std::chrono::last};
  return {StartOfDay(first), EndOfDay(last)};
}

year_month_day LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return year_month_day{std::chrono::year{local.tm_year + 1900},
                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::optional<TZeitraum> ParsePeriod(std::string_view text) {
  text = Trim(text);
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::optional<year_month_day> von = ParseDate(text.substr(0, dash));
  std::optional<year_month_day> bis = ParseDate(text.substr(dash + 1));
  if (!von || !bis || sys_days{*bis} < sys_days{*von}) return std::nullopt;
  return TZeitraum{StartOfDay(*von), EndOfDay(*bis)};
}

bool AskPeriod(std::istream& in, std::ostream& out, const std::string& caption, TZeitraum& period) {
  period = {};
  for (;;) {
    out << "Zeitraum für " << caption
        << " (TT.MM.JJJJ - TT.MM.JJJJ, leer bricht ab): " << std::flush;
    std::string line;
    if (!std::getline(in, line) || Trim(line).empty()) return false;
    if (std::optional<TZeitraum> p = ParsePeriod(line)) {
      period = *p;
      return period.von > 0 && period.bis > 0;
    }
    out << "Ungültiger Zeitraum: " << line << '\n';
  }
}

}  // namespace vela::shell
