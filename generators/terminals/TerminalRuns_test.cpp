// The terminal exports as a scheduler runs them when things go wrong around them: a full disk
// under the output or the suite's folder, a suite that another process keeps locked, two runs on
// one suite at once, and runs killed at any moment. A run that fails says so (exit status 1,
// one error entry per file it could not write), no log entry is lost, no run deletes another's
// work, and no target is ever left half written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/MotoVariants.h"
#include "host/SafeFile.h"
#include "host/testing/SmallFileSystem.h"
#include "host/testing/SuiteLock.h"
#include "shell/Program.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoSuite.h"
#include "tools/SuiteImport.h"

extern char** environ;

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using vela::testing::FileNames;
using vela::testing::Lines;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using vela::testing::SmallFileSystem;
using vela::testing::SuiteLock;
using Clock = std::chrono::steady_clock;

const fs::path kMoto = MOTO_TESTDATA;

// A datenexport process started and not yet waited for; its standard error goes to err.
class Lauf {
 public:
  Lauf(const Lines& params, const fs::path& err) : err_(err) {
    std::vector<std::string> args{DATENEXPORT};
    args.insert(args.end(), params.begin(), params.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, DATENEXPORT, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Lauf() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The exit status; -1 when the process did not exit normally.
  int Wait() {
    int status = 0;
    const bool done = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // What it wrote on standard error.
  std::string Err() const { return ReadFile(err_); }

 private:
  pid_t pid_ = -1;
  fs::path err_;
};

// The temporary files of this program in a folder.
Lines Temporaries(const fs::path& dir) {
  Lines out;
  for (const std::string& n : FileNames(dir)) {
    if (host::SafeFile::IsTemporaryName(n)) out.push_back(n);
  }
  return out;
}

class TerminalRunsTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    // Enough articles that the article file spans many write blocks.
    tools::DemoOptions demo;
    demo.articles = 600;
    vela::testing::BuildDemoData(suite, demo);
    fs::create_directories(abholung);
    SetConfig(TDaudeMDE::Class(), "LAUF", {"EANEXPORT=1", "NULLBESTAND=0", "MEMINFO=0"});
    SetConfig(TMotoMDE::Class(), "LAUF", {"NULLBESTAND=0"});
    SetConfig(TKlauserMDE::Class(), "LAUF", {"NULLBESTAND=0", "Fil0=1"});
    SetConfig(TNBInvAuf::Class(), "LAUF", {"EXPORTVERZEICHNIS=" + abholung.string()});
  }

  Lines Params(const framework::TVODOveeratorClass& cls) {
    return {"-N:" + cls.KindInfo().scheduler_name, "-L:lauf"};
  }
  // The in-process unattended run with a chosen wait for the logs at its end.
  int RunBatchWaiting(const framework::TVODOveeratorClass& cls, std::chrono::milliseconds wait) {
    host::ProgramContext& context = H().Context();
    const int status = shell::RunBatch(Params(cls), {}, wait);
    context.SetBatchMode(false);
    return status;
  }
  // What a folder holds, by name.
  std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& n : FileNames(dir)) out[n] = ReadFile(dir / n);
    return out;
  }
  // The error-log entries since the mark at every level, as "operation: message".
  Lines AllEntries(const vela::testing::LogMark& since) {
    return ErrorLines(host::LogLevel::Trace, since);
  }

  fs::path data = Folder("MDEData");
  fs::path abholung = suite.dir() / "abholung";
};

// ---- runs that fail must say so ----

TEST_F(TerminalRunsTest, AFullDiskCostsOneEntryPerFileAndFailsTheRun) {
  struct Case {
    const char* what;
    const framework::TVODOveeratorClass& (*cls)();
    const char* full;  // "MDEData", or the delivery's folder
    Lines errors;      // the run's error entries, by operation
    std::vector<int> messages;
  };
  const Case cases[] = {
      {"Daude files",
       TDaudeMDE::Class,
       "MDEData",
       {"TDaudeMDE.ErzeugeFil", "TDaudeMDE.ErzeugeMit", "TDaudeMDE.ErzeugeArt",
        "TDaudeMDE.ErzeugeEAN", "TDaudeMDE.ErzeugeWGN"},
       {1001, 1001, 1002, 1003, 1005}},
      {"tagged file", TMotoMDE::Class, "MDEData", {"TMotoMDE.ErzeugeVersion"}, {}},
      {"Klauser copy", TKlauserMDE::Class, "lokal", {"TKlauserMDE.Verarbeiten"}, {}},
      {"notebook delivery", TNBInvAuf::Class, "abholung", {"TNBInvAuf.Verarbeiten"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = suite.dir() / ("voll-" + std::string(c.full));
    SmallFileSystem small(dir, "64k");
    if (!small.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    small.Fill();
    if (std::string(c.full) == "MDEData") {
      Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() +
             R"("}]})");
      suite.Reopen();
    } else if (std::string(c.full) == "lokal") {
      H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", dir.string());
    } else {
      SetConfig(TNBInvAuf::Class(), "LAUF", {"EXPORTVERZEICHNIS=" + dir.string()});
    }
    const vela::testing::LogMark before = Mark();
    EXPECT_EQ(RunBatchWaiting(c.cls(), shell::kLogWait), 1);
    Lines operations;
    for (const std::string& line : ErrorLines(host::LogLevel::Error, before))
      operations.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(operations, c.errors)
        << ::testing::PrintToString(ErrorLines(host::LogLevel::Error, before));
    EXPECT_EQ(MessageNumbers(before), c.messages);
    // The full folder holds nothing of the run, not even a temporary file.
    EXPECT_THAT(FileNames(dir), ElementsAre("voll"));
    // Back to the suite's own folders for the next case.
    Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" +
           (suite.home() / "MDEData").string() + R"("}]})");
    suite.Reopen();
    H().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", "");
    SetConfig(TNBInvAuf::Class(), "LAUF", {"EXPORTVERZEICHNIS=" + abholung.string()});
  }
}

