// A generator's settings as one table: per setting its key, the member that holds it, the rule by
// which its value is read and written, and its default. The table drives the generator's
// Config_Load (Read), its Config_Save (Write, in the table's order) and the check of a single
// "KEY=value" before it is stored (Check), so the keys are spelt once.
//
//   // In the generator (a static member, so that it may name private members):
//   const framework::SettingsBinding<TDaudeMDE>& TDaudeMDE::Einstellungen() {
//     using namespace framework::settings;
//     static const auto b = framework::SettingsBinding<TDaudeMDE>()
//         .Row("KVKSTATTSVK", &TDaudeMDE::FKVKstattSVK, Bool01(), false)
//         .Row("MERKMALNR", &TDaudeMDE::FMerkmalNr, Integer<int>(1, 6), 0)
//         .Row("MDEMEM", &TDaudeMDE::FMDEMem, Text(), std::string())
//         .List("WGN", &TDaudeMDE::FWGN, PrefixList());
//     return b;
//   }
//   Einstellungen().Read(*this, strConfig);   // Config_Load, after the inherited one
//   Einstellungen().Write(*this, strConfig);  // Config_Save, before the inherited one
//
//   // Before a value is stored (vela-suite config set):
//   SettingCheck c = TDaudeMDE::Einstellungen().Check("MERKMALNR", "7");
//   // c.declared == true, c.readable == false, c.key == "MERKMALNR", c.rule == "integer 1..6"
//
// Rules (namespace settings): Bool01 ("1"/"0", anything else the default), IsJ (=J: yes only for
// "J"), NotN (yes unless "N"), JN ("J" yes, "N" and any other non-empty value no, empty leaves the
// member), Integer<T> (decimal in a range, anything else the default), Int16, Codes (code letters
// or words of a table), Text (as it is, with an optional check), TrimmedText; list rules
// NumberedList (KEY0, KEY1, … up to the first gap), PrefixList (every line that begins with the
// key, in line order) and IntegerList (the same, integers in a range only). A new rule is a
// SettingRule<T> or ListRule<E> value; nothing else changes.
//
// Names compare without regard to ASCII case, as in the settings list. A key that is missing
// reads as the row's default (a JN row keeps its member). A row may be read-only (an older key
// that is still read but never written) or read only under a condition of the generator.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/SettingsList.h"
#include "platform/Text.h"

namespace vela::framework {

// Which line names a row covers.
enum class SettingKeys {
  kSingle,    // the key itself
  kNumbered,  // the key followed by a decimal index (WGN0, WGN1, …)
  kPrefix,    // every line that begins with the key (WGN0, WGNX, …)
};

// How one value is read into a member of type T and written back.
template <class T>
struct SettingRule {
  std::string name;  // as messages name the rule: "0/1", "=J", "integer 1..6"
  // Reads the value of the key's line (nullopt: the list has no such line) into the member;
  // default_value is the row's default.
  std::function<void(std::optional<std::string_view> value, const T& default_value, T& member)>
      read;
  std::function<std::string(const T& member)> write;
  // Whether the rule reads the value as a value of its own (rather than falling back).
  std::function<bool(std::string_view value)> readable;
};

// How a list of elements of type E is found in the list, read and written (one line each).
template <class E>
struct ListRule {
  std::string name;
  SettingKeys keys = SettingKeys::kNumbered;
  std::function<E(std::string_view value)> read;
  std::function<std::string(const E& element)> write;
  std::function<bool(std::string_view value)> readable;
  // Which values make an element; the others are skipped (none: every value does).
  std::function<bool(std::string_view value)> accept{};
};

// The answer to "may this line be stored": whether a row declares the name and whether its rule
// can read the value. key and rule name the row (empty when none declares the name).
struct SettingCheck {
  bool declared = false;
  bool readable = false;
  bool read_only = false;
  std::string key;
  std::string rule;
};

// What every binding answers without knowing the generator's type: its rows and the check.
class SettingsBindingBase {
 public:
  struct Declaration {
    std::string key;
    std::string rule;
    SettingKeys keys = SettingKeys::kSingle;
    bool read_only = false;
    // The default as the rule writes it (empty for lists).
    std::string default_text{};
  };

  virtual ~SettingsBindingBase() = default;

