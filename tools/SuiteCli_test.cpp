/*
 * Exercises the suite administration end to end. Most tests call RunSuiteCli in-process through
 * Cli, which captures the exit status and both output streams; one test runs the built program in
 * a child process, as a scheduler script would. Each test starts from its own TempSuite and checks
 * the exit codes: 0 for success, 1 when a command fails, 2 for bad usage. Several tests install
 * parts of CliEnvironment, such as generators, settings or a program folder, to reach the branches
 * that depend on them.
 */
#include "tools/SuiteCli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "generators/RegisterAll.h"
#include "host/Names.h"
#include "host/OpenDefaultSuite.h"
#include "host/Secrets.h"
#include "host/testing/SuiteSnapshot.h"
#include "host/testing/TempSuite.h"
#include "tools/DemoSuite.h"

namespace vela::tools {
namespace {

// The exit status and everything written to the output and error streams during one in-process
// run.
struct Result {
  int status;
  std::string out, err;
};

// Input is an empty stream, so a command that reads input sees end of stream at once. The default
// env is empty: no generators, settings, web-shop commands or program folder.
Result Cli(std::vector<std::string> args, const CliEnvironment& env = {}) {
  std::istringstream in;
  std::ostringstream out, err;
  int status = RunSuiteCli(args, in, out, err, env);
  return {status, out.str(), err.str()};
}

// Runs the real program as a scheduler script would, in its own process.
int RunProgram(const std::string& args) {
  // The arguments are pasted into a shell command unchanged, so the caller's quoting (as in
  // 'MDEMEM=2,0 MB') is read by the shell. Output is discarded and only the exit status is
  // checked.
  std::string cmd = std::string(VELA_SUITE_BINARY) + " " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  // A child that did not exit normally, for example one killed by a signal, gives -1. That never
  // matches an expected 0 or 2.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SuiteCli, ConfigurationSetByOneProcessIsLoadedByTheNext) {
  testing::TempSuite suite;  // sets VELA_HOME for the child process
  // The kind and name are given in lower case. The Load below finds them under MEIER, so names are
  // stored in upper case.
  ASSERT_EQ(RunProgram("config set mdedaude meier KVKSTATTSVK=1 WGN0=110100 'MDEMEM=2,0 MB'"), 0);
  // The program checks keys and values by the generator's settings.
  EXPECT_EQ(RunProgram("config set mdedaude meier MDEMEM=lots"), 2);
  // Reopening makes the host read what the child processes wrote, instead of the state it held
  // before they ran.
  suite.Reopen();
  auto kind = suite.host().Kinds().Get(0);
  // The test expects kind 0 to be the kind that MDEDAUDE configurations are stored under.
  host::StoreAddress at{suite.host().Context().ContextText(), kind->key_text, kind->store_entry};
  EXPECT_EQ(suite.host().Configs().Load(at, "MEIER"),
            (std::vector<std::string>{"KVKSTATTSVK=1", "WGN0=110100", "MDEMEM=2,0 MB"}));

  // With no settings installed, show prints the stored lines as they are, in stored order, without
  // defaults.
  auto show = Cli({"config", "show", "MDEDAUDE", "Meier"});
  EXPECT_EQ(show.status, 0);
  EXPECT_EQ(show.out, "KVKSTATTSVK=1\nWGN0=110100\nMDEMEM=2,0 MB\n");
  // An empty configuration name is accepted. It is listed as "" (default), ahead of MEIER.
  EXPECT_EQ(Cli({"config", "set", "MDEDAUDE", "", "A=1"}).status, 0);
  auto list = Cli({"config", "list", "MDEDAUDE"});
  EXPECT_EQ(list.out, "MDEDAUDE:\n  \"\" (default)\n  MEIER\n");
  EXPECT_EQ(Cli({"config", "delete", "MDEDAUDE", "meier"}).status, 0);
  // Showing a deleted configuration is a failure of the command (1), not bad usage (2).
  EXPECT_EQ(Cli({"config", "show", "MDEDAUDE", "meier"}).status, 1);
}

// With the generators' settings known, config set changes the given keys and keeps the others,
// refuses keys the generator does not read and values its rules cannot read (storing nothing of
// that command), replaces everything with --replace; show lists the generator's keys in its order.
TEST(SuiteCli, ConfigurationsAreSetKeyWiseAndCheckedByTheGeneratorsSettings) {
  testing::TempSuite suite;
  // The static once_flag registers the generators only once per test process, even when tests are
  // repeated.
  static std::once_flag registered;
  std::call_once(registered, [] { generators::RegisterAllGenerators(); });
  CliEnvironment env;
  // With a settings lookup installed, set and show check keys and values, and order lines, by each
  // generator's binding.
  env.settings = RegisteredSettings;
  auto set = [&](std::vector<std::string> a) {
    a.insert(a.begin(), {"config", "set"});
    return Cli(a, env);
  };
  // Reads the NACHT configuration straight from the store, bypassing the command line, so stored
  // content is checked independently of show.
  auto stored = [&] {
    auto kind = suite.host().Kinds().Get(0);
    return suite.host().Configs().Load(
        {suite.host().Context().ContextText(), kind->key_text, kind->store_entry}, "NACHT");
  };

  // After this set the stored lines are EANEXPORT=1, WGN0=11, WGN1=12, MERKMALNR=3, with the
  // lowercase key stored in upper case. The next set changes MERKMALNR to 4 in place and appends
  // MDEMEM.
  ASSERT_EQ(set({"MDEDAUDE", "nacht", "EANEXPORT=1", "WGN0=11", "WGN1=12", "merkmalnr=3"}).status,
            0);
  ASSERT_EQ(set({"MDEDAUDE", "nacht", "MERKMALNR=4", "MDEMEM=64,0 MB"}).status, 0);
  EXPECT_EQ(stored(), (std::vector<std::string>{"EANEXPORT=1", "WGN0=11", "WGN1=12", "MERKMALNR=4",
                                                "MDEMEM=64,0 MB"}));

  struct Refusal {
    std::vector<std::string> args;
    const char* says;
  };
  // Most refusals also carry a valid change, EANEXPORT=0, to show that the whole command is
  // rejected and not just its bad key.
  const Refusal refusals[] = {
      {{"MDEDAUDE", "nacht", "EANEXPORT=0", "FARBE=rot"}, "has no setting \"FARBE\""},
      {{"MDEDAUDE", "nacht", "EANEXPORT=0", "MDEMEM=lots"},
       "setting \"MDEMEM\" of MDEDAUDE cannot take \"lots\""},
      {{"MDEDAUDE", "nacht", "MERKMALNR=7"}, "(integer 1..6)"},
      {{"MDE", "nacht", "KVKSTATTSVK=ja"}, "no generator kind"},
  };
  for (const auto& r : refusals) {
    // Naming the last argument in the trace identifies which refusal failed.
    SCOPED_TRACE(r.args.back());
    auto out = set(r.args);
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find(r.says), std::string::npos) << out.err;
  }
  // EANEXPORT still holds 1, so none of the EANEXPORT=0 changes in the refused commands was
  // stored.
  EXPECT_EQ(stored()->front(), "EANEXPORT=1");  // nothing of a refused command was stored