// The suite's own folder full: the error entries of the run cannot be written, and the run still
// ends with status 1.
TEST_F(TerminalRunsTest, AFullSuiteFolderStillFailsTheRun) {
  const fs::path home = suite.dir() / "vollhome";
  SmallFileSystem small(home, "4m");
  if (!small.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  ::setenv("VELA_HOME", home.c_str(), 1);
  {
    std::unique_ptr<host::Host> voll = host::OpenDefaultSuite(home);
    host::HostScope scope(*voll);
    tools::ImportSuiteFile(*voll, kMoto / "suite.json");
    voll->FileSys().Folder("MDEData");
    voll->FileSys().Folder("LOG");
    for (const framework::TVODOveeratorClass* cls : {&TDaudeMDE::Class(), &TMotoMDE::Class()}) {
      const host::KindInfo info = cls->KindInfo();
      voll->Configs().Save({voll->Context().ContextText(), info.key_text, info.store_entry}, "LAUF",
                           {"NULLBESTAND=0"});
    }
  }
  {
    // Open as a program would that keeps running beside the runs; then nothing more fits.
    std::unique_ptr<host::Host> daneben = host::OpenDefaultSuite(home);
    small.Fill();
    for (const framework::TVODOveeratorClass* cls : {&TDaudeMDE::Class(), &TMotoMDE::Class()}) {
      SCOPED_TRACE(cls->name);
      const vela::testing::ProcessResult run = RunProcess(Params(*cls));
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_THAT(run.err, HasSubstr("[log unavailable"));
      EXPECT_THAT(Temporaries(home / "MDEData"), IsEmpty());
    }
  }
  ::setenv("VELA_HOME", suite.home().c_str(), 1);
}

// ---- a suite locked by another process ----

// The menu lines of runs since mark, with the durations of their result lines left out (a run
// that waited for a lock takes longer).
Lines MenuWithoutDurations(Lines lines) {
  static const std::regex duration("\\(Dauer [0-9:]+, ");
  for (std::string& line : lines) line = std::regex_replace(line, duration, "(Dauer …, ");
  return lines;
}

TEST_F(TerminalRunsTest, ALockedSuiteDelaysTheLogsButLosesNoEntry) {
  // What a run writes into the logs when nothing is in its way.
  vela::testing::LogMark mark = Mark();
  ASSERT_EQ(RunProcess(Params(TDaudeMDE::Class())).status, 0);
  const Lines entries = AllEntries(mark);
  const Lines menu = MenuWithoutDurations(MenuTexts(mark));
  ASSERT_THAT(menu, SizeIs(3));  // start, end, result
  ASSERT_THAT(entries, Contains(LoggedUnder("TDaudeMDE.Resources_DoneF")));
  const std::map<std::string, std::string> files = Contents(data);

  // Locked for longer than the run takes: the run waits at its end until the lock goes.
  mark = Mark();
  {
    SuiteLock lock(suite.home() / "suite.db");
    Lauf lauf(Params(TDaudeMDE::Class()), suite.dir() / "lauf.err");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    lock.Release();
    EXPECT_EQ(lauf.Wait(), 0) << lauf.Err();
  }
  EXPECT_EQ(AllEntries(mark), entries);
  EXPECT_EQ(MenuWithoutDurations(MenuTexts(mark)), menu);
  EXPECT_EQ(Contents(data), files);

  // Locked beyond the run's end: the entries wait in the spool, the run says so, and the next
  // program that opens the suite writes them.
  mark = Mark();
  {
    SuiteLock lock(suite.home() / "suite.db");
    EXPECT_EQ(RunBatchWaiting(TDaudeMDE::Class(), std::chrono::milliseconds(200)), 1);
    // This program ends, and the next starts, while the lock still holds.
    suite.Reopen();
    const Lines spooled = FileNames(suite.home() / "spool");
    ASSERT_THAT(spooled, SizeIs(1));
    EXPECT_NE(ReadFile(suite.home() / "spool" / spooled[0]).find("Start der Verarbeitung"),
              std::string::npos);
  }
  suite.Reopen();
  EXPECT_EQ(AllEntries(mark), entries);
  EXPECT_EQ(MenuWithoutDurations(MenuTexts(mark)), menu);
  EXPECT_THAT(FileNames(suite.home() / "spool"), IsEmpty());
}

// ---- two runs on one suite ----

TEST_F(TerminalRunsTest, TwoVariantsAtOnceBothCompleteAndKeepEveryEntry) {
  // A name the terminals' code page cannot hold: each run logs it while it reads the suite.
  Import(R"({"staff": [{"partner_no": 990001, "client_no": 1, "staff_no": 9901,
    "surname": "Łukasiewicz", "first_name": "Jan"}]})");
  // Each alone first: what it delivers and logs.
  vela::testing::LogMark mark = Mark();
  ASSERT_EQ(RunProcess(Params(TKlauserMDE::Class())).status, 0);
  const size_t klauser_entries = AllEntries(mark).size();
  ASSERT_GT(klauser_entries, 0u);
  const std::string klausmde = ReadFile(data / "klausmde.mde");
  mark = Mark();
  ASSERT_EQ(RunProcess(Params(TNBInvAuf::Class())).status, 0);
  const size_t nbinv_entries = AllEntries(mark).size();
  ASSERT_THAT(FileNames(abholung), ElementsAre("nbinvsta.zip"));

  constexpr int kTries = 5;
  for (int i = 0; i < kTries; ++i) {
    SCOPED_TRACE("try " + std::to_string(i + 1));
    fs::remove(data / "klausmde.mde");
    fs::remove(abholung / "nbinvsta.zip");
    mark = Mark();
    Lauf klauser(Params(TKlauserMDE::Class()), suite.dir() / "klauser.err");
    Lauf nbinv(Params(TNBInvAuf::Class()), suite.dir() / "nbinv.err");
    EXPECT_EQ(klauser.Wait(), 0) << klauser.Err();
    EXPECT_EQ(nbinv.Wait(), 0) << nbinv.Err();
    EXPECT_EQ(ReadFile(data / "klausmde.mde"), klausmde);
    EXPECT_THAT(FileNames(abholung), ElementsAre("nbinvsta.zip"));
    EXPECT_THAT(Temporaries(data), IsEmpty());
    EXPECT_EQ(AllEntries(mark).size(), klauser_entries + nbinv_entries)
        << ::testing::PrintToString(AllEntries(mark));
    EXPECT_THAT(MenuTexts(mark), SizeIs(6));  // start, end and result of each
  }
  std::printf(
      "[  figures ] %d tries of two runs at once: %zu error-log and %d menu-log entries "
      "expected\n",
      kTries, kTries * (klauser_entries + nbinv_entries), kTries * 6);
}

