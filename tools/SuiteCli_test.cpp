#include "tools/SuiteCli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>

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
