/*
 * Maps setting names to declared rows and reads or checks their values. Declare stores each row in
 * one vector and its optional readability check in a parallel vector at the same index. RowOf
 * finds the row for a name, single keys first. Check and CheckLine use it to report the row's key,
 * rule and read-only flag, and whether the value can be read. ListValues gathers list values by
 * the same key kinds, and the settings namespace builds the rules: each has a name, a reader
 * taking an optional value, a default and the member, a writer, and a value check.
 */
#include "framework/SettingsBinding.h"

#include <algorithm>

namespace vela::framework {

namespace {

// The empty-string case returns false, so a numbered key such as LISTE does not match the bare
// name LISTE with no number after it.
bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// With key LISTE, a single key matches only "liste" in any case. Numbered matches "LISTE0" and
// "liste12" but not "LISTEx". Prefix matches any name that starts with LISTE.
bool Covers(const SettingsBindingBase::Declaration& d, std::string_view name) {
  switch (d.keys) {
    case SettingKeys::kSingle:
      return platform::EqualsIgnoreCase(name, d.key);
    case SettingKeys::kNumbered:
      return platform::StartsWithIgnoreCase(name, d.key) && IsDigits(name.substr(d.key.size()));
    case SettingKeys::kPrefix:
      return platform::StartsWithIgnoreCase(name, d.key);
  }
  // Reached only if d.keys holds a value outside the three enumerators.
  return false;
}

const char* JaNein(bool v) {
  return v ? "J" : "N";
}

bool IsJOrN(std::string_view v) {
  return v == "J" || v == "N";
}

}  // namespace

// rows_ and readable_ must grow together, because Check reads readable_ by the index RowOf found
// in rows_.
void SettingsBindingBase::Declare(Declaration d, std::function<bool(std::string_view)> readable) {
  rows_.push_back(std::move(d));
  readable_.push_back(std::move(readable));
}

// Meant for adjusting the row just declared; on an empty rows_ the back() call is undefined.
SettingsBindingBase::Declaration& SettingsBindingBase::Last() {
  return rows_.back();
}

std::optional<size_t> SettingsBindingBase::RowOf(std::string_view name) const {
  // A single key is preferred to a list whose names it would also match.
  for (size_t i = 0; i < rows_.size(); ++i) {
    // For example, with a single key LISTEMAX and a prefix key LISTE, the name LISTEMAX goes to
    // the single row even if the prefix row was declared first.
    if (rows_[i].keys == SettingKeys::kSingle && Covers(rows_[i], name)) return i;
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].keys != SettingKeys::kSingle && Covers(rows_[i], name)) return i;
  }
  return std::nullopt;
}

SettingCheck SettingsBindingBase::Check(std::string_view name, std::string_view value) const {
  const std::optional<size_t> row = RowOf(name);
  SettingCheck c;
  // An undeclared name yields a default SettingCheck with declared left false.
  if (!row) return c;
  const Declaration& d = rows_[*row];
  c.declared = true;
  c.read_only = d.read_only;
  c.key = d.key;
  c.rule = d.rule;
  const bool one_line = value.find_first_of("\r\n") == std::string_view::npos;
  // Any CR or LF makes the value unreadable whatever the row's check says, and a row declared
  // without a check accepts every one-line value.
  c.readable = one_line && (!readable_[*row] || readable_[*row](value));
  return c;
}

SettingCheck SettingsBindingBase::CheckLine(std::string_view line) const {
  const std::optional<std::string_view> name = SettingsList::NameOf(line);
  // A line from which NameOf gets no name yields a default check, just like an undeclared name.
  if (!name) return {};
  return Check(*name, SettingsList::ValueOf(line));
}