// ---- killed runs ----

TEST_F(TerminalRunsTest, AKilledRunNeverTruncatesATargetAndTheNextRunLeavesNoTemporaryFile) {
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(RunProcess(Params(TDaudeMDE::Class())).status, 0);
  const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const std::map<std::string, std::string> complete = Contents(data);
  ASSERT_THAT(complete, SizeIs(5));

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> moment(0, static_cast<int>(duration.count()));
  constexpr int kKills = 20;
  int left_behind = 0;  // kills after which a temporary file was in the folder
  for (int i = 0; i < kKills; ++i) {
    const int after = moment(random);
    SCOPED_TRACE("killed after " + std::to_string(after) + " ms");
    {
      Lauf lauf(Params(TDaudeMDE::Class()), suite.dir() / "lauf.err");
      std::this_thread::sleep_for(std::chrono::milliseconds(after));
      lauf.Kill();
      lauf.Wait();
    }
    if (!Temporaries(data).empty()) ++left_behind;
    for (const auto& [name, bytes] : Contents(data)) {
      if (host::SafeFile::IsTemporaryName(name)) continue;
      EXPECT_EQ(bytes, complete.at(name)) << name << " is not whole";
    }
    EXPECT_EQ(RunProcess(Params(TDaudeMDE::Class())).status, 0);
    EXPECT_EQ(Contents(data), complete);
  }
  std::printf("[  figures ] %d kills, %d left temporary files, all removed by the next run\n",
              kKills, left_behind);
}

}  // namespace
}  // namespace vela::generators
