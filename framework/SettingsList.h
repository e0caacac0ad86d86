// A generator's settings: ordered lines "NAME=value", as a named configuration stores them.
// Names compare without regard to ASCII case; a missing name reads as the empty text. A
// list-valued setting is kept as numbered names (WGN0, WGN1, ...) from 0 without gaps.
//
//   SettingsList s;
//   s.SetValue("LIEFART", "2");
//   s.WriteList("WGN", {"10", "20"});        // WGN0=10, WGN1=20
//   std::string v = s.Value("LIEFART");       // "" when the line is missing
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::framework {

class SettingsList {
 public:
  SettingsList() = default;
  explicit SettingsList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Appends "name=value".
  void Add(std::string_view name, std::string_view value);

  // The lines joined by line feeds, and back (a carriage return before a line feed is dropped).
  std::string Text() const;
  void SetText(std::string_view text);

  // Name and value of a line: the text before and after the first '='. A line without '=' has
  // no name and is never found by name.
  static std::optional<std::string_view> NameOf(std::string_view line);
  static std::string_view ValueOf(std::string_view line);

  // Index of the first line with that name, or nothing.
  std::optional<size_t> IndexOfName(std::string_view name) const;
  bool Has(std::string_view name) const { return IndexOfName(name).has_value(); }
  // The value of the first line with that name; "" when there is none.
  std::string Value(std::string_view name) const;
  // Replaces the value of the first line with that name, or appends "name=value". An empty
  // value keeps the line, so numbered lists keep their elements.
  void SetValue(std::string_view name, std::string_view value);
  // Removes every line with that name.
  void Remove(std::string_view name);

  // Elements prefix0, prefix1, ... up to the first missing index.
  std::vector<std::string> ReadList(std::string_view prefix) const;
  // Removes every numbered line of the prefix (prefix followed by digits only) and appends the
  // elements as prefix0, prefix1, ... in order, so a shorter list leaves no stale elements.
  void WriteList(std::string_view prefix, const std::vector<std::string>& elements);

  bool operator==(const SettingsList&) const = default;

 private:
  std::vector<std::string> lines_;
};

}  // namespace vela::framework
