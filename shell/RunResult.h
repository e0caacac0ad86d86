// The result of one run as the user learns it at its end: its status (done, done with warnings,
// cancelled, failed), its duration, the files it wrote with full path and size, and the warnings
// and errors it logged, each with its text. The run control keeps it in the process while the
// run lasts (RunRecorder), so the outcome does not depend on whether the suite's logs could be
// written; it is shown in the window (shell/RunResultForm.h), on standard error after an
// unattended run on a terminal, and as one line in the menu log, which the run history reads
// back (ParseResultLine).
//
//   RunRecorder recorder(host::Current());
//   {
//     host::HostScope scope(recorder);   // the run talks to the suite through the recorder
//     ... the run ...
//   }
//   RunResult result = recorder.Result(aborted, records);
//   menu.Append(..., ResultLine(result));
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/Host.h"

namespace vela::shell {

enum class RunStatus { kDone, kDoneWithWarnings, kCancelled, kFailed };

// "fertig", "fertig mit Warnungen", "abgebrochen", "fehlgeschlagen".
const char* RunStatusText(RunStatus status);
// The status a text of RunStatusText names.
std::optional<RunStatus> RunStatusFromText(std::string_view text);

// A file the run wrote and left in place. Its name is kept as text: a run may write tens of
// thousands of files (picture copies), and a path object keeps a list of its components.
struct RunFile {
  std::string path;
  int64_t size = -1;  // bytes
};

struct RunNote {
  host::LogLevel level = host::LogLevel::Warning;  // Warning or Error
  std::string operation;
  std::string text;
};

struct RunResult {
  RunStatus status = RunStatus::kDone;
  std::chrono::milliseconds duration{0};
  std::vector<RunFile> files;
  // The files among them that the generator hands to the user: the window offers them for
  // download.
  std::vector<std::filesystem::path> downloads;
  std::vector<RunNote> notes;  // in the order they were logged
  int64_t records = 0;

  int Warnings() const;
  int Errors() const;
};

// The files a generator offered for download that the run wrote and left in place (among
// result.files), each once, in the order offered: nothing else is ever served.
std::vector<std::filesystem::path> OfferedFiles(const RunResult& result,
                                                const std::vector<std::filesystem::path>& offered);

// "Warnung" or "Fehler" (the level's name as the suite's users read it).
const char* LevelText(host::LogLevel level);
// A size in bytes with thousands separated: "12.345 Bytes".
std::string SizeText(int64_t bytes);

// The menu-log line of a result: "Ergebnis: fertig mit Warnungen (Dauer 0:03, Dateien 2,
// Sätze 140, Warnungen 1, Fehler 0)".
std::string ResultLine(const RunResult& result);

// What a result line tells (the run history reads it back).
struct ResultLineValues {
  RunStatus status = RunStatus::kDone;
  std::string duration;  // as written ("0:03")
  int64_t files = 0, records = 0, warnings = 0, errors = 0;
};
std::optional<ResultLineValues> ParseResultLine(std::string_view line);

// The summary on standard error: a line with the generator, status and duration, then one line
// per file and per warning or error.
std::string TerminalSummary(std::string_view generator, const RunResult& result);

// The suite's services as a run sees them while it lasts: the installed host's, with every
// warning and error logged (error log, message log) and every file the file service commits
// (renamed into place from a temporary name of host::SafeFile) noted for the run's result.
class RunRecorder : public host::ForwardingHost {
 public:
  explicit RunRecorder(host::Host& real);
  ~RunRecorder() override;

  // The result so far: cancelled when aborted, failed after an error, done with warnings after
  // a warning, else done; the files still there, with their sizes now.
  RunResult Result(bool aborted, int64_t records) const;
  // Notes a file the run wrote outside the file service's safe write.
  void FileWritten(const std::filesystem::path& target);

  host::ErrorLog& Errors() override;
  host::Messages& Msgs() override;
  host::Files& FileSys() override;

 private:
  class Errors_;
  class Messages_;
  class Files_;
  void Note(host::LogLevel level, std::string_view operation, std::string_view text);

  host::Host& real_;
  std::chrono::steady_clock::time_point started_;
  mutable std::mutex mutex_;  // logs may be written from a transfer's callback thread
  std::vector<RunNote> notes_;
  // The files in the order written, each once: their names held as plain text (a path object
  // keeps a list of its components), the set finding a file written before in constant time.
  std::deque<std::string> files_;
  std::unordered_set<std::string_view> file_set_;
  std::unique_ptr<Errors_> errors_;
  std::unique_ptr<Messages_> messages_;
  std::unique_ptr<Files_> files_service_;
};

}  // namespace vela::shell
