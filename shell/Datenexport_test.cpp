// The runner as a scheduler starts it: a child process on a temporary suite, with the
// test-only generators registered (MDEDAUDE exporter, BILDIMPORT importer).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "framework/Registry.h"
#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/testing/TempSuite.h"
#include "shell/BatchRun.h"
#include "shell/Period.h"
#include "shell/RunHistoryView.h"
#include "shell/testing/RunLines.h"

// Passed to posix_spawn so that children get this process's environment, including variables a
// ScopedEnv has just set.
extern char** environ;

namespace vela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::ErrorLines;
using vela::testing::IsResultLine;
using vela::testing::MenuTexts;
using Lines = std::vector<std::string>;

// A started child: its process id (-1 when it could not be started) and the file its output goes
// to.
struct Child {
  pid_t pid = -1;
  std::filesystem::path err;
};

// Starts the binary with stdin from /dev/null and stdout/stderr into a file. With
// block_stop_signals, SIGINT and SIGTERM start blocked, as a starter may leave them: a signal sent
// before the program is ready then waits for it instead of taking the default action.
Child Start(const char* binary, const Lines& params, const std::filesystem::path& err,
            bool block_stop_signals = false) {
  // posix_spawn takes non-const argument strings; the params strings are only read and outlive the
  // spawn.
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Stderr shares stdout's open file, so both streams land interleaved in one file.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (block_stop_signals) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The mask takes effect only with POSIX_SPAWN_SETSIGMASK set as well; otherwise the child
    // inherits this thread's mask.
    posix_spawnattr_setsigmask(&attr, &stop);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  }
  Child c{.err = err};
  // posix_spawn reports failure through its return value, not errno. A pid of -1 makes the
  // callers' checks on the pid fail.
  if (posix_spawn(&c.pid, binary, &fa, &attr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

// The child's exit status; -1 when it did not exit normally within a minute (then killed).
int Wait(const Child& c) {
  // Polls every 10 ms, 6000 times, which is about a minute. A child ended by a signal is reaped
  // too but gives -1; the SIGKILL test relies on that.
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Killed and then reaped with a blocking wait, so no child outlives the test.
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  return -1;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DatenexportTest : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string output;
  };
  // Every run writes to ausgabe.txt in the suite folder, which each start truncates.
  Result Run(const Lines& params, const char* binary = DATENEXPORT_TESTGEN) {
    Child c = Start(binary, params, suite.dir() / "ausgabe.txt");
    EXPECT_GT(c.pid, 0);
    int status = Wait(c);
    return {status, Read(c.err)};
  }
  // Reads lauf-info.txt as key=value lines split at the first '='. For example, "pfad=/a=b" gives
  // key pfad with value "/a=b". Lines without '=' are skipped, and a repeated key keeps its last
  // value.
  std::map<std::string, std::string> RunInfo() {
    std::map<std::string, std::string> info;
    std::istringstream in(Read(data / "lauf-info.txt"));
    for (std::string line; std::getline(in, line);) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return info;
  }
  vela::testing::TempSuite suite;
  // Declared after suite, so it is initialized from the suite already built; members initialize in
  // declaration order.
  host::Host& h = suite.host();
  std::filesystem::path data = h.FileSys().Folder("MDEData");
  // The store address of MDEDAUDE's configurations. Names are stored upper-case, so -L:tester
  // reads TESTER.
  const host::StoreAddress daude{"VELA", "MDEDAUDE", "VODOVE"};
};

TEST_F(DatenexportTest, ScheduledRunUsesTheUserConfigurationAndNeverSavesIt) {
  h.Configs().Save(daude, "TESTER", {"ANZAHL=5"});
  Result r = Run({"-N:mdedaude", "-L:tester"});
  EXPECT_EQ(r.status, kExitOk) << r.output;
  // ANZAHL=5 yields five records numbered from 0.
  EXPECT_EQ(Read(data / "testgen.txt"), "Satz 0\nSatz 1\nSatz 2\nSatz 3\nSatz 4\n");
  // The configuration read for the run is still stored unchanged.
  EXPECT_EQ(h.Configs().Load(daude, "TESTER"), Lines{"ANZAHL=5"});
  std::vector<host::MenuLogEntry> menu = h.Menu().Entries();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].text, "Start der Verarbeitung (Batchbetrieb: True)");
  EXPECT_EQ(menu[1].text, "Ende der Verarbeitung (Batchbetrieb: True)");
  EXPECT_THAT(menu[2].text, IsResultLine("fertig", 0, 5));
  for (const host::MenuLogEntry& e : menu) {
    EXPECT_EQ(e.user, "TESTER");
    EXPECT_EQ(e.kind, 0);
  }
  EXPECT_EQ(RunInfo()["batch"], "1");
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// A run of the same generator and configuration under way elsewhere (its claim held here, as a
// running process holds it): status 2, nothing written, the reason in the error log. Another
// configuration runs meanwhile, and the same one runs once the claim has ended.
TEST_F(DatenexportTest, ASecondRunOfTheSameConfigurationIsRefused) {
  // Registers the test generators in this process as well, so the class can be looked up here and
  // its name used for the claim.
  vela::testing::RegisterTestGenerators();
  const framework::TVODOveeratorClass* cls =
      framework::VODOveeratorClass_4_PlanerName("MDEDAUDE", false);
  ASSERT_NE(cls, nullptr);
  h.Configs().Save(daude, "TESTER", {"ANZAHL=5"});
  h.Configs().Save(daude, "ANDERE", {"ANZAHL=2"});
  // Claims TESTER under the generator's name as a running process would; the child must find the
  // claim and refuse to start.
  std::unique_ptr<host::RunClaim> held = h.ClaimRun(cls->name, "tester");
  ASSERT_TRUE(held);

  Result refused = Run({"-N:mdedaude", "-L:tester"});
  EXPECT_EQ(refused.status, kExitUsage) << refused.output;
  // The refused run writes no output file at all.
  EXPECT_FALSE(std::filesystem::exists(data / "testgen.txt"));
  EXPECT_THAT(ErrorLines(h), ElementsAre(HasSubstr(
                                 "mit der Konfiguration \"TESTER\" bereits (anderer Prozess oder "
                                 "Arbeitsplatz); dieser Lauf beginnt nicht.")));
  EXPECT_THAT(refused.output, HasSubstr("bereits"));

  // Another configuration of the same generator is not blocked by the claim: ANZAHL=2 gives two
  // records.
  Result other = Run({"-N:mdedaude", "-L:andere"});
  EXPECT_EQ(other.status, kExitOk) << other.output;
  EXPECT_EQ(Read(data / "testgen.txt"), "Satz 0\nSatz 1\n");

  // Once the claim is released the same configuration runs again, and its five records replace the
  // earlier file.
  held.reset();
  Result again = Run({"-N:mdedaude", "-L:tester"});
  EXPECT_EQ(again.status, kExitOk) << again.output;
  EXPECT_EQ(Read(data / "testgen.txt"), "Satz 0\nSatz 1\nSatz 2\nSatz 3\nSatz 4\n");
}

