/*
 * Supplies the helpers that the generator tests share. They import suite data from files, read and
 * write files byte for byte, and compare files and folders with a report of the first differing
 * line. They run a generator in-process, through the shell's batch entry, or as a separate
 * datenexport process with its output captured. Log marks taken before an action let a test read
 * back only the error, message and menu entries written after it.
 */
#include "shell/testing/GeneratorFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "generators/RegisterAll.h"
#include "shell/Program.h"
#include "tools/DemoSuite.h"
#include "tools/SuiteImport.h"

// The spawned process gets this process's environment.
extern char** environ;

namespace vela::testing {

namespace fs = std::filesystem;

// ---- suite data ----

void ImportSuiteFile(TempSuite& suite, const fs::path& file) {
  tools::ImportSuiteFile(suite.host(), file);
}

void ImportSuiteData(TempSuite& suite, const std::string& json) {
  // Through a file beside the suite, so that every import of the tests takes one road.
  static int counter = 0;
  const fs::path file = suite.dir() / ("import-" + std::to_string(++counter) + ".json");
  WriteFile(file, json);
  ImportSuiteFile(suite, file);
  fs::remove(file);
}

void BuildDemoData(TempSuite& suite, const tools::DemoOptions& options) {
  tools::BuildDemoSuite(suite.host().Admin(), options);
}

// ---- files ----

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string; FileHolds checks existence first to tell
  // the two apart.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the check makes a failed write throw here and not go unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

Lines FileNames(const fs::path& dir) {
  Lines names;
  std::error_code ec;
  // Any error ends the listing, so a missing folder yields an empty list instead of throwing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Sorting makes listings comparable whatever order the directory returns.
  std::sort(names.begin(), names.end());
  return names;
}

Lines CrLfLines(std::string_view text) {
  Lines out;
  size_t start = 0;
  // Only text ended by CRLF counts: "a\r\nb" gives {"a"}, and a bare LF stays inside a line.
  for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
    out.emplace_back(text.substr(start, end - start));
  }
  return out;
}

std::string LocalDate(int offset_days, const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // mktime normalises a day past the month's end: the 31st plus one day becomes the 1st of the
  // next month.
  t.tm_mday += offset_days;
  t.tm_hour = 12;  // away from the hour a change of summer time moves
  // -1 lets mktime work out whether summer time applies on the target day.
  t.tm_isdst = -1;
  std::mktime(&t);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &t);
  return buf;
}

