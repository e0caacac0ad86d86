// The import program before the export: webimp itself, and the run that starts it (no shell, one
// argument, failures logged, a hanging program ended when the run is cancelled).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "generators/webshop/WebShop.h"
#include "host/SafeFile.h"
#include "shell/testing/GeneratorFixture.h"

// Tests the step that runs an external import program before the web-shop export. The fixture
// imports a suite and registers a program folder, then either copies the real webimp binary or
// writes a shell script under that name. It configures the SHOP export to start that program with
// a profile. Most tests run a batch and check its exit code, the product numbers in the written
// XML, the files the import moved and the error log since a mark. Two tests spawn processes
// themselves with posix_spawn: one feeds webimp bad profile arguments, the other sends SIGTERM to
// a datenexport run while its import script sleeps.
extern char** environ;

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::FileNames;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;

class WebShopImportTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    fs::create_directories(programs);
    // The PROGRAM folder must point at the directory created just above, because InstallWebimp and
    // InstallScript place the program there.
    Import(R"({"folders": [{"name": "PROGRAM", "path": ")" + programs.string() + R"("}]})");
    fs::create_directories(Target().parent_path());
  }
  fs::path Target() { return suite.home() / "out" / "webexport.xml"; }
  // The configuration SHOP: articles with at least one piece in store 1, the import first.
  void Configure(const std::string& profile) {
    // IMPVOREXPPROFIL carries the profile verbatim; the argument test shows it reaching the
    // program as its single argument, prefixed with "-L:".
    SetConfig(TWebShop::Class(), "SHOP",
              {"EXPFILENAME=" + Target().string(), "EXPORTUMFANG=A", "EXPORTART=V", "EXPORTBEST=J",
               "BESTFILS0=1", "MINBEST=1", "CODIERUNG=UTF-8", "IMPORTVOREXPORT=J",
               "IMPVOREXPPROFIL=" + profile});
  }
  void InstallWebimp() { fs::copy_file(WEBIMP, programs / "webimp"); }
  void InstallScript(const std::string& body) {
    WriteFile(programs / "webimp", "#!/bin/sh\n" + body);
    // owner_all sets read, write and execute for the owner, so the script can be started through
    // its shebang line.
    fs::permissions(programs / "webimp", fs::perms::owner_all);
  }
  // Collects the text of every number element after the first "<products" tag. If that tag is
  // missing, substr receives npos and throws std::out_of_range.
  Lines Numbers() {
    Lines out;
    std::string doc = ReadFile(Target());
    doc = doc.substr(doc.find("<products"));
    for (size_t at = doc.find("<number>"); at != std::string::npos;
         at = doc.find("<number>", at + 1)) {
      // 8 is the length of "<number>". For "<number>1001</number>" found at position at, this
      // takes the text from at+8 up to the next '<', which gives "1001".
      out.push_back(doc.substr(at + 8, doc.find('<', at + 8) - at - 8));
    }
    return out;
  }
  fs::path programs = suite.dir() / "programme";
};

TEST_F(WebShopImportTest, AnImportedFileCountsInTheSameRunAndARefusedOneLandsInFehler) {
  InstallWebimp();
  const fs::path base = suite.home() / "webimp" / "SHOP1";
  fs::create_directories(base / "eingang");
  // Three pieces of article 1002 in store 1 lift it over MINBEST=1, so it appears in the same run
  // between 1001 and 1005.
  WriteFile(
      base / "eingang" / "1-bestand.json",
      R"({"stock": [{"article_id": 1002, "branch_no": 1, "size_position": 2, "stock_kind": 1, "quantity": 3}]})");
  WriteFile(base / "eingang" / "2-kaputt.json", R"({"stock": [{"article_id": "x"}]})");
  // A file that is not JSON is left alone, neither imported nor moved.
  WriteFile(base / "eingang" / "notiz.txt", "bleibt");
  Configure("shop1");
  const vela::testing::LogMark mark = Mark();
  // The refused file makes webimp end with status 1, which the run logs; the document is still
  // written.
  EXPECT_EQ(RunBatch(TWebShop::Class(), "shop"), 1);
  EXPECT_THAT(Numbers(), ElementsAre("1001", "1002", "1005"));
  EXPECT_THAT(FileNames(base / "eingang"), ElementsAre("notiz.txt"));
  EXPECT_THAT(FileNames(base / "erledigt"), ElementsAre("1-bestand.json"));
  EXPECT_THAT(FileNames(base / "fehler"), ElementsAre("2-kaputt.json"));
  const Lines errors = ErrorLines(host::LogLevel::Error, mark);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], LoggedUnder("webimp"));
  EXPECT_THAT(errors[0], HasSubstr("2-kaputt.json nicht importiert"));
  EXPECT_THAT(errors[1], LoggedUnder("TWebShop.Import_Wenn_Gewuenscht"));
  EXPECT_THAT(errors[1], HasSubstr("endete mit dem Status 1"));
}