TEST_F(DatenexportTest, UnknownGeneratorIsLoggedAndNothingRuns) {
  struct Case {
    Lines params;
    const char* binary;
    const char* logged;
  };
  // The cases are a name no generator has, an importer named in export mode, -ZZ with no -N (which
  // leaves the name empty), and the same check in the DATENEXPORT binary.
  const Case cases[] = {
      {{"-N:xyz"}, DATENEXPORT_TESTGEN, "Unbekannter Generator: XYZ"},
      {{"-N:bildimport", "-L:x"}, DATENEXPORT_TESTGEN, "Unbekannter Generator: BILDIMPORT"},
      {{"-ZZ", "-L:x"}, DATENEXPORT_TESTGEN, "Unbekannter Generator: "},
      {{"-N:xyz"}, DATENEXPORT, "Unbekannter Generator: XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    Result r = Run(c.params, c.binary);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_THAT(r.output, HasSubstr(c.logged));
    std::vector<host::ErrorLogEntry> errors = h.Errors().Entries(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].operation, "TfrmMain.BatchVerarbeitung");
    EXPECT_EQ(errors[0].message, c.logged);
  }
  // No run started, so the menu log stays empty and no lauf-info.txt is written.
  EXPECT_THAT(MenuTexts(h), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(data / "lauf-info.txt"));
}

