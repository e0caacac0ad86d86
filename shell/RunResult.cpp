/*
 * Names run statuses and note levels, formats a run's result for the menu log and the terminal,
 * and reads a result line back. RunRecorder is a forwarding host that wraps the real host's error
 * log, message log and file service in three inner classes. Each wrapper passes calls on to the
 * real service and reports warnings, errors and committed files to the recorder's Note and
 * FileWritten. Those share one mutex over the recorder's lists. Result copies the lists under that
 * lock, asks the real file service for sizes, drops files that are gone and derives the status.
 * ResultLine and ParseResultLine must agree on the line's format, since the run history reads the
 * line back.
 */
#include "shell/RunResult.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <regex>

#include "host/SafeFile.h"
#include "platform/Dialogs.h"

namespace vela::shell {

namespace {

struct StatusName {
  RunStatus status;
  const char* text;
};
// The one table both directions use: a status without an entry gets "" from RunStatusText, and its
// text is never parsed back.
constexpr StatusName kStatusNames[] = {
    {RunStatus::kDone, "fertig"},
    {RunStatus::kDoneWithWarnings, "fertig mit Warnungen"},
    {RunStatus::kCancelled, "abgebrochen"},
    {RunStatus::kFailed, "fehlgeschlagen"},
};

// from_chars leaves n at 0 on a failed parse and untouched when the value is out of range, so a
// digit string past the int64 range gives 0.
int64_t Number(const std::string& text) {
  int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

}  // namespace

const char* RunStatusText(RunStatus status) {
  for (const StatusName& s : kStatusNames) {
    if (s.status == status) return s.text;
  }
  return "";
}

std::optional<RunStatus> RunStatusFromText(std::string_view text) {
  for (const StatusName& s : kStatusNames) {
    if (text == s.text) return s.status;
  }
  return std::nullopt;
}

int RunResult::Warnings() const {
  int n = 0;
  // Only Warning notes count here; Error notes are counted by Errors.
  for (const RunNote& note : notes) n += note.level == host::LogLevel::Warning ? 1 : 0;
  return n;
}

int RunResult::Errors() const {
  int n = 0;
  for (const RunNote& note : notes) n += note.level == host::LogLevel::Error ? 1 : 0;
  return n;
}

const char* LevelText(host::LogLevel level) {
  switch (level) {
    case host::LogLevel::Error:
      return "Fehler";
    case host::LogLevel::Warning:
      return "Warnung";
    case host::LogLevel::Info:
      return "Info";
    case host::LogLevel::Trace:
      break;
  }
  // Trace and any value outside the enum read as "Trace".
  return "Trace";
}

std::string SizeText(int64_t bytes) {
  // Negative sizes, such as a file that is no longer found, get this text instead of a number.
  if (bytes < 0) return "nicht mehr vorhanden";
  const std::string digits = std::to_string(bytes);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before each digit, except the first, whose count of digits left is a multiple of
    // three. So "1234567" becomes "1.234.567", and "999" gets none.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out + " Bytes";
}

std::string ResultLine(const RunResult& r) {
  // The counts come from the result: files from files.size(), warnings and errors from the notes.
  // The words and punctuation must stay in step with the pattern in ParseResultLine.
  return std::string("Ergebnis: ") + RunStatusText(r.status) + " (Dauer " +
         platform::FormatElapsed(r.duration) + ", Dateien " + std::to_string(r.files.size()) +
         ", Sätze " + std::to_string(r.records) + ", Warnungen " + std::to_string(r.Warnings()) +
         ", Fehler " + std::to_string(r.Errors()) + ")";
}

std::optional<ResultLineValues> ParseResultLine(std::string_view line) {
  // Built once and matched against the whole line. The status group must then name one of the
  // status texts, or the line is not taken as a result line.
  static const std::regex pattern(
      R"(^Ergebnis: (.+) \(Dauer ([0-9:]+), Dateien (\d+), Sätze (\d+), Warnungen (\d+), Fehler (\d+)\)$)");
  // Iterators over the string_view itself, since std::smatch works only on std::string.
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(line.begin(), line.end(), m, pattern)) return std::nullopt;
  std::optional<RunStatus> status = RunStatusFromText(m[1].str());
  if (!status) return std::nullopt;
  return ResultLineValues{.status = *status,
                          .duration = m[2].str(),
                          .files = Number(m[3].str()),
                          .records = Number(m[4].str()),
                          .warnings = Number(m[5].str()),
                          .errors = Number(m[6].str())};
}

std::string TerminalSummary(std::string_view generator, const RunResult& r) {
  std::string out = "Ergebnis " + std::string(generator) + ": " + RunStatusText(r.status) +
                    ", Dauer " + platform::FormatElapsed(r.duration) + ", Sätze " +
                    std::to_string(r.records) + "\n";
  // One line per file with its size, then one per note, with its operation in brackets when the
  // note has one.
  for (const RunFile& f : r.files) {
    out += "  Datei " + f.path + " (" + SizeText(f.size) + ")\n";
  }
  for (const RunNote& n : r.notes) {
    out += std::string("  ") + LevelText(n.level) + ": " + n.text;
    if (!n.operation.empty()) out += " [" + n.operation + "]";
    out += "\n";
  }
  return out;
}

// ---- the recording services ----

std::vector<std::filesystem::path> OfferedFiles(const RunResult& result,
                                                const std::vector<std::filesystem::path>& offered) {
  std::vector<std::filesystem::path> out;
  for (const std::filesystem::path& f : offered) {
    // Paths are compared as exact native strings, so an offered path spelled differently from the
    // written one is not matched.
    const bool written = std::any_of(result.files.begin(), result.files.end(),
                                     [&](const RunFile& w) { return w.path == f.native(); });
    // An offered file listed twice is returned once, at its first position.
    if (written && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

// Forwards every read to the real log and notes each written entry for the run, whatever its
// level; Note keeps only warnings and errors.
class RunRecorder::Errors_ : public host::ErrorLog {
 public:
  Errors_(RunRecorder& r, host::ErrorLog& real) : r_(r), real_(real) {}
  std::vector<host::ErrorLogEntry> Entries(size_t last_n) override { return real_.Entries(last_n); }
  int64_t LastSeq() override { return real_.LastSeq(); }
  int64_t CountSince(int64_t after_seq, host::LogLevel min_level) override {
    return real_.CountSince(after_seq, min_level);
  }

 protected:
  // Add has counted an error in host::ErrorState already: the entry goes on to the real log's
  // own Write, so that it is not counted twice.
  void Write(host::LogLevel level, std::string_view operation, std::string_view exception_class,
             std::string_view message) noexcept override {
    // Noted before it is passed on, so the run's result has the entry even when the real log fails
    // to write it.
    r_.Note(level, operation, message);
    WriteThrough(real_, level, operation, exception_class, message);
  }

 private:
  RunRecorder& r_;
  host::ErrorLog& real_;
};

class RunRecorder::Messages_ : public host::Messages {
 public:
  Messages_(RunRecorder& r, host::Messages& real) : r_(r), real_(real) {}
  std::string Text(std::string_view group, int number) override {
    return real_.Text(group, number);
  }
  std::vector<host::MessageLogEntry> Entries(size_t last_n) override {
    return real_.Entries(last_n);
  }
  void SetDisplay(Display display) override { real_.SetDisplay(std::move(display)); }

 protected:
  // Show and Log have counted an error message already: on through the real one's own steps.
  void DoShow(std::string_view group, int number, std::string_view text, std::string_view operation,
              std::string_view level) noexcept override {
    // Shown messages are noted as well as logged ones, so a warning that went only to the display
    // still counts for the run.
    Note(group, number, text, operation, level);
    ShowThrough(real_, group, number, text, operation, level);
  }
  void DoLog(std::string_view group, int number, std::string_view text, std::string_view operation,
             std::string_view level) noexcept override {
    Note(group, number, text, operation, level);
    LogThrough(real_, group, number, text, operation, level);
  }

 private:
  void Note(std::string_view group, int number, std::string_view text, std::string_view operation,
            std::string_view level) noexcept {
    // Only the texts "error" and "warning" are recorded; any other level returns before the
    // catalogue is read.
    host::LogLevel l;
    if (level == "error") {
      l = host::LogLevel::Error;
    } else if (level == "warning") {
      l = host::LogLevel::Warning;
    } else {
      return;
    }
    std::string shown;
    try {
      // The catalogue text for group and number, combined with the message's own text.
      shown = host::FormatCatalogueText(real_.Text(group, number), text);
    } catch (const std::exception&) {
      // The catalogue cannot be read: the message is still the run's, by its number.
      shown = std::string(group) + " " + std::to_string(number);
      if (!text.empty()) shown += ": " + std::string(text);
    }
    r_.Note(l, operation, shown);
  }

  RunRecorder& r_;
  host::Messages& real_;
};

// Every call goes to the real service; only the two renames also report a file to the recorder.
class RunRecorder::Files_ : public host::Files {
 public:
  Files_(RunRecorder& r, host::Files& real) : r_(r), real_(real) {}
  std::filesystem::path Folder(std::string_view name) override { return real_.Folder(name); }
  std::filesystem::path FolderByKind(int kind) override { return real_.FolderByKind(kind); }
  bool Exists(const std::filesystem::path& p) override { return real_.Exists(p); }
  int64_t Size(const std::filesystem::path& p) override { return real_.Size(p); }
  std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                            const std::vector<std::string>& masks) override {
    return real_.Search(dir, masks);
  }
  int CreateExclusive(const std::filesystem::path& folder, std::string_view name, bool owner_only,
                      std::unique_ptr<host::WritableFile>& file) override {
    return real_.CreateExclusive(folder, name, owner_only, file);
  }
  int OpenForReading(const std::filesystem::path& p,
                     std::unique_ptr<host::ReadableFile>& file) override {
    return real_.OpenForReading(p, file);
  }
  // A safe write commits by renaming its temporary file over the target.
  int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
    const int e = real_.RenameFile(from, to);
    // Recorded only on success (0) and only when the source has a temporary name of
    // host::SafeFile, so a plain rename by the run is not counted as a written file. The target is
    // recorded.
    if (e == 0 && host::SafeFile::IsTemporaryName(from.filename().string())) r_.FileWritten(to);
    return e;
  }
  int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    const int e = real_.RenameNoReplace(from, to);
    if (e == 0 && host::SafeFile::IsTemporaryName(from.filename().string())) r_.FileWritten(to);
    return e;
  }
  int RemoveFile(const std::filesystem::path& p) override { return real_.RemoveFile(p); }
  int SyncFolder(const std::filesystem::path& folder) override { return real_.SyncFolder(folder); }

 private:
  RunRecorder& r_;
  host::Files& real_;
};

// started_ is taken here, so a result's duration counts from the recorder's construction. The
// wrappers bind to the real host's services as they are at this point.
RunRecorder::RunRecorder(host::Host& real)
    : ForwardingHost(real),
      real_(real),
      started_(std::chrono::steady_clock::now()),
      errors_(std::make_unique<Errors_>(*this, real.Errors())),
      messages_(std::make_unique<Messages_>(*this, real.Msgs())),
      files_service_(std::make_unique<Files_>(*this, real.FileSys())) {}

RunRecorder::~RunRecorder() = default;

host::ErrorLog& RunRecorder::Errors() {
  return *errors_;
}

host::Messages& RunRecorder::Msgs() {
  return *messages_;
}

host::Files& RunRecorder::FileSys() {
  return *files_service_;
}

void RunRecorder::Note(host::LogLevel level, std::string_view operation, std::string_view text) {
  // The error wrapper passes every level, so the filter lives here.
  if (level != host::LogLevel::Warning && level != host::LogLevel::Error) return;
  try {
    std::lock_guard lock(mutex_);
    notes_.push_back({level, std::string(operation), std::string(text)});
  } catch (...) {
    // Out of memory for a note: the log itself still gets the entry.
  }
}

void RunRecorder::FileWritten(const std::filesystem::path& target) {
  std::lock_guard lock(mutex_);
  // A file written twice in one run is one file of the run.
  if (file_set_.contains(target.native())) return;
  files_.push_back(target.native());
  // The set holds views into the deque's strings. A deque keeps its elements in place on
  // push_back, so the views stay valid as files are added.
  file_set_.insert(files_.back());
}

// The lists are copied under the lock. Sizes are then asked of the real file service after the
// lock is released, so file system calls do not block runs that are still noting.
RunResult RunRecorder::Result(bool aborted, int64_t records) const {
  RunResult r;
  {
    std::lock_guard lock(mutex_);
    r.notes = notes_;
    r.files.reserve(files_.size());
    for (const std::string& f : files_) r.files.push_back({f, -1});
  }
  for (RunFile& f : r.files) f.size = real_.FileSys().Size(f.path);
  // What the run removed again (a cancelled run's partial output) is not among its files.
  std::erase_if(r.files, [](const RunFile& f) { return f.size < 0; });
  r.records = records;
  r.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started_);
  // Aborted wins over errors, and errors win over warnings: a cancelled run with two errors is
  // kCancelled. With none of these the default kDone stays.
  if (aborted) {
    r.status = RunStatus::kCancelled;
  } else if (r.Errors() > 0) {
    r.status = RunStatus::kFailed;
  } else if (r.Warnings() > 0) {
    r.status = RunStatus::kDoneWithWarnings;
  }
  return r;
}

}  // namespace vela::shell