namespace {

// Where two texts part: the first differing line (lines end in LF), both sides shown.
std::string Difference(std::string_view actual, std::string_view expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const size_t newline = at == 0 ? std::string_view::npos : actual.rfind('\n', at - 1);
  const size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const size_t line_no = static_cast<size_t>(std::count(actual.begin(), actual.begin() + at, '\n'));
  // Both texts agree up to at, so the same line start applies to each. A text that ends there
  // prints "<end of file>": for "ab\n" against "ab\ncd", actual shows "<end of file>" and expected
  // shows "cd".
  auto line_of = [line_start](std::string_view s) {
    if (line_start >= s.size()) return std::string("<end of file>");
    std::string_view line = s.substr(line_start, s.find('\n', line_start) - line_start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return "\"" + std::string(line) + "\"";
  };
  std::ostringstream out;
  out << actual.size() << " bytes, expected " << expected.size() << "; first difference at byte "
      << at << ", line " << line_no + 1 << ":\n  actual:   " << line_of(actual)
      << "\n  expected: " << line_of(expected);
  return out.str();
}

}  // namespace

::testing::AssertionResult FileHolds(const fs::path& actual, std::string_view expected) {
  if (!fs::exists(actual)) return ::testing::AssertionFailure() << actual << " is missing";
  const std::string bytes = ReadFile(actual);
  if (bytes == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << ": " << Difference(bytes, expected);
}

::testing::AssertionResult SameFile(const fs::path& actual, const fs::path& expected) {
  // Both files missing counts as equal; only one missing is reported with the side that lacks it.
  const bool want = fs::exists(expected);
  if (fs::exists(actual) != want) {
    return ::testing::AssertionFailure()
           << actual << (want ? " is missing" : " exists, but " + expected.string() + " does not");
  }
  if (!want) return ::testing::AssertionSuccess();
  return FileHolds(actual, ReadFile(expected));
}

void ExpectSameFiles(const fs::path& actual_dir, const fs::path& expected_dir, const Lines& names) {
  for (const std::string& name : names) {
    EXPECT_TRUE(SameFile(actual_dir / name, expected_dir / name));
  }
}

void ExpectSameFolder(const fs::path& actual_dir, const fs::path& expected_dir) {
  // The names come from the expected folder, so the listing check catches extra or missing files
  // and the content check covers every expected file.
  const Lines names = FileNames(expected_dir);
  EXPECT_EQ(FileNames(actual_dir), names) << actual_dir << " against " << expected_dir;
  ExpectSameFiles(actual_dir, expected_dir, names);
}

// ---- the fixture ----

GeneratorFixture::GeneratorFixture() {
  // call_once registers the program's generators once per process, however many fixtures are
  // built.
  static std::once_flag registered;
  std::call_once(registered, generators::RegisterAllGenerators);
}

host::StoreAddress GeneratorFixture::ConfigAddress(const framework::TVODOveeratorClass& cls) {
  const host::KindInfo info = cls.KindInfo();
  // A configuration's address is built from the current context text and the class's key text and
  // store entry.
  return {H().Context().ContextText(), info.key_text, info.store_entry};
}

void GeneratorFixture::SetConfig(const framework::TVODOveeratorClass& cls, std::string_view name,
                                 const Lines& lines) {
  H().Configs().Save(ConfigAddress(cls), name, lines);
}

std::optional<Lines> GeneratorFixture::StoredConfig(const framework::TVODOveeratorClass& cls,
                                                    std::string_view name) {
  return H().Configs().Load(ConfigAddress(cls), name);
}

// The generator is driven through Init, batch mode, the three Verarbeiten steps and Done in that
// order.
void GeneratorFixture::RunGenerator(framework::TVODOveerator& generator, std::string_view user,
                                    bool batch) {
  generator.Init(user);
  generator.SetBatchMode(batch);
  generator.Verarbeiten_Start();
  generator.Verarbeiten();
  generator.Verarbeiten_Ende();
  generator.Done(user);
}

int GeneratorFixture::RunBatch(const std::vector<std::string>& params) {
  host::ProgramContext& context = host::Current().Context();
  const std::string name = context.ProgramName();
  const bool batch = context.BatchMode();
  // Program name and batch mode are read before the batch run and restored after it, whatever the
  // run set.
  const int status = shell::RunBatch(params);
  context.SetProgramName(name);
  context.SetBatchMode(batch);
  return status;
}

int GeneratorFixture::RunBatch(const framework::TVODOveeratorClass& cls, const std::string& user) {
  return RunBatch({"-N:" + cls.KindInfo().scheduler_name, "-L:" + user});
}

ProcessResult GeneratorFixture::RunProcess(const std::vector<std::string>& params) {
  // argv[0] is the executable path; args stays alive until the spawn has copied the vector.
  std::vector<std::string> args{DATENEXPORT};
  args.insert(args.end(), params.begin(), params.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path out = suite.dir() / "datenexport.out";
  const fs::path err = suite.dir() / "datenexport.err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // stdin is /dev/null so the child can never wait for input; stdout and stderr go to files in the
  // suite folder.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, DATENEXPORT, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ProcessResult result;
  if (spawned != 0) {
    // On a failed spawn the test is marked failed and the default result comes back with no
    // output.
    ADD_FAILURE() << "cannot start " << DATENEXPORT << ": " << std::strerror(spawned);
    return result;
  }
  int status = 0;
  // A child ended by a signal leaves status at ProcessResult's default.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return result;
}

ProcessResult GeneratorFixture::RunProcess(const framework::TVODOveeratorClass& cls,
                                           const std::string& user) {
  return RunProcess({"-N:" + cls.KindInfo().scheduler_name, "-L:" + user});
}

LogMark GeneratorFixture::Mark() {
  LogMark mark;
  // Each mark keeps the seq of the last entry that Entries(1) yields; an empty log leaves
  // LogMark's default.
  for (const host::ErrorLogEntry& e : H().Errors().Entries(1)) mark.errors = e.seq;
  for (const host::MessageLogEntry& e : H().Msgs().Entries(1)) mark.messages = e.seq;
  for (const host::MenuLogEntry& e : H().Menu().Entries(1)) mark.menu = e.seq;
  return mark;
}

Lines GeneratorFixture::ErrorLines(host::LogLevel at_least, const LogMark& since) {
  Lines lines;
  for (const host::ErrorLogEntry& e : H().Errors().Entries()) {
    // Only entries newer than the mark and at or above the level are kept, each as "operation:
    // message".
    if (e.seq > since.errors && e.level >= static_cast<int>(at_least)) {
      lines.push_back(e.operation + ": " + e.message);
    }
  }
  return lines;
}

std::vector<host::MessageLogEntry> GeneratorFixture::Messages(const LogMark& since) {
  std::vector<host::MessageLogEntry> entries = H().Msgs().Entries();
  std::erase_if(entries, [&](const host::MessageLogEntry& e) { return e.seq <= since.messages; });
  return entries;
}

std::vector<int> GeneratorFixture::MessageNumbers(const LogMark& since) {
  std::vector<int> numbers;
  for (const host::MessageLogEntry& e : Messages(since)) numbers.push_back(e.number);
  return numbers;
}

Lines GeneratorFixture::MenuTexts(const LogMark& since) {
  Lines texts;
  for (const host::MenuLogEntry& e : H().Menu().Entries()) {
    if (e.seq > since.menu) texts.push_back(e.text);
  }
  return texts;
}

fs::path GeneratorFixture::RunLogPath(const std::string& prefix) {
  // The log name is the prefix plus the current year and month as six digits, e.g. prefix "run"
  // gives "run-YYYYMM.log" in the LOG folder.
  return Folder("LOG") / (prefix + "-" + LocalDate(0, "%Y%m") + ".log");
}

}  // namespace vela::testing
