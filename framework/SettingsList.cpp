/*
 * Implements the operations of a list of "NAME=value" lines. Every lookup goes through NameOf,
 * which takes the text before the first '=', and compares names without regard to ASCII case. As a
 * result, a line without '=' is never found, changed or removed by name. A single value lives in
 * the first line that matches. A list is read from index 0 until the first missing index, and is
 * rewritten by removing every name made of the prefix followed by digits.
 */
#include "framework/SettingsList.h"

#include <algorithm>

#include "platform/Text.h"

namespace vela::framework {

namespace {

// Whether name is prefix followed by one or more decimal digits.
bool IsNumberedName(std::string_view name, std::string_view prefix) {
  // The strict size test requires at least one digit, so the bare prefix "WGN" is not a numbered
  // name. "wgn0" matches "WGN" whatever its case.
  if (name.size() <= prefix.size() || !platform::StartsWithIgnoreCase(name, prefix)) {
    return false;
  }
  // Only digits may follow the prefix, so "WGNX" and "WGN0A" are never removed by WriteList.
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void SettingsList::Add(std::string_view name, std::string_view value) {
  // A value that holds '=' stays whole, because ValueOf splits at the first '='.
  std::string line(name);
  line += '=';
  line += value;
  lines_.push_back(std::move(line));
}

std::string SettingsList::Text() const {
  std::string text;
  // Every line gets a line feed, the last one too: {"A=1","B=2"} gives "A=1\nB=2\n".
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

void SettingsList::SetText(std::string_view text) {
  lines_.clear();
  // A final line feed leaves the text empty and ends the loop without adding a line. An empty line
  // in the middle is kept: "A\n\nB" gives "A", "", "B". That keeps Text and SetText inverse to
  // each other.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only one carriage return, directly at the end of a line, is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string_view> SettingsList::NameOf(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return line.substr(0, eq);
}

std::string_view SettingsList::ValueOf(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

std::optional<size_t> SettingsList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::optional<std::string_view> n = NameOf(lines_[i]);
    // The first matching line wins, so later lines with the same name in another case are never
    // seen.
    if (n && platform::EqualsIgnoreCase(*n, name)) return i;
  }
  return std::nullopt;
}

std::string SettingsList::Value(std::string_view name) const {
  std::optional<size_t> i = IndexOfName(name);
  return i ? std::string(ValueOf(lines_[*i])) : std::string();
}

void SettingsList::SetValue(std::string_view name, std::string_view value) {
  std::optional<size_t> i = IndexOfName(name);
  if (!i) {
    Add(name, value);
    return;
  }
  std::string& line = lines_[*i];
  // IndexOfName only matches lines that hold '=', so find cannot fail here. Cutting after the '='
  // keeps the stored name's spelling: SetValue("a", "") on "A=1" gives "A=".
  line.resize(line.find('=') + 1);
  line += value;
}

void SettingsList::Remove(std::string_view name) {
  // Unlike Value and SetValue, this removes every matching line, in any case spelling.
  std::erase_if(lines_, [&](const std::string& line) {
    std::optional<std::string_view> n = NameOf(line);
    return n && platform::EqualsIgnoreCase(*n, name);
  });
}

std::vector<std::string> SettingsList::ReadList(std::string_view prefix) const {
  std::vector<std::string> elements;
  for (size_t i = 0;; ++i) {
    std::string key(prefix);
    // std::to_string writes no leading zeros, so a line "L01" is never read as element 1.
    key += std::to_string(i);
    std::optional<size_t> at = IndexOfName(key);
    if (!at) break;
    elements.emplace_back(ValueOf(lines_[*at]));
  }
  return elements;
}

void SettingsList::WriteList(std::string_view prefix, const std::vector<std::string>& elements) {
  // Lines with any index are removed, gaps included, and the new elements are then appended at the
  // end. A rewritten list therefore moves behind the other lines.
  std::erase_if(lines_, [&](const std::string& line) {
    std::optional<std::string_view> n = NameOf(line);
    return n && IsNumberedName(*n, prefix);
  });
  for (size_t i = 0; i < elements.size(); ++i) {
    Add(std::string(prefix) + std::to_string(i), elements[i]);
  }
}

}  // namespace vela::framework
