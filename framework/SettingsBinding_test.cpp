/*
 * Tests the settings binding through one probe generator whose table holds a row for each rule, a
 * read-when row, a read-only row, a prefix list and a numbered list. The first test reads several
 * sets of stored lines into a fresh Probe and compares every member with what each rule should
 * give. The second writes a Probe, then reads it back and writes it again, to show table order,
 * the omission of read-only rows and a stable round trip. The third asks Check and CheckLine about
 * declared and unknown names, readable and unreadable values, and list names.
 */
#include "framework/SettingsBinding.h"

#include <gtest/gtest.h>

namespace vela::framework {
namespace {

using Lines = std::vector<std::string>;

// A generator's settings of every kind a binding reads; the binding is a static member, as in
// the generators, so that it may name private members.
class Probe {
 public:
  static const SettingsBinding<Probe>& Binding() {
    using namespace settings;
    // The table is built once, on the first call. ReadWhen and ReadOnly change the row added just
    // before them: WENN is read only while null1 holds, and ALT is read but never written. NULL1
    // comes first in the table, so by the time WENN's condition is tested, null1 already holds the
    // value read from the list. "Fil" is spelt in mixed case, and lookups ignore case.
    static const auto b =
        SettingsBinding<Probe>()
            .Row("NULL1", &Probe::null1, Bool01(), true)
            .Row("ISTJ", &Probe::ist_j, IsJ(), false)
            .Row("NICHTN", &Probe::nicht_n, NotN(), true)
            .Row("JN", &Probe::jn, JN(), false)
            .Row("ZAHL", &Probe::zahl, Integer<int>(1, 6), 0)
            .Row("KURZ", &Probe::kurz, Integer<int16_t>(), int16_t{7})
            .Row("TEXT", &Probe::text, Text([](std::string_view v) { return v != "bad"; }),
                 std::string("vorgabe"))
            .Row("TRIM", &Probe::trim, TrimmedText(), std::string())
            .Row("WENN", &Probe::wenn, Bool01(), false)
            .ReadWhen([](const Probe& p) { return p.null1; })
            .Row("ALT", &Probe::alt, IsJ(), false)
            .ReadOnly()
            .List("WGN", &Probe::wgn, PrefixList())
            .List("Fil", &Probe::fil, NumberedList());
    return b;
  }