TEST_F(WebShopImportTest, FailuresOfTheProgramAreLoggedAndTheExportGoesOn) {
  struct Case {
    const char* name;
    bool install;
    std::string profile;
    const char* logged;
  };
  // A profile with a path part is refused by webimp itself with status 2; an absent program cannot
  // be started at all. In both cases no stock is imported, so only 1001 and 1005 remain.
  for (const Case& c :
       {Case{"a profile that is no plain name", true, "../x", "Status 2"},
        Case{"a missing program", false, "SHOP1", "konnte nicht gestartet werden"}}) {
    SCOPED_TRACE(c.name);
    // Removes the program left from the previous case, so the missing-program case really has
    // none.
    fs::remove(programs / "webimp");
    if (c.install) InstallWebimp();
    Configure(c.profile);
    const vela::testing::LogMark mark = Mark();
    EXPECT_EQ(RunBatch(TWebShop::Class(), "shop"), 1);
    EXPECT_THAT(Numbers(), ElementsAre("1001", "1005"));
    const Lines errors = ErrorLines(host::LogLevel::Error, mark);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], LoggedUnder("TWebShop.Import_Wenn_Gewuenscht"));
    EXPECT_THAT(errors[0], HasSubstr(c.logged));
  }
  // Neither case created webimp's working directory, and "../x" created nothing outside the suite.
  EXPECT_FALSE(fs::exists(suite.home() / "webimp"));
  EXPECT_FALSE(fs::exists(suite.dir() / "x"));
}

TEST_F(WebShopImportTest, TheProfileReachesTheProgramUnchangedAsItsOneArgument) {
  const fs::path args = suite.dir() / "args";
  // The script writes each argument it receives in brackets, one per line. A single line proves
  // that the profile was not split, quoted or expanded by a shell.
  InstallScript("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + args.string() + "'\n");
  Configure("Mein \"Profil\" 'x'; $(id) *");
  EXPECT_EQ(RunBatch(TWebShop::Class(), "shop"), 0);
  EXPECT_EQ(ReadFile(args), "[-L:Mein \"Profil\" 'x'; $(id) *]\n");
}

TEST_F(WebShopImportTest, WebimpRefusesProfilesThatAreNoPlainName) {
  // Each entry must be refused with status 2: a parent path, an empty name, a leading dot, a
  // slash, a space, a name of 65 characters, and an argument without the "-L:" prefix.
  for (const std::string& arg : Lines{"-L:../x", "-L:", "-L:.versteckt", "-L:a/b", "-L:a b",
                                      "-L:" + std::string(65, 'a'), "SHOP1"}) {
    pid_t pid = -1;
    std::string program = WEBIMP;
    std::string a = arg;
    // posix_spawn needs mutable char pointers, hence the local copies.
    char* argv[] = {program.data(), a.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, WEBIMP, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arg;
  }
  EXPECT_FALSE(fs::exists(suite.home() / "webimp"));
}

// The datenexport process, started without waiting.
pid_t StartDatenexport(const Lines& params) {
  std::vector<std::string> args{DATENEXPORT};
  args.insert(args.end(), params.begin(), params.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard input of the child is opened on /dev/null, so it never reads from the test runner's
  // input.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that yields
  // a value.
  EXPECT_EQ(posix_spawn(&pid, DATENEXPORT, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

TEST_F(WebShopImportTest, SIGTERMEndsAHangingProgramAndCancelsTheRun) {
  const fs::path pidfile = suite.dir() / "webimp.pid";
  // exec replaces the shell with sleep, so the pid written to the file is the pid of the hanging
  // process.
  InstallScript("echo $$ > '" + pidfile.string() + "'\nexec sleep 60\n");
  Configure("SHOP1");
  // An old document that the cancelled run's clean-up must remove.
  WriteFile(Target(), "alt");
  const pid_t run = StartDatenexport({"-N:WEBSHOP", "-L:shop"});
  // Waits at most 200 × 50 ms = 10 s for the script to write its pid.
  for (int i = 0; i < 200 && !fs::exists(pidfile); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The redirection creates the file before echo writes to it, so the test waits a moment before
  // reading the number.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const pid_t program = static_cast<pid_t>(std::stol(ReadFile(pidfile)));
  const auto start = std::chrono::steady_clock::now();
  ::kill(run, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  // Well under the script's 60-second sleep, so the run ended the program instead of waiting for
  // it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // kill with signal 0 only checks whether the pid still exists; a non-zero result means the
  // import program is gone.
  EXPECT_NE(::kill(program, 0), 0) << "the import program still runs";
  // The run's clean-up removed the old document and wrote no new one.
  EXPECT_THAT(FileNames(Target().parent_path()), IsEmpty());
}

}  // namespace
}  // namespace vela::generators
