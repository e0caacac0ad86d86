// Names that users give to things of the suite (named configurations, connections) and how text
// from the suite is shown on a terminal. One rule for every place that accepts or shows such a
// name: the runner's "-L:", the configuration store, the connection store, vela-suite and the
// interchange import.
//
// A name is 1 to 64 characters, each a letter, a digit, a blank, "_", "-" or ".". Letters are
// those of ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic ("Ü", "ł", "Ω", "Ж"); digits are
// 0-9. Configuration names are kept in upper case (ConfigName), and the empty configuration name
// names the default configuration.
//
//   if (auto problem = NameProblem(name)) ...;           // "holds \"/\" (U+002F)"
//   CheckConfigName(name);                                // raises InvalidInput
//   out << Printable(name_from_the_suite, 80);            // "A\x1B[2JB" for ESC [ 2 J
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/Error.h"

namespace vela::host {

inline constexpr size_t kMaxNameChars = 64;

// Upper case of a name: the lower-case letters of the name rule's alphabets become their
// upper-case partners ("müller" -> "MÜLLER", "łódź" -> "ŁÓDŹ", "ÿ" -> "Ÿ", "ı" -> "I");
// letters without a single upper-case partner ("ß", "ĸ", "ŉ") and every other character stay.
std::string ConfigName(std::string_view name);

// What breaks the rule of names, for an error text, or nullopt when the name keeps it.
std::optional<std::string> NameProblem(std::string_view name);
inline bool IsValidName(std::string_view name) {
  return !NameProblem(name).has_value();
}
// Raises InvalidInput naming what (e.g. "connection name"), the name (cut and escaped) and the
// problem, unless the name keeps the rule.
void CheckName(std::string_view name, std::string_view what);

// Configuration names: the empty name is the default configuration; any other is checked in
// upper case, as the store keeps it.
bool IsValidConfigName(std::string_view name);
void CheckConfigName(std::string_view name);

// Text for a terminal or a log line: control characters (C0, DEL, C1), line and paragraph
// separators and the invisible formatting and direction marks are written as escapes ("\n",
// "\r", "\x09", "\x1B", "\u0085", "\u202E"), bytes that are not UTF-8 as "\xFF", and the
// backslash as "\\", so that nothing of the text can move the cursor, clear a screen or forge a
// line. When the text has more than max_chars characters, the first max_chars are kept and "…"
// follows.
std::string Printable(std::string_view text, size_t max_chars = std::string_view::npos);
// Printable(text, max_chars) in double quotes: how errors echo a value they refuse.
std::string Quoted(std::string_view text, size_t max_chars = 80);

}  // namespace vela::host