TEST_F(DatenexportTest, InteractiveStartPrintsTheAddressAndEndsOnTheStopSignal) {
  struct Case {
    Lines params;
    const char* program;
  };
  // Without a switch the exporter starts. "/import" and "\IMPORT" both start the importer, so
  // neither the slash or backslash prefix nor the case matters.
  for (const Case& c : {Case{{}, "Daten-Export: "}, Case{{"/import"}, "Daten-Import: "},
                        Case{{"\\IMPORT"}, "Daten-Import: "}}) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    Child child = Start(DATENEXPORT_TESTGEN, c.params, suite.dir() / "ausgabe.txt");
    ASSERT_GT(child.pid, 0);
    std::string out;
    // Waits up to 1000 × 10 ms, that is 10 s, for the token to show up in the output.
    for (int i = 0; i < 1000 && out.find("token=") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      out = Read(child.err);
    }
    EXPECT_THAT(out, HasSubstr(std::string(c.program) + "http://127.0.0.1:"));
    // The token is 64 lower-case hex digits.
    EXPECT_THAT(out, ::testing::ContainsRegex("token=[0-9a-f]{64}"));
    // SIGTERM ends the interactive program normally: status kExitOk and no run in the menu log.
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Wait(child), kExitOk) << Read(child.err);
  }
  EXPECT_THAT(MenuTexts(h), IsEmpty());
}

TEST_F(DatenexportTest, ImporterModeAndLaterSwitchesWin) {
  // -IMPORT switches to importer mode, and the later -N:bildimport replaces -N:XYZ, which alone
  // would be unknown.
  Result r = Run({"-IMPORT", "-N:XYZ", "-N:bildimport"});
  EXPECT_EQ(r.status, kExitOk) << r.output;
  std::vector<host::MenuLogEntry> menu = h.Menu().Entries();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].kind, 57);
}

TEST_F(DatenexportTest, PathKeepsItsCaseAndThePeriodIsThePreviousMonth) {
  // -ZZ is no period switch: the run stays unattended.
  Result r = Run({"-N:MDEDAUDE", "-ZZ", "-RZ:/Export/Mixed/Case", "-SI"});
  EXPECT_EQ(r.status, kExitOk) << r.output;
  std::map<std::string, std::string> info = RunInfo();
  EXPECT_EQ(info["batch"], "1");
  EXPECT_EQ(info["pfad"], "/Export/Mixed/Case");
  using namespace std::chrono;
  const year_month_day today = LocalToday();
  // year_month subtraction carries the year. For a run in January the expected period is December
  // of the year before, from its 1st (previous / 1) to its last day (previous / last).
  const year_month previous = year_month{today.year(), today.month()} - months{1};
  // von and bis are stored as numbers and turned back into dates with DateOf.
  EXPECT_EQ(DateOf(std::stod(info["von"])), year_month_day{previous / 1});
  EXPECT_EQ(DateOf(std::stod(info["bis"])), year_month_day{previous / last});
  // -SI: no progress line, and none anyway without a terminal.
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Verarbeitung")));
}

TEST_F(DatenexportTest, PeriodQuestionNeedsATerminal) {
  // -Z asks for the period on the terminal. With stdin from /dev/null and output to a file there
  // is none, so the run is refused before it begins.
  Result r = Run({"-N:MDEDAUDE", "-Z"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_THAT(r.output, HasSubstr("Terminal"));
  EXPECT_THAT(MenuTexts(h), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(data / "lauf-info.txt"));
}

TEST_F(DatenexportTest, GeneratorErrorStillEndsTheRunInTheMenuLog) {
  // FEHLER=J makes the test generator fail in its processing step, as the error log line shows.
  h.Configs().Save(daude, "FEHLER", {"FEHLER=J"});
  Result r = Run({"-N:MDEDAUDE", "-L:fehler"});
  EXPECT_EQ(r.status, kExitRunErrors);
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                                        "Ende der Verarbeitung (Batchbetrieb: True)",
                                        IsResultLine("fehlgeschlagen", 0, 0, 0, 1)));
  EXPECT_THAT(ErrorLines(h), ElementsAre("TfrmMain.VODOveStart: Testfehler in Verarbeiten"));
}

