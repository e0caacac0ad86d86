// Test support for the tests of every generator family: a temporary suite filled from the
// interchange format, named configurations, runs, and what a run leaves behind (error, message and
// menu log entries, run-log files, output folders) compared with expected files.
//
// A run is one of three: a generator object driven through its protocol as the main window
// drives it (RunGenerator: the test can hook progress and inspect the object), the unattended run
// in this process through the program's own routine on whatever host the test installed
// (RunBatch: a failure-injecting host reaches it), or the datenexport process as a scheduler
// starts it (RunProcess: exit status, standard output and error).
//
//   class TDaudeMDETest : public vela::testing::GeneratorFixture {
//    protected:
//     void SetUp() override { ImportFile(kTestData / "suite.json"); }
//   };
//   TEST_F(TDaudeMDETest, RunsUnattended) {
//     SetConfig(TDaudeMDE::Class(), "DEMO", {"EANEXPORT=1"});
//     EXPECT_EQ(RunBatch(TDaudeMDE::Class(), "demo"), 0);
//     ExpectSameFolder(Folder("MDEData"), kTestData / "standard");
//     EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());
//   }
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/VODOveerator.h"
#include "host/Host.h"
#include "host/Logs.h"
#include "host/testing/TempSuite.h"

namespace vela::tools {
struct DemoOptions;
}

namespace vela::testing {

using Lines = std::vector<std::string>;

// ---- suite data: the only place the tests reach the importer ----

// Loads interchange data (docs/suite-data.md) into the suite; relative folder paths resolve
// against suite.dir(). A bad record fails the test's step with the importer's error.
void ImportSuiteData(TempSuite& suite, const std::string& json);
// The same from a file; relative folder paths resolve against the file's folder.
void ImportSuiteFile(TempSuite& suite, const std::filesystem::path& file);
// Fills the suite with the deterministic demo data of vela-suite's demo command.
void BuildDemoData(TempSuite& suite, const tools::DemoOptions& options);

// ---- files ----

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The names of the entries of a folder, sorted; none when the folder is missing.
Lines FileNames(const std::filesystem::path& dir);
// The lines of a text whose lines end in CR LF (a last line without the end is left out).
Lines CrLfLines(std::string_view text);
// The local date offset by some days, formatted with strftime (LocalDate(0, "%Y%m%d")).
std::string LocalDate(int offset_days, const char* format);

// The file holds exactly the expected bytes; the failure names the first differing line.
::testing::AssertionResult FileHolds(const std::filesystem::path& actual,
                                     std::string_view expected);
// The file equals the expected file, or both are missing.
::testing::AssertionResult SameFile(const std::filesystem::path& actual,
                                    const std::filesystem::path& expected);
// Each named file of actual_dir equals the one of expected_dir, or is missing like it.
void ExpectSameFiles(const std::filesystem::path& actual_dir,
                     const std::filesystem::path& expected_dir, const Lines& names);
// actual_dir holds exactly the files of expected_dir (no more, no fewer), each equal.
void ExpectSameFolder(const std::filesystem::path& actual_dir,
                      const std::filesystem::path& expected_dir);

// ---- logs ----

// Matches an ErrorLines() line logged under the qualified operation name.
inline auto LoggedUnder(const std::string& operation) {
  return ::testing::StartsWith(operation + ": ");
}

// A point in the suite's logs: what came later is what a step added.
struct LogMark {
  int64_t errors = 0, messages = 0, menu = 0;
};

// What the datenexport process gave.
struct ProcessResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
};

class GeneratorFixture : public ::testing::Test {
 protected:
  // Registers the program's generators (once per process), as the program entry does.
  GeneratorFixture();

  // The suite's services; a new object after suite.Reopen().
  host::Host& H() { return suite.host(); }
  // A folder of the suite ("MDEData", "LOG", ...).
  std::filesystem::path Folder(const std::string& name) { return H().FileSys().Folder(name); }

  void Import(const std::string& json) { ImportSuiteData(suite, json); }
  void ImportFile(const std::filesystem::path& file) { ImportSuiteFile(suite, file); }

  // Named configurations of a generator class ("" is the default configuration), at the store
  // address of its kind.
  host::StoreAddress ConfigAddress(const framework::TVODOveeratorClass& cls);
  void SetConfig(const framework::TVODOveeratorClass& cls, std::string_view name,
                 const Lines& lines);
  std::optional<Lines> StoredConfig(const framework::TVODOveeratorClass& cls,
                                    std::string_view name);

  // One run of the object as the main window drives it: Init(user), batch flag,
  // Verarbeiten_Start, Verarbeiten, Verarbeiten_Ende, Done(user).
  void RunGenerator(framework::TVODOveerator& generator, std::string_view user = "",
                    bool batch = false);
  // The unattended run in this process with the program's switches, on the installed host;
  // returns the exit status. The suite's context is as before afterwards.
  int RunBatch(const std::vector<std::string>& params);
  // The same for "-N:<scheduler name of the class>" and "-L:<user>".
  int RunBatch(const framework::TVODOveeratorClass& cls, const std::string& user);
  // The datenexport process on this suite (VELA_HOME), standard input from /dev/null.
  ProcessResult RunProcess(const std::vector<std::string>& params);
  ProcessResult RunProcess(const framework::TVODOveeratorClass& cls, const std::string& user);

  LogMark Mark();
  // "operation: message" of the error-log entries of at least the level, oldest first.
  Lines ErrorLines(host::LogLevel at_least = host::LogLevel::Info, const LogMark& since = {});
  std::vector<host::MessageLogEntry> Messages(const LogMark& since = {});
  std::vector<int> MessageNumbers(const LogMark& since = {});
  Lines MenuTexts(const LogMark& since = {});
  // The run-log file of this month under the prefix: LOG/<prefix>-<YYYYMM>.log.
  std::filesystem::path RunLogPath(const std::string& prefix);
  std::string RunLog(const std::string& prefix) { return ReadFile(RunLogPath(prefix)); }

  TempSuite suite;
};

}  // namespace vela::testing