std::vector<std::string_view> ListValues(const SettingsList& list, std::string_view key,
                                         SettingKeys keys) {
  std::vector<std::string_view> values;
  const std::vector<std::string>& lines = list.Lines();
  if (keys == SettingKeys::kPrefix) {
    // By the line's first characters, as the lists of the terminal exports were always read.
    for (const std::string& line : lines) {
      // Matching tests the raw line, not its parsed name, so "LISTEABC=x" counts for key LISTE.
      if (platform::StartsWithIgnoreCase(line, key)) values.push_back(SettingsList::ValueOf(line));
    }
    return values;
  }
  if (keys == SettingKeys::kSingle) {
    if (std::optional<size_t> at = list.IndexOfName(key)) {
      values.push_back(SettingsList::ValueOf(lines[*at]));
    }
    return values;
  }
  // Tries key0, key1 and so on, stopping at the first missing index: with LISTE0, LISTE1 and
  // LISTE3 present only two values come back. Resizing to the key length each round cuts off the
  // previous number before the next is appended.
  std::string name(key);
  for (int64_t i = 0;; ++i) {
    name.resize(key.size());
    platform::AppendInt(name, i);
    const std::optional<size_t> at = list.IndexOfName(name);
    if (!at) break;
    values.push_back(SettingsList::ValueOf(lines[*at]));
  }
  return values;
}

namespace settings {

SettingRule<bool> Bool01() {
  return {"0/1",
          [](std::optional<std::string_view> v, const bool& d, bool& m) {
            // Only "1" and "0" are read; a missing value or anything else, such as "2" or "",
            // leaves the default.
            m = v == "1" ? true : v == "0" ? false : d;
          },
          [](const bool& m) { return std::string(m ? "1" : "0"); },
          [](std::string_view v) { return v == "0" || v == "1"; }};
}

SettingRule<bool> IsJ() {
  return {"=J",
          [](std::optional<std::string_view> v, const bool& d, bool& m) { m = v ? *v == "J" : d; },
          [](const bool& m) { return std::string(JaNein(m)); }, IsJOrN};
}

SettingRule<bool> NotN() {
  return {"not N",
          [](std::optional<std::string_view> v, const bool& d, bool& m) { m = v ? *v != "N" : d; },
          [](const bool& m) { return std::string(JaNein(m)); }, IsJOrN};
}

SettingRule<bool> JN() {
  return {"JN",
          [](std::optional<std::string_view> v, const bool& d, bool& m) {
            // A missing or empty value leaves the member untouched rather than setting the
            // default, and any other value that is neither J nor N gives the default.
            if (!v || v->empty()) return;
            m = *v == "J" ? true : *v == "N" ? false : d;
          },
          [](const bool& m) { return std::string(JaNein(m)); },
          [](std::string_view v) { return v.empty() || IsJOrN(v); }};
}

SettingRule<std::string> Text(std::function<bool(std::string_view)> check) {
  return {"text",
          [](std::optional<std::string_view> v, const std::string& d, std::string& m) {
            m = v ? std::string(*v) : d;
          },
          [](const std::string& m) { return m; },
          check ? std::move(check) : [](std::string_view) { return true; }};
}

SettingRule<std::string> TrimmedText() {
  return {"trimmed text",
          [](std::optional<std::string_view> v, const std::string& d, std::string& m) {
            // Only reading trims; the writer returns the member unchanged.
            m = v ? std::string(platform::Trim(*v)) : d;
          },
          [](const std::string& m) { return m; }, [](std::string_view) { return true; }};
}

SettingRule<std::chrono::year_month_day> DateOrToday() {
  using Date = std::chrono::year_month_day;
  return {
      "date dd.mm.yyyy",
      [](std::optional<std::string_view> v, const Date&, Date& m) {
        // The default is ignored: a missing value or text that does not parse as dd.mm.yyyy gives
        // today's local date.
        const auto d = v ? platform::ParseDate(platform::Trim(*v), "dd.mm.yyyy") : std::nullopt;
        m = d ? *d : platform::LocalDate(platform::Now());
      },
      [](const Date& m) { return m.ok() ? platform::FormatDate(m, "dd.mm.yyyy") : std::string(); },
      [](std::string_view v) {
        return platform::ParseDate(platform::Trim(v), "dd.mm.yyyy").has_value();
      }};
}

namespace {
ListRule<std::string> TextList(std::string name, SettingKeys keys) {
  // Entries convert both ways unchanged and every entry passes the check; only the name and key
  // kind differ between the two list rules.
  return {std::move(name), keys, [](std::string_view v) { return std::string(v); },
          [](const std::string& e) { return e; }, [](std::string_view) { return true; }};
}
}  // namespace

ListRule<std::string> NumberedList() {
  return TextList("numbered list", SettingKeys::kNumbered);
}

ListRule<std::string> PrefixList() {
  return TextList("prefix list", SettingKeys::kPrefix);
}

}  // namespace settings

}  // namespace vela::framework
