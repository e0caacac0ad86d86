#include "tools/SuiteCli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "host/Names.h"
#include "host/testing/TempSuite.h"

namespace vela::tools {
namespace {

struct Result {
  int status;
  std::string out, err;
};

Result Cli(std::vector<std::string> args, const CliEnvironment& env = {}) {
  std::istringstream in;
  std::ostringstream out, err;
  int status = RunSuiteCli(args, in, out, err, env);
  return {status, out.str(), err.str()};
}

// Runs the real program as a scheduler script would, in its own process.
int RunProgram(const std::string& args) {
  std::string cmd = std::string(VELA_SUITE_BINARY) + " " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SuiteCli, ConfigurationSetByOneProcessIsLoadedByTheNext) {
  testing::TempSuite suite;  // sets VELA_HOME for the child process
  ASSERT_EQ(RunProgram("config set mdedaude meier KVKSTATTSVK=1 WGN0=110100 'TEXT=a b'"), 0);
  suite.Reopen();
  auto kind = suite.host().Kinds().Get(0);
  host::StoreAddress at{suite.host().Context().ContextText(), kind->key_text, kind->store_entry};
  EXPECT_EQ(suite.host().Configs().Load(at, "MEIER"),
            (std::vector<std::string>{"KVKSTATTSVK=1", "WGN0=110100", "TEXT=a b"}));

  auto show = Cli({"config", "show", "MDEDAUDE", "Meier"});
  EXPECT_EQ(show.status, 0);
  EXPECT_EQ(show.out, "KVKSTATTSVK=1\nWGN0=110100\nTEXT=a b\n");
  EXPECT_EQ(Cli({"config", "set", "MDEDAUDE", "", "A=1"}).status, 0);
  auto list = Cli({"config", "list", "MDEDAUDE"});
  EXPECT_EQ(list.out, "MDEDAUDE:\n  \"\" (default)\n  MEIER\n");
  EXPECT_EQ(Cli({"config", "delete", "MDEDAUDE", "meier"}).status, 0);
  EXPECT_EQ(Cli({"config", "show", "MDEDAUDE", "meier"}).status, 1);
}

TEST(SuiteCli, BadUsageIsRefusedWithStatusTwo) {
  testing::TempSuite suite;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"confg"}, "did you mean \"config\""},
      {{"config", "set", "NOSUCH", "X", "A=1"}, "no generator kind"},
      {{"config", "set", "MDEDAUDE", "X", "novalue"}, "KEY=VALUE"},
      {{"demo", "--scale", "zehn"}, "--scale must be a whole number"},
      {{"param", "set", "MDEFILA", "bool", "vielleicht"}, "not a Boolean"},
      {{"log", "everything"}, "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto r = Cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// Configuration names outside the rule are refused on the command line; names and texts from the
// suite (a name stored before the rule, a log text) are printed with their control characters
// escaped.
TEST(SuiteCli, NamesAreCheckedAndTextsOfTheSuitePrintedEscaped) {
  testing::TempSuite suite;
  for (const char* bad : {"a/b", "x\x1b[2J", "zeile\nzwei", "\xff",
                          "12345678901234567890123456789012345678901234567890123456789012345"}) {
    SCOPED_TRACE(host::Printable(bad));
    auto r = Cli({"config", "set", "MDEDAUDE", bad, "A=1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("configuration name \""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 to 64 letters"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\xff"), std::string::npos);
    EXPECT_EQ(Cli({"config", "show", "MDEDAUDE", bad}).status, 2);
  }
  EXPECT_EQ(Cli({"config", "list"}).out, "");
  EXPECT_EQ(Cli({"config", "set", "MDEDAUDE", "łódź 2", "A=1"}).out,
            "saved 1 settings as ŁÓDŹ 2 for MDEDAUDE\n");

  // A name stored before the rule: listed escaped, and it can still be deleted.
  auto w = suite.host().Admin().BeginWrite();
  w->Family("configurations", {"context", "section", "entry", "name", "owner", "lines"})
      .Write({"VELA", "MDEDAUDE", "VODOVE", "EVIL\x1b]0;TITLE\x07\r\nFAKE", "0", "[]"});
  w->Commit();
  auto list = Cli({"config", "list", "MDEDAUDE"});
  EXPECT_EQ(list.out, "MDEDAUDE:\n  EVIL\\x1B]0;TITLE\\x07\\r\\nFAKE\n  ŁÓDŹ 2\n");
  EXPECT_EQ(Cli({"config", "delete", "MDEDAUDE", "EVIL\x1b]0;TITLE\x07\r\nFAKE"}).status, 0);

  suite.host().Menu().Append(0, "X\x1b[31m", 0, 0, "Start\r\nEnde");
  suite.host().Errors().Add(host::LogLevel::Error, "Op\x1b[2J", "", "eins\nzwei");
  auto menu = Cli({"log", "menu"});
  EXPECT_NE(menu.out.find("X\\x1B[31m  Start\\r\\nEnde\n"), std::string::npos) << menu.out;
  auto errors = Cli({"log", "errors"});
  EXPECT_NE(errors.out.find("Fehler  Op\\x1B[2J: eins\\nzwei\n"), std::string::npos) << errors.out;
  for (const auto& r : {list, menu, errors}) {
    EXPECT_EQ(r.out.find_first_of("\x1b\x07\r"), std::string::npos);
  }
}

// The error log shows its levels by name, warnings and errors unless --level asks for more; the
// trace entries stay in the log.
TEST(SuiteCli, ErrorLogShowsLevelsByName) {
  testing::TempSuite suite;
  auto& log = suite.host().Errors();
  log.Add(host::LogLevel::Trace, "TDaudeMDE.Resources_DoneF", "", "Ende");
  log.Add(host::LogLevel::Info, "TransferClient", "", "verbunden");
  log.Add(host::LogLevel::Warning, "TDaudeMDE.ErzeugeArt", "", "Preis fehlt");
  log.Add(host::LogLevel::Error, "TDaudeMDE.ErzeugeEan", "EInOutError", "Platte voll");
  log.Add(host::LogLevel::Trace, "TDaudeMDE.Resources_DoneF", "", "Ende");
  // The level and operation of each printed line.
  auto shown = [](const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
      const size_t at = l.find("  ");
      lines.push_back(l.substr(at + 2, l.find(':', at + 2) - at - 2));
    }
    return lines;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(shown(Cli({"log", "errors"}).out),
            (V{"Warnung TDaudeMDE.ErzeugeArt", "Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "error"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "info"}).out),
            (V{"Info    TransferClient", "Warnung TDaudeMDE.ErzeugeArt",
               "Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "trace", "--last", "2"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)", "Trace   TDaudeMDE.Resources_DoneF"}));
  // --last counts the entries shown.
  EXPECT_EQ(shown(Cli({"log", "errors", "--last", "1"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(Cli({"log", "errors", "--level", "debug"}).status, 2);
  EXPECT_EQ(Cli({"log", "menu", "--level", "error"}).status, 2);
  EXPECT_EQ(log.Entries().size(), 5u);
}

// vela-suite import says "nothing changed" on a refused file, with the place.
TEST(SuiteCli, RefusedImportSaysNothingChanged) {
  testing::TempSuite suite;
  std::ofstream(suite.dir() / "bad.json")
      << R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1},)"
      << R"({"branch_no":3,"name":"Ost","client_no":1}]})";
  auto r = Cli({"import", (suite.dir() / "bad.json").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "import refused, nothing changed: branches[1]: the same key as an earlier record of "
            "this file (branch_no 3) (line 1, column 57)\n");
  EXPECT_EQ(suite.host().Admin().Count("branches"), 0);
}

TEST(SuiteCli, ParametersLogsAndGenerators) {
  testing::TempSuite suite;
  EXPECT_EQ(Cli({"param", "set", "mdesendl", "bool", "1"}).status, 0);
  EXPECT_EQ(Cli({"param", "get", "MDESENDL"}).out, "1\n");
  EXPECT_EQ(Cli({"param", "get", "NOSUCH"}).status, 1);
  EXPECT_EQ(
      Cli({"setting", "set", "STANDARD", "KLAUSER", "Lokalverzeichnis", "/srv/klauser"}).status, 0);
  EXPECT_EQ(Cli({"setting", "get", "standard", "klauser", "LOKALVERZEICHNIS"}).out,
            "/srv/klauser\n");

  suite.host().Menu().Append(0, "ANNA", 0, 0, "Start der Verarbeitung (Batchbetrieb: Ja)");
  suite.host().Menu().Append(0, "ANNA", 0, 0, "Ende der Verarbeitung (Batchbetrieb: Ja)");
  auto menu = Cli({"log", "menu", "--last", "1"});
  EXPECT_NE(menu.out.find("Ende der Verarbeitung"), std::string::npos);
  EXPECT_EQ(menu.out.find("Start der Verarbeitung"), std::string::npos);

  CliEnvironment env;
  env.generators = [] { return std::vector<GeneratorEntry>{{0, "MDEDAUDE", "MDE Daude", false}}; };
  auto gens = Cli({"generators"}, env);
  EXPECT_NE(gens.out.find("MDEDAUDE"), std::string::npos);
  EXPECT_NE(gens.out.find("exporter"), std::string::npos);
}

}  // namespace
}  // namespace vela::tools
