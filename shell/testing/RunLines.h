// What the tests expect of the menu-log lines of a run: the start and end lines every run writes
// (LogView.h reads them back) and the result line the run control adds after them.
#pragma once

#include <gmock/gmock.h>

#include <string>

namespace vela::testing {

// Matches the result line of a run with this status and these counts, whatever its duration.
inline ::testing::Matcher<std::string> IsResultLine(const std::string& status, int files,
                                                    int records, int warnings = 0, int errors = 0) {
  return ::testing::MatchesRegex("Ergebnis: " + status + " \\(Dauer [0-9]+:[0-9][0-9], Dateien " +
                                 std::to_string(files) + ", Sätze " + std::to_string(records) +
                                 ", Warnungen " + std::to_string(warnings) + ", Fehler " +
                                 std::to_string(errors) + "\\)");
}

}  // namespace vela::testing