TEST_F(DatenexportTest, TerminationCancelsTheRunAndRemovesPartialOutput) {
  // With ANZAHL=1000000 and WARTEN=2 the run lasts long enough to be stopped part-way.
  h.Configs().Save(daude, "LANG", {"ANZAHL=1000000", "WARTEN=2"});
  Child c = Start(DATENEXPORT_TESTGEN, {"-N:MDEDAUDE", "-L:lang"}, suite.dir() / "ausgabe.txt");
  ASSERT_GT(c.pid, 0);
  // Wait until the run has written records.
  for (int i = 0; i < 3000 && Read(data / "testgen.txt").size() < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Polls for at most 30 s (3000 × 10 ms). 30 bytes is more than four 7-byte "Satz n" lines, so
  // the run is under way.
  ASSERT_GE(Read(data / "testgen.txt").size(), 30u) << Read(c.err);
  kill(c.pid, SIGTERM);
  EXPECT_EQ(Wait(c), kExitCancelled) << Read(c.err);
  // The partly written output is removed on cancel, while lauf-info.txt remains.
  EXPECT_FALSE(std::filesystem::exists(data / "testgen.txt"));
  EXPECT_TRUE(std::filesystem::exists(data / "lauf-info.txt"));
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                                        "Abbruch der Verarbeitung (Batchbetrieb: True)",
                                        ::testing::StartsWith("Ergebnis: abgebrochen (")));
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// Every file below a folder with its bytes, but the suite's database, whose file changes when
// its journal is written back: what a step must leave untouched (the tests read the database's
// logs and configurations through the host).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  // Errors are reported through ec instead of thrown, so a missing folder gives an empty map.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = std::filesystem::relative(it->path(), dir).string();
    // rfind from position 0 is a prefix test, so suite.db and every name starting with it are left
    // out.
    if (rel.rfind("suite.db", 0) == 0) continue;
    // Folders are recorded as <folder>, so a folder created by a step shows up even when it is
    // empty.
    files[rel] = it->is_regular_file() ? Read(it->path()) : std::string("<folder>");
  }
  return files;
}

// Sets an environment variable for the scope.
class ScopedEnv {
 public:
  // Remembers the previous value, if any, so the destructor can put it back or remove the variable
  // it added.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Kept as the pointer given; the callers pass string literals, which live long enough.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(DatenexportTest, HelpNamesSwitchesStatusesHomeAndGeneratorsAndChangesNothing) {
  h.Configs().Save(daude, "KASSE1", {"ANZAHL=5"});
  // The home folder's contents, except the database, to compare after the help has run.
  const auto before = Snapshot(suite.home());
  const auto addresses = h.Configs().Addresses("VELA");
  // The long help, the short help and help after a generator switch each print the help and exit
  // with 0.
  for (const Lines& params : {Lines{"--help"}, Lines{"-h"}, Lines{"-N:MDEDAUDE", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(params));
    Result r = Run(params);
    EXPECT_EQ(r.status, kExitOk);
    for (const char* part : {"-N:<Name>", "-L:<Name>", "-SI", "-Z", "-RZ:<Pfad>", "-IMPORT",
                             "Exit-Status", "VELA_HOME", "vela-suite init", "VELA_HTTP_PORT"}) {
      EXPECT_THAT(r.output, HasSubstr(part));
    }
    EXPECT_THAT(r.output, HasSubstr(suite.home().string()));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("\n  0 +der Lauf ist vollständig"));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("\n  3 +der Lauf wurde abgebrochen"));
    // The scheduler names of the registered generators, test generators and program's alike.
    EXPECT_THAT(r.output, ::testing::ContainsRegex("\n  MDEDAUDE +MDE Daude\n"));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("\n  BILDIMPORT +Bildimport\n"));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("\n  MDEKLAUSER +"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Unbekannter Generator")));
  }
  // The help changed nothing: files, store addresses, configurations and every log are as before.
  EXPECT_EQ(Snapshot(suite.home()), before);
  EXPECT_EQ(h.Configs().Addresses("VELA"), addresses);
  EXPECT_EQ(h.Configs().List(daude), Lines{"KASSE1"});
  EXPECT_THAT(ErrorLines(h), IsEmpty());
  EXPECT_THAT(MenuTexts(h), IsEmpty());
  EXPECT_THAT(h.Msgs().Entries(), IsEmpty());
}