  // The rows in the table's order (the order in which the settings are written).
  const std::vector<Declaration>& Declarations() const { return rows_; }
  // The row that reads lines of this name (a single key before a list's numbered or prefixed
  // names), and whether its rule reads the value. A value holding a line break is never
  // readable: it cannot be stored as one line.
  SettingCheck Check(std::string_view name, std::string_view value) const;
  // The index of the row that reads lines of this name, by the same preference as Check.
  std::optional<size_t> RowOf(std::string_view name) const;
  // Check of a line "NAME=value"; a line without '=' is declared by no row.
  SettingCheck CheckLine(std::string_view line) const;

 protected:
  void Declare(Declaration d, std::function<bool(std::string_view)> readable);
  Declaration& Last();

 private:
  std::vector<Declaration> rows_;
  std::vector<std::function<bool(std::string_view)>> readable_;
};

// The lines of a list row as the settings list holds them, in the order they are read.
std::vector<std::string_view> ListValues(const SettingsList& list, std::string_view key,
                                         SettingKeys keys);

template <class G>
class SettingsBinding : public SettingsBindingBase {
 public:
  // A setting of one line.
  template <class T>
  SettingsBinding& Row(std::string key, T G::*member, SettingRule<T> rule,
                       std::type_identity_t<T> default_value) {
    Declare({key, rule.name, SettingKeys::kSingle, false, rule.write(default_value)},
            rule.readable);
    std::string k = key;
    ops_.push_back(
        {[k, member, read = rule.read, d = std::move(default_value)](G& g, const SettingsList& s) {
           const std::optional<size_t> at = s.IndexOfName(k);
           std::optional<std::string_view> value;
           if (at) value = SettingsList::ValueOf(s.Lines()[*at]);
           read(value, d, g.*member);
         },
         [k = std::move(key), member, write = rule.write](const G& g, SettingsList& s) {
           s.Add(k, write(g.*member));
         },
         nullptr});
    return *this;
  }

  // A list setting: its elements are read as the rule finds them and written as key0, key1, …
  template <class E>
  SettingsBinding& List(std::string key, std::vector<E> G::*member, ListRule<E> rule) {
    Declare({key, rule.name, rule.keys, false}, rule.readable);
    std::string k = key;
    ops_.push_back({[k, member, keys = rule.keys, read = rule.read, accept = rule.accept](
                        G& g, const SettingsList& s) {
                      std::vector<E> elements;
                      for (std::string_view v : ListValues(s, k, keys)) {
                        if (!accept || accept(v)) elements.push_back(read(v));
                      }
                      g.*member = std::move(elements);
                    },
                    [k = std::move(key), member, write = rule.write](const G& g, SettingsList& s) {
                      const std::vector<E>& elements = g.*member;
                      for (size_t i = 0; i < elements.size(); ++i) {
                        std::string name = k;
                        platform::AppendInt(name, static_cast<int64_t>(i));
                        s.Add(name, write(elements[i]));
                      }
                    },
                    nullptr});
    return *this;
  }

  // The last row is read but never written (an older key the generator still honours).
  SettingsBinding& ReadOnly() {
    Last().read_only = true;
    ops_.back().write = nullptr;
    return *this;
  }

  // The last row is read only while the condition holds for the generator; it is always written.
  SettingsBinding& ReadWhen(std::function<bool(const G&)> condition) {
    ops_.back().read_when = std::move(condition);
    return *this;
  }

  // Every row's member from the list, in the table's order.
  void Read(G& g, const SettingsList& s) const {
    for (const Op& op : ops_) {
      if (!op.read_when || op.read_when(g)) op.read(g, s);
    }
  }

  // Empties the list and writes every row that is not read-only, in the table's order.
  void Write(const G& g, SettingsList& s) const {
    s.Clear();
    for (const Op& op : ops_) {
      if (op.write) op.write(g, s);
    }
  }

