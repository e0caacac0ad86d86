// Periods for a run: the previous calendar month, and a period typed on the terminal.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Types.h"

namespace vela::shell {

struct TZeitraum {
  framework::TDateTime von = 0;
  framework::TDateTime bis = 0;
};

// Start of the day and its last millisecond.
framework::TDateTime StartOfDay(std::chrono::year_month_day day);
framework::TDateTime EndOfDay(std::chrono::year_month_day day);
// The calendar date of a point in time (its day part).
std::chrono::year_month_day DateOf(framework::TDateTime t);

// The whole calendar month before the month of today.
TZeitraum PreviousMonth(std::chrono::year_month_day today);
// Today in local time.
std::chrono::year_month_day LocalToday();

// "TT.MM.JJJJ - TT.MM.JJJJ" (blanks around the dash optional): from the start of the first day
// to the end of the second; nothing when malformed, not a date, or the end before the start.
std::optional<TZeitraum> ParsePeriod(std::string_view text);

// Asks for the period on a terminal until a valid one or an empty line (or end of input) is
// given; false when cancelled.
bool AskPeriod(std::istream& in, std::ostream& out, const std::string& caption, TZeitraum& period);

}  // namespace vela::shell