TEST_F(DatenexportTest, UnknownGeneratorListsTheValidNamesOfItsMode) {
  struct Case {
    Lines params;
    const char* listed;
    const char* not_listed;
  };
  // In export mode the list shows exporters only. With -IMPORT, even when given after -N, it shows
  // importers only, so MDEKLAUSER is absent.
  const Case cases[] = {
      {{"-N:MDEDAUDX"}, "MDEDAUDE", "BILDIMPORT"},
      {{"-N:mdedaude", "-IMPORT"}, "BILDIMPORT", "MDEKLAUSER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    Result r = Run(c.params);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_THAT(r.output, HasSubstr("Unbekannter Generator: "));
    // Listed names start a line indented by two spaces.
    EXPECT_THAT(r.output, ::testing::ContainsRegex(std::string("\n  ") + c.listed + " +"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr(c.not_listed)));
  }
}

TEST_F(DatenexportTest, MissingConfigurationRunsWithTheDefaultsAndEndsWithStatusOne) {
  h.Configs().Save(daude, "", {"ANZAHL=7"});
  h.Configs().Save(daude, "KASSE1", {"ANZAHL=5"});
  // FEHLT is not stored. That sets the run's error status but does not stop the run.
  Result r = Run({"-N:MDEDAUDE", "-L:fehlt"});
  EXPECT_EQ(r.status, kExitRunErrors) << r.output;
  // The run happened, with the generator's own defaults (not the stored default configuration).
  EXPECT_EQ(Read(data / "testgen.txt"), "Satz 0\nSatz 1\nSatz 2\n");
  // The message lists the stored names, with the empty one shown as (Standard).
  const std::string told =
      "Could not find given configuration! Konfiguration \"FEHLT\" fehlt; vorhanden: "
      "(Standard), KASSE1";
  EXPECT_THAT(r.output, HasSubstr(told));
  EXPECT_THAT(ErrorLines(h), ElementsAre("TVODOveerator.Config_Load: " + told));
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                                        "Ende der Verarbeitung (Batchbetrieb: True)",
                                        IsResultLine("fehlgeschlagen", 0, 3, 0, 1)));
}