 private:
  struct Op {
    std::function<void(G&, const SettingsList&)> read;
    std::function<void(const G&, SettingsList&)> write;
    std::function<bool(const G&)> read_when;
  };
  std::vector<Op> ops_;
};

namespace settings {

// "1" yes, "0" no, anything else (a missing key too) the row's default; written "1"/"0".
SettingRule<bool> Bool01();
// =J: yes only for "J"; a missing key gives the default; written "J"/"N".
SettingRule<bool> IsJ();
// Not N: yes unless "N"; a missing key gives the default; written "J"/"N".
SettingRule<bool> NotN();
// JN: "J" yes, any other non-empty value no; an empty value or a missing key leaves the member as
// it was; written "J"/"N".
SettingRule<bool> JN();
// A decimal text (no blanks) of a number from min to max, else the row's default; written in
// decimal.
template <class T>
SettingRule<T> Integer(T min = std::numeric_limits<T>::min(),
                       T max = std::numeric_limits<T>::max()) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  auto parse = [min, max](std::string_view v) -> std::optional<T> {
    const std::optional<int64_t> n = platform::TryParseInt(v);
    if (!n || *n < static_cast<int64_t>(min) || *n > static_cast<int64_t>(max)) return {};
    return static_cast<T>(*n);
  };
  std::string name = "integer";
  if (min != std::numeric_limits<T>::min() || max != std::numeric_limits<T>::max()) {
    name += ' ';
    platform::AppendInt(name, static_cast<int64_t>(min));
    name += "..";
    platform::AppendInt(name, static_cast<int64_t>(max));
  }
  return {std::move(name),
          [parse](std::optional<std::string_view> v, const T& d, T& m) {
            const std::optional<T> n = v ? parse(*v) : std::nullopt;
            m = n ? *n : d;
          },
          [](const T& m) { return platform::FormatInt(static_cast<int64_t>(m)); },
          [parse](std::string_view v) { return parse(v).has_value(); }};
}
// A 16-bit integer (store numbers and the like); out of its range reads as the row's default.
inline SettingRule<int16_t> Int16() {
  return Integer<int16_t>();
}
// A value that is one of a table of code texts (the suite's code letters: "V" for a full export;
// or code words: "FTP"). An empty value or a missing key gives the row's default, any other text
// the code unknown. Written as the code's text; a code the table lacks is written as
// unknown_text.
template <class T>
SettingRule<T> Codes(std::string name, std::vector<std::pair<T, std::string>> table, T unknown,
                     std::string unknown_text = std::string()) {
  auto find = [table](std::string_view v) -> std::optional<T> {
    for (const auto& [code, text] : table) {
      if (text == v) return code;
    }
    return std::nullopt;
  };
  return {std::move(name),
          [find, unknown](std::optional<std::string_view> v, const T& d, T& m) {
            if (!v || v->empty()) {
              m = d;
              return;
            }
            m = find(*v).value_or(unknown);
          },
          [table, unknown_text](const T& m) {
            for (const auto& [code, text] : table) {
              if (code == m) return text;
            }
            return unknown_text;
          },
          [find](std::string_view v) { return v.empty() || find(v).has_value(); }};
}
// The value as it is (a missing key gives the default). check, when given, says which values
// the generator can use; it does not change what is read.
SettingRule<std::string> Text(std::function<bool(std::string_view)> check = nullptr);
// The value without blanks and control characters at its ends.
SettingRule<std::string> TrimmedText();
// A date "dd.mm.yyyy" (blanks around it allowed); today (platform::Now(), local) when the value
// is no date or missing; written "dd.mm.yyyy" (empty for an invalid date).
SettingRule<std::chrono::year_month_day> DateOrToday();

// Elements KEY0, KEY1, … up to the first missing index, as they are.
ListRule<std::string> NumberedList();
// The value of every line that begins with the key, in the order of the lines (a line without
// '=' gives an empty value).
ListRule<std::string> PrefixList();
// As PrefixList, for integers from min to max: every other value is skipped.
template <class T>
ListRule<T> IntegerList(T min = std::numeric_limits<T>::min(),
                        T max = std::numeric_limits<T>::max()) {
  auto parse = [min, max](std::string_view v) -> std::optional<T> {
    const std::optional<int64_t> n = platform::TryParseInt(v);
    if (!n || *n < static_cast<int64_t>(min) || *n > static_cast<int64_t>(max)) return {};
    return static_cast<T>(*n);
  };
  std::string name = "integer list ";
  platform::AppendInt(name, static_cast<int64_t>(min));
  name += "..";
  platform::AppendInt(name, static_cast<int64_t>(max));
  return {std::move(name),
          SettingKeys::kPrefix,
          [parse](std::string_view v) { return parse(v).value_or(T{}); },
          [](const T& e) { return platform::FormatInt(static_cast<int64_t>(e)); },
          [parse](std::string_view v) { return parse(v).has_value(); },
          [parse](std::string_view v) { return parse(v).has_value(); }};
}

}  // namespace settings

}  // namespace vela::framework