  // Most members start away from their rows' defaults, so a member that falls back to its default
  // shows up in the expected values. The lists start as {"alt"}, so a read that empties them is
  // also visible.
  bool null1 = false, ist_j = true, nicht_n = false, jn = true, wenn = true, alt = false;
  int zahl = -1;
  int16_t kurz = 0;
  std::string text = "x", trim = "x";
  std::vector<std::string> wgn = {"alt"}, fil = {"alt"};
};

TEST(SettingsBindingTest, ReadsEveryRuleByItsOwnReading) {
  struct Case {
    const char* name;
    Lines stored;
    // Expected members after reading into a fresh Probe.
    bool null1, ist_j, nicht_n, jn;
    int zahl;
    int16_t kurz;
    std::string text, trim;
    bool wenn, alt;
    Lines wgn, fil;
  };
  // Worked cases. In the third case the name "null1=J" is still found, but J is not 0/1, so null1
  // gets its default, true. That lets WENN=1 be read. ZAHL=7 lies outside 1..6 and KURZ=32768 lies
  // outside int16, so both get their defaults. In the fourth case NULL1=0 turns WENN's read off,
  // so wenn keeps its starting true. "ZAHL= 3" fails because of the blank, while "+12" reads as
  // 12. In the fifth case "Fil" stops at Fil1 because Fil2 is missing. Filiale has no index.
  const Case cases[] = {
      {"missing keys give the defaults; JN keeps its member; lists empty",
       {},
       true,
       false,
       true,
       true,
       0,
       7,
       "vorgabe",
       "",
       false,
       false,
       {},
       {}},
      {"the values each rule reads as its own",
       {"NULL1=1", "ISTJ=J", "NICHTN=N", "JN=N", "ZAHL=6", "KURZ=-32768", "TEXT= a ", "TRIM= b\t",
        "WENN=1", "ALT=J", "WGN0=12", "Fil0=1", "Fil1=2"},
       true,
       true,
       false,
       false,
       6,
       -32768,
       " a ",
       "b",
       true,
       true,
       {"12"},
       {"1", "2"}},
      {"other values: 0/1 and integers the default, =J no, not N yes, JN no",
       {"null1=J", "ISTJ=j", "NICHTN=n", "JN=x", "ZAHL=7", "KURZ=32768", "TEXT=", "WENN=1"},
       true,
       false,
       true,
       false,
       0,
       7,
       "",
       "",
       true,
       false,
       {},
       {}},
      {"an empty JN leaves the member; numbers have no blanks; read-when is not met",
       {"NULL1=0", "JN=", "ZAHL= 3", "KURZ=+12", "WENN=1"},
       false,
       false,
       true,
       true,
       0,
       12,
       "vorgabe",
       "",
       true,
       false,
       {},
       {}},
      {"lists: a prefix takes every line in line order, numbers stop at the first gap",
       {"WGN1=b", "wgn0=a", "WGNX=c", "WGN", "Fil0=1", "FIL1=2", "Fil3=4", "Filiale=9"},
       true,
       false,
       true,
       true,
       0,
       7,
       "vorgabe",
       "",
       false,
       false,
       {"b", "a", "c", ""},
       {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Probe for each case, so one case's reads never carry into the next.
    Probe p;
    Probe::Binding().Read(p, SettingsList(c.stored));
    EXPECT_EQ(p.null1, c.null1);
    EXPECT_EQ(p.ist_j, c.ist_j);
    EXPECT_EQ(p.nicht_n, c.nicht_n);
    EXPECT_EQ(p.jn, c.jn);
    EXPECT_EQ(p.zahl, c.zahl);
    EXPECT_EQ(p.kurz, c.kurz);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.trim, c.trim);
    EXPECT_EQ(p.wenn, c.wenn);
    EXPECT_EQ(p.alt, c.alt);
    EXPECT_EQ(p.wgn, c.wgn);
    EXPECT_EQ(p.fil, c.fil);
  }
}

TEST(SettingsBindingTest, WritesInTableOrderWithoutReadOnlyRowsAndRoundTrips) {
  Probe p;
  p.null1 = true;
  p.ist_j = false;
  p.zahl = 4;
  p.kurz = -3;
  p.text = "a=b";
  p.trim = "t";
  p.alt = true;  // an older key: read, never written
  p.wgn = {"10", "", "30"};
  p.fil = {};
  // The list starts with a foreign line and a stale WGN7. Write empties the list first, so neither
  // line survives.
  SettingsList s(Lines{"FREMD=1", "WGN7=stale"});
  Probe::Binding().Write(p, s);
  // ALT is missing even though alt is true, because the row is read-only. An empty fil writes no
  // lines. WENN is written although its read depends on a condition. TEXT keeps its '=', since a
  // value is taken after the first '='.
  EXPECT_EQ(s.Lines(), (Lines{"NULL1=1", "ISTJ=N", "NICHTN=N", "JN=J", "ZAHL=4", "KURZ=-3",
                              "TEXT=a=b", "TRIM=t", "WENN=1", "WGN0=10", "WGN1=", "WGN2=30"}));

  Probe back;
  // Reading s back and then writing it again must reproduce s exactly. This shows that Write
  // depends only on the members, and that the empty WGN1 element and the "a=b" text survive a full
  // round trip.
  Probe::Binding().Read(back, s);
  Probe::Binding().Write(back, s);
  SettingsList again;
  Probe::Binding().Write(back, again);
  EXPECT_EQ(again, s);
  // No ALT line was ever written, so back.alt stays false.
  EXPECT_FALSE(back.alt);
}

TEST(SettingsBindingTest, CheckSaysWhetherTheKeyIsDeclaredAndTheValueReadable) {
  struct Case {
    const char* name;
    const char* value;
    bool declared, readable;
    const char* key;
  };
  // A name given in lower case still reports the row's own key. An empty value is unreadable under
  // 0/1 but readable under JN. "bad" is refused by TEXT's check, and a line break is never
  // readable. ALT is read-only but still declared. "Fil" and "Filiale" are not declared because
  // the Fil row accepts only a name followed by digits.
  const Case cases[] = {
      {"NULL1", "1", true, true, "NULL1"},
      {"null1", "0", true, true, "NULL1"},
      {"NULL1", "J", true, false, "NULL1"},
      {"NULL1", "", true, false, "NULL1"},
      {"ISTJ", "N", true, true, "ISTJ"},
      {"ISTJ", "ja", true, false, "ISTJ"},
      {"NICHTN", "J", true, true, "NICHTN"},
      {"JN", "", true, true, "JN"},
      {"JN", "1", true, false, "JN"},
      {"ZAHL", "6", true, true, "ZAHL"},
      {"ZAHL", "7", true, false, "ZAHL"},
      {"ZAHL", "drei", true, false, "ZAHL"},
      {"KURZ", "32767", true, true, "KURZ"},
      {"KURZ", "32768", true, false, "KURZ"},
      {"TEXT", "anything", true, true, "TEXT"},
      {"TEXT", "bad", true, false, "TEXT"},
      {"TEXT", "two\nlines", true, false, "TEXT"},
      {"ALT", "J", true, true, "ALT"},
      {"WGN0", "12", true, true, "WGN"},
      {"WGNXY", "12", true, true, "WGN"},
      {"FIL12", "3", true, true, "Fil"},
      {"Filiale", "3", false, false, ""},
      {"Fil", "3", false, false, ""},
      {"UNBEKANNT", "1", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const SettingCheck r = Probe::Binding().Check(c.name, c.value);
    EXPECT_EQ(r.declared, c.declared);
    EXPECT_EQ(r.readable, c.readable);
    EXPECT_EQ(r.key, c.key);
  }
  EXPECT_TRUE(Probe::Binding().Check("ALT", "J").read_only);
  EXPECT_EQ(Probe::Binding().Check("ZAHL", "7").rule, "integer 1..6");
  // CheckLine splits at the first '='. A line without '=' has no name, so even the WGN prefix does
  // not claim it.
  EXPECT_TRUE(Probe::Binding().CheckLine("WGN0=1").readable);
  EXPECT_FALSE(Probe::Binding().CheckLine("WGN0").declared);

  std::vector<std::string> keys;
  // Declarations keep every row, including the read-only ALT that Write leaves out.
  for (const auto& d : Probe::Binding().Declarations()) keys.push_back(d.key);
  EXPECT_EQ(keys, (Lines{"NULL1", "ISTJ", "NICHTN", "JN", "ZAHL", "KURZ", "TEXT", "TRIM", "WENN",
                         "ALT", "WGN", "Fil"}));
}

}  // namespace
}  // namespace vela::framework