  auto show = Cli({"config", "show", "MDEDAUDE", "NACHT"}, env);
  // Every key of the generator is listed in the binding's order, and keys never set are marked
  // "(default)". Stored values such as MERKMALNR=4 appear without a mark, and the WGN keys come
  // last.
  EXPECT_EQ(show.out,
            "KVKSTATTSVK=0   (default)\n"
            "LIEFART=1   (default)\n"
            "BESTELLNR=0   (default)\n"
            "MERKMAL=0   (default)\n"
            "MERKMALNR=4\n"
            "NULLBESTAND=1   (default)\n"
            "MEMINFO=1   (default)\n"
            "MDEMEM=64,0 MB\n"
            "EANEXPORT=1\n"
            "WGN0=11\n"
            "WGN1=12\n");

  // --replace drops every earlier line, leaving only LIEFART=0.
  ASSERT_EQ(set({"--replace", "MDEDAUDE", "nacht", "LIEFART=0"}).status, 0);
  EXPECT_EQ(stored(), (std::vector<std::string>{"LIEFART=0"}));
  // With no WGN key stored, show prints a single "WGN…   (none)" line for that group of keys.
  EXPECT_NE(Cli({"config", "show", "MDEDAUDE", "NACHT"}, env).out.find("WGN…   (none)\n"),
            std::string::npos);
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
  // The names test a slash, an escape sequence, a newline, a byte that is not valid UTF-8, and 65
  // characters (60 plus 5), one more than the limit of 64.
  for (const char* bad : {"a/b", "x\x1b[2J", "zeile\nzwei", "\xff",
                          "12345678901234567890123456789012345678901234567890123456789012345"}) {
    // Printable keeps the trace message itself free of raw control bytes.
    SCOPED_TRACE(host::Printable(bad));
    auto r = Cli({"config", "set", "MDEDAUDE", bad, "A=1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("configuration name \""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 to 64 letters"), std::string::npos) << r.err;
    // The error message quotes the name without echoing the raw ESC or 0xFF byte.
    EXPECT_EQ(r.err.find_first_of("\x1b\xff"), std::string::npos);
    EXPECT_EQ(Cli({"config", "show", "MDEDAUDE", bad}).status, 2);
  }
  // None of the refused names was saved, so the list is empty.
  EXPECT_EQ(Cli({"config", "list"}).out, "");
  // Lowercase non-ASCII letters are stored in upper case, and a space is allowed inside a name.
  EXPECT_EQ(Cli({"config", "set", "MDEDAUDE", "łódź 2", "A=1"}).out,
            "saved 1 settings as ŁÓDŹ 2 for MDEDAUDE (1 in all)\n");

  // A name stored before the rule: listed escaped, and it can still be deleted.
  auto w = suite.host().Admin().BeginWrite();
  // Written directly through the admin writer, which skips the name check, so a name that breaks
  // the rule is present in the store.
  w->Family("configurations", {"context", "section", "entry", "name", "owner", "lines"})
      .Write({"VELA", "MDEDAUDE", "VODOVE", "EVIL\x1b]0;TITLE\x07\r\nFAKE", "0", "[]"});
  w->Commit();
  auto list = Cli({"config", "list", "MDEDAUDE"});
  // ESC is printed as \x1B, BEL as \x07, and CR and LF as \r and \n; the escaped name sorts before
  // ŁÓDŹ 2.
  EXPECT_EQ(list.out, "MDEDAUDE:\n  EVIL\\x1B]0;TITLE\\x07\\r\\nFAKE\n  ŁÓDŹ 2\n");
  // Delete accepts the raw stored name even though it breaks the current rule.
  EXPECT_EQ(Cli({"config", "delete", "MDEDAUDE", "EVIL\x1b]0;TITLE\x07\r\nFAKE"}).status, 0);

  suite.host().Menu().Append(0, "X\x1b[31m", 0, 0, "Start\r\nEnde");
  suite.host().Errors().Add(host::LogLevel::Error, "Op\x1b[2J", "", "eins\nzwei");
  auto menu = Cli({"log", "menu"});
  EXPECT_NE(menu.out.find("X\\x1B[31m  Start\\r\\nEnde\n"), std::string::npos) << menu.out;
  auto errors = Cli({"log", "errors"});
  EXPECT_NE(errors.out.find("Fehler  Op\\x1B[2J: eins\\nzwei\n"), std::string::npos) << errors.out;
  // None of the three outputs holds a raw ESC, BEL or CR.
  for (const auto& r : {list, menu, errors}) {
    EXPECT_EQ(r.out.find_first_of("\x1b\x07\r"), std::string::npos);
  }
}

// The error log shows its levels by name, warnings and errors unless --level asks for more; the
// trace entries stay in the log.
TEST(SuiteCli, ErrorLogShowsLevelsByName) {
  testing::TempSuite suite;
  auto& log = suite.host().Errors();
  // Five entries are added: two trace, one info, one warning and one error, with trace entries at
  // both ends.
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
      // When a line has no colon, find returns npos and substr keeps the rest of the line.
      lines.push_back(l.substr(at + 2, l.find(':', at + 2) - at - 2));
    }
    return lines;
  };
  using V = std::vector<std::string>;
  // By default only warnings and errors are shown. An exception class is appended in parentheses,
  // and level names are padded to one width.
  EXPECT_EQ(shown(Cli({"log", "errors"}).out),
            (V{"Warnung TDaudeMDE.ErzeugeArt", "Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "error"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "info"}).out),
            (V{"Info    TransferClient", "Warnung TDaudeMDE.ErzeugeArt",
               "Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  // --last counts after the level filter. Of the four entries at trace level or above, the last
  // two are the error and the final trace.
  EXPECT_EQ(shown(Cli({"log", "errors", "--level", "trace", "--last", "2"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)", "Trace   TDaudeMDE.Resources_DoneF"}));
  // --last counts the entries shown.
  EXPECT_EQ(shown(Cli({"log", "errors", "--last", "1"}).out),
            (V{"Fehler  TDaudeMDE.ErzeugeEan (EInOutError)"}));
  // An unknown level is bad usage, and so is --level on the menu log.
  EXPECT_EQ(Cli({"log", "errors", "--level", "debug"}).status, 2);
  EXPECT_EQ(Cli({"log", "menu", "--level", "error"}).status, 2);
  // Printing removes nothing: all five entries remain, including both trace entries.
  EXPECT_EQ(log.Entries().size(), 5u);
}

// vela-suite import says "nothing changed" on a refused file, with the place.
TEST(SuiteCli, RefusedImportSaysNothingChanged) {
  testing::TempSuite suite;
  // Both records have branch_no 3. The second one starts at column 57 of the single line, which is
  // the place the message reports.
  std::ofstream(suite.dir() / "bad.json")
      << R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1},)"
      << R"({"branch_no":3,"name":"Ost","client_no":1}]})";
  auto r = Cli({"import", (suite.dir() / "bad.json").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "import refused, nothing changed: branches[1]: the same key as an earlier record of "
            "this file (branch_no 3) (line 1, column 57)\n");
  // The refused import wrote nothing, so branches is still empty.
  EXPECT_EQ(suite.host().Admin().Count("branches"), 0);
}

TEST(SuiteCli, ParametersLogsAndGenerators) {
  testing::TempSuite suite;
  // Parameter names are matched without regard to case: set with mdesendl, get with MDESENDL.
  EXPECT_EQ(Cli({"param", "set", "mdesendl", "bool", "1"}).status, 0);
  EXPECT_EQ(Cli({"param", "get", "MDESENDL"}).out, "1\n");
  EXPECT_EQ(Cli({"param", "get", "NOSUCH"}).status, 1);
  // Section, program and key names of a setting are matched without regard to case.
  EXPECT_EQ(
      Cli({"setting", "set", "STANDARD", "KLAUSER", "Lokalverzeichnis", "/srv/klauser"}).status, 0);
  EXPECT_EQ(Cli({"setting", "get", "standard", "klauser", "LOKALVERZEICHNIS"}).out,
            "/srv/klauser\n");

  suite.host().Menu().Append(0, "ANNA", 0, 0, "Start der Verarbeitung (Batchbetrieb: Ja)");
  suite.host().Menu().Append(0, "ANNA", 0, 0, "Ende der Verarbeitung (Batchbetrieb: Ja)");
  // --last 1 keeps only the newest menu entry, so the start entry must not appear.
  auto menu = Cli({"log", "menu", "--last", "1"});
  EXPECT_NE(menu.out.find("Ende der Verarbeitung"), std::string::npos);
  EXPECT_EQ(menu.out.find("Start der Verarbeitung"), std::string::npos);

  CliEnvironment env;
  // is_importer is false, so the listing calls this generator an exporter.
  env.generators = [] { return std::vector<GeneratorEntry>{{0, "MDEDAUDE", "MDE Daude", false}}; };
  auto gens = Cli({"generators"}, env);
  EXPECT_NE(gens.out.find("MDEDAUDE"), std::string::npos);
  EXPECT_NE(gens.out.find("exporter"), std::string::npos);
}

}  // namespace
}  // namespace vela::tools

namespace vela::tools {
namespace {

// "init" copies the programs installed beside vela-suite into the suite's program folder.
TEST(SuiteCli, InitCopiesTheSiblingPrograms) {
  testing::TempSuite suite;
  const std::filesystem::path installed = suite.dir() / "bin";
  std::filesystem::create_directories(installed);
  {
    std::ofstream f(installed / "webimp");
    // A small shell script; the test checks that the copy keeps its owner execute permission.
    f << "#!/bin/sh\nexit 0\n";
  }
  CliEnvironment env;
  env.program_folder = installed;
  const Result r = Cli({"init"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::filesystem::path copied = suite.host().FileSys().Folder("PROGRAM") / "webimp";
  EXPECT_TRUE(std::filesystem::is_regular_file(copied));
  EXPECT_NE(std::filesystem::status(copied).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  // Without the program beside it, init says so and still succeeds.
  std::filesystem::remove(installed / "webimp");
  const Result again = Cli({"init"}, env);
  EXPECT_EQ(again.status, 0);
  // A missing program only produces a warning on the error stream; init still exits with 0.
  EXPECT_NE(again.err.find("webimp is missing"), std::string::npos);
}

}  // namespace
}  // namespace vela::tools

namespace vela::tools {
namespace {

// Reads the whole file in binary mode; a missing file gives an empty string.
std::string Inhalt(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "init" installs the web-shop schema into "STAHILF"; a differing installed one is kept as .bak.
TEST(SuiteCli, InitInstallsTheWebShopSchema) {
  testing::TempSuite suite;
  CliEnvironment env;
  const std::filesystem::path folder = suite.host().FileSys().Folder("STAHILF");
  const std::filesystem::path installed = folder / "webexport.xsd";
  const std::string schema =
      Inhalt(std::filesystem::path(VELA_SOURCE_DIR) / "generators/webshop/webexport.xsd");
  // Guards against an empty schema, which would make the equality checks below meaningless.
  ASSERT_FALSE(schema.empty());
  Result r = Cli({"init"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Inhalt(installed), schema);
  // The first init replaces nothing, so no .bak is made.
  EXPECT_FALSE(std::filesystem::exists(folder / "webexport.xsd.bak"));
  // The same schema again: nothing to keep.
  r = Cli({"init"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "webexport.xsd.bak"));
  {
    std::ofstream f(installed, std::ios::trunc);
    f << "<xs:schema>changed by hand</xs:schema>";
  }
  // The installed schema now differs from the source, so init reinstalls the source schema and
  // keeps the hand-edited file as .bak.
  r = Cli({"init"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Inhalt(installed), schema);
  EXPECT_EQ(Inhalt(folder / "webexport.xsd.bak"), "<xs:schema>changed by hand</xs:schema>");
}

// The embedded suite copied onto a server and from there into a new embedded suite: all three
// hold the same records; a second copy onto the filled server is refused.
TEST(SuiteCli, CopyToAServerAndBack) {
  // Skipped when no PostgreSQL server is available, and when the suite under test already runs on
  // PostgreSQL.
  if (auto why = testing::PostgresServer::Unavailable()) GTEST_SKIP() << *why;
  if (testing::OnPostgres()) GTEST_SKIP() << "copies from the embedded suite";
  testing::TempSuite suite;
  DemoOptions opt;
  opt.articles = 30;
  opt.today = "2026-06-30";
  opt.sales_days = 2;
  BuildDemoSuite(suite.host().Admin(), opt);
  const auto source = testing::Snapshot(suite.host());

  testing::PostgresServer pg;
  // The URL names a secret key, and the password itself goes into the secret store under the
  // suite's home. The checks below confirm the password never appears in the output.
  const std::string url = pg.CreateDatabase("copy") + "?vela_secret=database/copy";
  host::SecretStore(suite.home() / "secrets").Put("database/copy", pg.Password());
  Result there = Cli({"copy", "--to", url});
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_NE(there.out.find("articles: 30\n"), std::string::npos) << there.out;
  EXPECT_EQ(there.out.find(pg.Password()), std::string::npos);
  {
    auto server = host::OpenSuiteOn(suite.home(), url);
    EXPECT_EQ(testing::Snapshot(*server), source);
  }
  // The server now holds records of its own, so a second copy onto it fails with status 1 and "not
  // empty".
  Result twice = Cli({"copy", "--to", url});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("not empty"), std::string::npos) << twice.err;

  // Back into a new embedded suite in another home.
  testing::TempDir other;
  const auto home = other.path() / "home";
  std::filesystem::create_directories(home);
  ::chmod(home.c_str(), 0700);
  host::SecretStore(home / "secrets").Put("database/copy", pg.Password());
  ::setenv("VELA_HOME", home.c_str(), 1);
  Result back = Cli({"copy", "--from", url});
  ::setenv("VELA_HOME", suite.home().c_str(), 1);
  ASSERT_EQ(back.status, 0) << back.err;
  // "sqlite:" opens the embedded suite kept in that home.
  auto copy = host::OpenSuiteOn(home, "sqlite:");
  EXPECT_EQ(testing::Snapshot(*copy), source);
}

}  // namespace
}  // namespace vela::tools
