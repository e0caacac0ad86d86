/*
 * Holds the plain helpers behind the transfer client: the user's text for each failure kind, the
 * check that a remote name is one path component, and the parser for directory listings.
 * ParseListing cuts the text into lines and tries ParseUnix, then ParseDos, on each. Both split
 * the line with Tokens and hand the name back as a view into the line, which ParseListing checks
 * with CheckRemoteName before copying it into the entry. Lines and names it cannot take go into
 * the caller's refused list, if one is given.
 */
#include "host/Transfer.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "platform/Text.h"

namespace vela::host {

std::string FailureText(int kind) {
  // Entry k is the text of FailureKind k, so the order must follow the enum; kNoFailure (-1) and
  // kGeneralFailure (11) fall outside and get the general text.
  static const std::array<const char*, 11> kTexts = {
      "Fehler beim Wechseln des aktuellen Verzeichnisses",
      "Fehler beim Anlegen eines Verzeichnisses",
      "Fehler beim Löschen einer Datei",
      "Fehler beim Löschen eines Verzeichnises",
      "Fehler beim Lesen des Verzeichnisinhalts",
      "Fehler beim Umbenennen",
      "Fehler beim Upload (Restore)",
      "Fehler beim Download (Restore)",
      "Fehler beim Download",
      "Fehler beim Upload",
      "Fehler beim Upload (Append)",
  };
  if (kind >= 0 && kind < static_cast<int>(kTexts.size())) return kTexts[static_cast<size_t>(kind)];
  return "Allgemeiner Fehler";
}

std::optional<std::string> CheckRemoteName(std::string_view name) {
  if (name.empty()) return "leerer Name";
  if (name == "." || name == "..") return "bezeichnet ein Verzeichnis";
  if (name.size() > 255) return "länger als 255 Byte";
  // Only NUL, CR and LF count as control bytes here, so a tab passes. The first offending byte
  // decides the reason.
  for (char c : name) {
    if (c == '/' || c == '\\') return "enthält ein Pfadtrennzeichen";
    if (c == '\0' || c == '\r' || c == '\n') return "enthält ein Steuerzeichen";
  }
  return std::nullopt;
}

namespace {

struct Token {
  std::string_view text;
  size_t end;  // offset just past the token in the line
};

// Stops after max tokens and leaves the rest of the line unsplit, so a name with spaces can be cut
// whole from a token's end offset. Only spaces separate tokens; tabs stay inside them.
std::vector<Token> Tokens(std::string_view line, size_t max) {
  std::vector<Token> out;
  size_t i = 0;
  while (out.size() < max) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    out.push_back({line.substr(start, i - start), i});
  }
  return out;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsMonth(std::string_view s) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  if (s.size() != 3) return false;
  for (const char* m : kMonths) {
    if (platform::EqualsIgnoreCase(s, m)) return true;
  }
  return false;
}

int64_t ToSize(std::string_view s) {
  // At most 18 digits are accepted, so any accepted value fits in int64_t; anything else gives -1,
  // the unknown size.
  if (!AllDigits(s) || s.size() > 18) return -1;
  return platform::ParseInt(s, -1);
}

// "-rw-r--r-- 1 owner group 1234 Dec 13 01:10 name" (the group column may be missing).
std::optional<RemoteEntry> ParseUnix(std::string_view line, std::string_view* name_out) {
  auto t = Tokens(line, 9);
  if (t.empty() || t[0].text.size() < 10) return std::nullopt;
  char type = t[0].text[0];
  if (std::string_view("-dlbcps").find(type) == std::string_view::npos) return std::nullopt;
  // The month is found by content, so a missing group shifts nothing. In "-rw-r--r-- 1 owner 77
  // Mar 1 10:00 nogroup.txt" the month is token 4, the size is token 3 (77), and the name starts
  // one byte past "10:00".
  for (size_t m = 3; m + 2 < t.size(); ++m) {
    if (!IsMonth(t[m].text) || !AllDigits(t[m + 1].text)) continue;
    size_t after = t[m + 2].end;
    if (after >= line.size()) return std::nullopt;
    std::string_view name = line.substr(after + 1);
    if (type == 'l') {
      size_t arrow = name.find(" -> ");
      if (arrow != std::string_view::npos) name = name.substr(0, arrow);
    }
    RemoteEntry e;
    e.is_dir = type == 'd';
    e.size = ToSize(t[m - 1].text);
    *name_out = name;
    return e;
  }
  return std::nullopt;
}

// "12-13-26  01:10AM       <DIR>          name" or "... 1234 name".
std::optional<RemoteEntry> ParseDos(std::string_view line, std::string_view* name_out) {
  auto t = Tokens(line, 3);
  // Needs a date like "12-13-26" (a digit first, '-' at index 2) and a time holding ':'.
  if (t.size() < 3 || t[0].text.size() < 8 || t[0].text[2] != '-' ||
      !std::isdigit(static_cast<unsigned char>(t[0].text[0])) ||
      t[1].text.find(':') == std::string_view::npos)
    return std::nullopt;
  size_t i = t[2].end;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size()) return std::nullopt;
  RemoteEntry e;
  e.is_dir = t[2].text == "<DIR>";
  if (!e.is_dir && (e.size = ToSize(t[2].text)) < 0) return std::nullopt;
  *name_out = line.substr(i);
  return e;
}

}  // namespace

std::vector<RemoteEntry> ParseListing(std::string_view text, std::vector<std::string>* refused) {
  std::vector<RemoteEntry> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.substr(0, 6) == "total ") continue;
    std::string_view name;
    auto entry = ParseUnix(line, &name);
    if (!entry) entry = ParseDos(line, &name);
    if (!entry) {
      if (refused)
        refused->push_back("unlesbare Zeile im Verzeichnisinhalt \"" + Printable(line) + "\"");
      continue;
    }
    // "." and ".." are dropped without being refused.
    if (name == "." || name == "..") continue;
    if (auto why = CheckRemoteName(name)) {
      if (refused) refused->push_back(Quoted(name, std::string_view::npos) + " (" + *why + ")");
      continue;
    }
    entry->name = std::string(name);
    out.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace vela::host