TEST_F(DatenexportTest, AHomeWithoutASuiteIsAnErrorAndStaysAsItWas) {
  // Two homes without a suite: an empty folder and one that does not exist. Neither may be created
  // or filled by the program.
  const std::filesystem::path empty = suite.dir() / "leer";
  std::filesystem::create_directory(empty);
  const std::filesystem::path missing = suite.dir() / "gibt-es-nicht";
  for (const std::filesystem::path& home : {empty, missing}) {
    SCOPED_TRACE(home.string());
    ScopedEnv env("VELA_HOME", home.string());
    // A scheduled start and an interactive start both fail with kExitRunErrors and point to
    // vela-suite init.
    for (const Lines& params : {Lines{"-N:MDEDAUDE"}, Lines{}}) {
      Result r = Run(params);
      EXPECT_EQ(r.status, kExitRunErrors);
      EXPECT_THAT(r.output, HasSubstr(home.string()));
      EXPECT_THAT(r.output, HasSubstr("vela-suite init"));
    }
    // The help still answers, and says where the suite is missing.
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_THAT(help.output, HasSubstr("keine Suite"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(empty));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(DatenexportTest, OnATerminalTheRunEndsWithItsSummary) {
  h.Configs().Save(daude, "ZWEI", {"DATEIEN=2", "ANZAHL=4", "WARNUNG=Speicher knapp"});
  // A pseudo-terminal pair: the child writes to the slave side as its stderr, and this test reads
  // the master.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const char* argv[] = {DATENEXPORT_TESTGEN, "-N:MDEDAUDE", "-L:zwei", nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // O_NOCTTY keeps the terminal from becoming the child's controlling terminal. Only stderr is the
  // terminal; stdout goes to /dev/null.
  posix_spawn_file_actions_addopen(&fa, 2, terminal.c_str(), O_WRONLY | O_NOCTTY, 0);
  Child c;
  ASSERT_EQ(posix_spawn(&c.pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  std::string shown;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // Stops after 20 s without output, or when read ends, as it does once the child has closed its
    // side.
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // the child has closed the terminal
    shown.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(Wait(c), kExitOk) << shown;
  ::close(master);
  EXPECT_THAT(shown, HasSubstr("Ergebnis MDE Daude: fertig mit Warnungen, Dauer 0:0"));
  // DATEIEN=2 with ANZAHL=4 gives two files; 28 bytes is four 7-byte lines, "Satz 0\n" to "Satz
  // 3\n".
  EXPECT_THAT(shown, HasSubstr("  Datei " + (data / "testgen-1.txt").string() + " (28 Bytes)"));
  EXPECT_THAT(shown, HasSubstr("  Datei " + (data / "testgen-2.txt").string() + " (28 Bytes)"));
  EXPECT_THAT(shown, HasSubstr("  Warnung: Speicher knapp [TTestGen.Verarbeiten]"));
}

TEST_F(DatenexportTest, ARunKilledOnTheWayIsAFailedRunOfTheHistory) {
  h.Configs().Save(daude, "LANG", {"ANZAHL=1000000", "WARTEN=2"});
  Child c = Start(DATENEXPORT_TESTGEN, {"-N:MDEDAUDE", "-L:lang"}, suite.dir() / "ausgabe.txt");
  ASSERT_GT(c.pid, 0);
  // Polls the run history for up to 30 s until the started run appears while it is still running.
  RunHistoryView view(h);
  std::vector<HistoryRow> rows;
  for (int i = 0; i < 3000 && rows.empty(); ++i) {
    rows = view.Page({}, 0, 10).rows;
    if (rows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(rows.size(), 1u) << Read(c.err);
  EXPECT_EQ(rows[0].status, "läuft");
  // SIGKILL cannot be caught, so the run writes no end entry: the menu log keeps only its start,
  // yet the history then lists it as fehlgeschlagen.
  kill(c.pid, SIGKILL);
  // Wait gives -1 because the child did not exit normally.
  EXPECT_EQ(Wait(c), -1);
  rows = view.Page({}, 0, 10).rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].generator, "MDE Daude");
  EXPECT_EQ(rows[0].configuration, "LANG");
  EXPECT_EQ(rows[0].status, "fehlgeschlagen");
  // Filtering by status finds the same run.
  EXPECT_EQ(view.Page({.kind = std::nullopt, .status = "fehlgeschlagen"}, 0, 10).rows.size(), 1u);
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: True)"));
}

TEST_F(DatenexportTest, ATakenPortIsAnErrorThatNamesIt) {
  // A port that is free now.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 lets the system choose a free port, which is read back and then released for
  // the children to use.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string port = std::to_string(ntohs(a.sin_port));
  ::close(probe);

  ScopedEnv env("VELA_HTTP_PORT", port);
  // The first instance takes the port from VELA_HTTP_PORT and prints its address with the token
  // once it listens.
  Child first = Start(DATENEXPORT_TESTGEN, {}, suite.dir() / "erster.txt");
  ASSERT_GT(first.pid, 0);
  for (int i = 0; i < 1000 && Read(first.err).find("token=") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_THAT(Read(first.err), HasSubstr(":" + port + "/?token="));
  // The second start finds the port taken: kExitRunErrors, a message naming the port, and no
  // address printed.
  Result second = Run({});
  EXPECT_EQ(second.status, kExitRunErrors);
  EXPECT_THAT(second.output, HasSubstr("der Port " + port + " ist belegt"));
  EXPECT_THAT(second.output, ::testing::Not(HasSubstr("token=")));
  kill(first.pid, SIGTERM);
  EXPECT_EQ(Wait(first), kExitOk);
}

// A stop signal in the first moments of a run, before or while the program opens the suite and
// starts the generator, cancels the run like a later one: status 3, no output left.
TEST_F(DatenexportTest, AnEarlyStopSignalIsACancel) {
  h.Configs().Save(daude, "LANG", {"ANZAHL=1000000", "WARTEN=2"});
  // Each signal is sent at several delays after the start, from at once to 25 ms, to hit different
  // moments of startup.
  for (int signal : {SIGTERM, SIGINT}) {
    for (int after_ms : {0, 1, 5, 10, 15, 25}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(after_ms) + " ms");
      // The last argument starts the child with the stop signals blocked.
      Child c =
          Start(DATENEXPORT_TESTGEN, {"-N:MDEDAUDE", "-L:lang"}, suite.dir() / "ausgabe.txt", true);
      ASSERT_GT(c.pid, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
      kill(c.pid, signal);
      EXPECT_EQ(Wait(c), kExitCancelled) << Read(c.err);
      EXPECT_FALSE(std::filesystem::exists(data / "testgen.txt"));
      // A run that had begun ends as cancelled in the menu log, with its result.
      const Lines menu = MenuTexts(h);
      // A signal that comes early enough leaves no menu entries at all; otherwise the run must end
      // with its cancel and result lines.
      if (!menu.empty()) {
        ASSERT_GE(menu.size(), 3u);
        EXPECT_EQ(menu[menu.size() - 2], "Abbruch der Verarbeitung (Batchbetrieb: True)");
        EXPECT_THAT(menu.back(), ::testing::StartsWith("Ergebnis: abgebrochen ("));
      }
    }
  }
}

}  // namespace
}  // namespace vela::shell
