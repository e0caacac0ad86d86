#include "host/Names.h"

#include <gtest/gtest.h>

#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

TEST(Names, TheRuleOfNames) {
  struct Case {
    std::string name;
    const char* problem;  // nullptr: the name keeps the rule
  };
  const Case cases[] = {
      {"MEIER", nullptr},
      {"KWAFTPDFÜ", nullptr},
      {"Łódź 2.0_a-b", nullptr},
      {"ΑΘΗΝΑ", nullptr},
      {"ЖУК", nullptr},
      {"ß", nullptr},
      {" ", nullptr},
      {std::string(64, 'X'), nullptr},
      {std::string(32, 'x') + std::string(32, 'x') + "Ä", "longer than 64 characters"},
      {"", "is empty"},
      {"a/b", "holds \"/\" (U+002F)"},
      {"..\\x", "holds \"\\\\\" (U+005C)"},
      {"a\x1b[31m", "holds a control character (U+001B)"},
      {"a\r\nb", "holds a control character (U+000D)"},
      {std::string("a\0b", 3), "holds a control character (U+0000)"},
      {"a\xc2\x85", "holds a control character (U+0085)"},
      {"a\u202eb", "holds a control character (U+202E)"},
      {"a:b", "holds \":\" (U+003A)"},
      {"×", "holds \"×\" (U+00D7)"},
      {"u\xcc\x88", "holds \"\xcc\x88\" (U+0308)"},  // a combining mark is no letter
      {"\xff", "not valid UTF-8"},
      {"\xc3", "not valid UTF-8"},
      {"\xc0\xaf", "not valid UTF-8"},      // an overlong "/"
      {"\xed\xa0\x80", "not valid UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    auto problem = NameProblem(c.name);
    if (!c.problem) {
      EXPECT_FALSE(problem) << *problem;
      EXPECT_NO_THROW(CheckName(c.name, "connection name"));
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
      try {
        CheckName(c.name, "connection name");
        ADD_FAILURE() << "accepted";
      } catch (const InvalidInput& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("connection name \"", 0), 0u) << what;
        EXPECT_NE(what.find("1 to 64 letters"), std::string::npos) << what;
        EXPECT_EQ(what.find_first_of(std::string("\r\n\x1b\0", 4)), std::string::npos);
      }
    }
  }
  // Configuration names: the empty name is the default; others are checked in upper case.
  EXPECT_TRUE(IsValidConfigName(""));
  EXPECT_TRUE(IsValidConfigName("müller"));
  EXPECT_FALSE(IsValidConfigName("a/b"));
  EXPECT_NO_THROW(CheckConfigName(""));
  EXPECT_THROW(CheckConfigName(std::string(65, 'a')), InvalidInput);
}

TEST(Names, UpperCaseOfTheRulesAlphabets) {
  const std::pair<const char*, const char*> cases[] = {
      {"müller_01", "MÜLLER_01"},
      {"ÄÖÜ ß", "ÄÖÜ ß"},
      {"àéîõøþ", "ÀÉÎÕØÞ"},
      {"ÿ", "Ÿ"},
      {"łódź žluť", "ŁÓDŹ ŽLUŤ"},
      {"ıi", "II"},
      {"ĳŋŀ", "ĲŊĿ"},
      {"άλφα ωμέγας", "ΆΛΦΑ ΩΜΈΓΑΣ"},
      {"жук ёж", "ЖУК ЁЖ"},
      {"÷×", "÷×"},
      {"a/\xff", "A/\xff"},  // what no rule allows stays as it is
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(ConfigName(in), out);
    EXPECT_EQ(ConfigName(out), out);
  }
}

TEST(Names, PrintableEscapesAndCuts) {
  const std::pair<std::string, const char*> cases[] = {
      {"plain Ü", "plain Ü"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {"a\r\nb\t\\c", "a\\r\\nb\\x09\\\\c"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7F"},
      {"\xc2\x9b"
       "31m",
       "\\u009B31m"},  // the one-byte CSI of some terminals
      {"evil\u202Etxt.exe", "evil\\u202Etxt.exe"},
      {"a\u2028b", "a\\u2028b"},
      {"\xff\xfe", "\\xFF\\xFE"},
      {"\xe2\x82", "\\xE2\\x82"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(out);
    EXPECT_EQ(Printable(in), out);
  }
  EXPECT_EQ(Printable(std::string(200, 'x'), 80), std::string(80, 'x') + "…");
  EXPECT_EQ(Printable(std::string(80, 'x'), 80), std::string(80, 'x'));
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "ä";
  EXPECT_EQ(Printable(umlauts, 3), "äää…");  // characters, not bytes
  EXPECT_EQ(Quoted("a\nb"), "\"a\\nb\"");
}

// The store refuses to keep a configuration under a name outside the rule.
TEST(Names, ConfigurationStoreKeepsOnlyNamesOfTheRule) {
  testing::TempSuite suite;
  auto& store = suite.host().Configs();
  const StoreAddress at{"VELA", "MDEDAUDE", "VODOVE"};
  for (const char* bad : {"a/b", "x\x1b[2J", "a\nb", "\xff"}) {
    SCOPED_TRACE(Printable(bad));
    EXPECT_THROW(store.Save(at, bad, {"A=1"}), InvalidInput);
  }
  EXPECT_TRUE(store.List(at).empty());
  store.Save(at, "łódź", {"A=1"});
  EXPECT_EQ(store.List(at), std::vector<std::string>{"ŁÓDŹ"});
  EXPECT_TRUE(store.Exists(at, "ŁóDź"));
}

}  // namespace
}  // namespace vela::host
