// The suite's logs: the error log, the menu log, the message log with the message catalogue, and
// export-error bookmarks. Nothing here raises: a log that cannot be written keeps its entries for
// later or falls back to standard error, so that a failing log never ends a run. Reading a log
// back (Entries, LastSeq, CountSince, Text) raises ReadError when the log cannot be read.
//
// A run's outcome does not depend on its log: every error-level entry counts in the process's
// ErrorState when it is handed to a log, whether or not the log can take it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

enum class LogLevel : int { Trace = 1, Info = 2, Warning = 3, Error = 4 };

// The process's own count of the errors it met: error-level entries handed to the error log,
// error messages handed to the message log, error lines of a run log, and log entries that were
// lost. A run compares the count before and after it; the count never goes down.
class ErrorState {
 public:
  static void Note() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  static int64_t Count() noexcept { return count_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<int64_t> count_{0};
};

struct ErrorLogEntry {
  int64_t seq = 0;
  std::string logged_at;
  int level = 0;
  std::string operation;
  std::string exception_class;
  std::string message;
};

struct MenuLogEntry {
  int64_t seq = 0;
  std::string logged_at;
  int kind = 0;
  std::string user;
  int value_1 = 0;
  int value_2 = 0;
  std::string text;
};

struct MessageLogEntry {
  int64_t seq = 0;
  std::string logged_at;
  std::string group;
  int number = 0;
  std::string operation;
  std::string text;
  std::string level;
};

// A catalogue message on its way to the user: what the display shows in interactive mode.
struct ShownMessage {
  std::string group;
  int number = 0;
  std::string caption;
  std::string text;  // the catalogue text with the passed text filled in
  std::string level;
};

class ErrorLog {
 public:
  virtual ~ErrorLog() = default;
  // Writes an entry; one at error level counts in ErrorState first.
  void Add(LogLevel level, std::string_view operation, std::string_view exception_class,
           std::string_view message) noexcept {
    if (level >= LogLevel::Error) ErrorState::Note();
    Write(level, operation, exception_class, message);
  }
  // Newest last; last_n = 0 gives all.
  virtual std::vector<ErrorLogEntry> Entries(size_t last_n = 0) = 0;
  // The number of the newest entry (0 when the log is empty).
  virtual int64_t LastSeq() = 0;
  // How many entries after after_seq have at least min_level.
  virtual int64_t CountSince(int64_t after_seq, LogLevel min_level) = 0;

 protected:
  virtual void Write(LogLevel level, std::string_view operation, std::string_view exception_class,
                     std::string_view message) noexcept = 0;
  // For a log that hands its entries on to another one (a wrapper): that log's Write, which
  // does not count the entry again.
  static void WriteThrough(ErrorLog& log, LogLevel level, std::string_view operation,
                           std::string_view exception_class, std::string_view message) noexcept {
    log.Write(level, operation, exception_class, message);
  }
};

class MenuLog {
 public:
  virtual ~MenuLog() = default;
  virtual void Append(int kind, std::string_view user, int value_1, int value_2,
                      std::string_view text) noexcept = 0;
  virtual std::vector<MenuLogEntry> Entries(size_t last_n = 0) = 0;
};

// Catalogue messages by (group, number). Show() hands a message to the display when the program
// runs interactively and a display is attached; otherwise, and always in batch mode, it writes it
// to the message log.
class Messages {
 public:
  using Display = std::function<void(const ShownMessage&)>;
  virtual ~Messages() = default;
  // The catalogue text, or a neutral text naming group and number when the catalogue lacks it.
  virtual std::string Text(std::string_view group, int number) = 0;
  // A message at level "error" counts in ErrorState, shown or logged.
  void Show(std::string_view group, int number, std::string_view text = {},
            std::string_view operation = {}, std::string_view level = "error") noexcept {
    if (level == "error") ErrorState::Note();
    DoShow(group, number, text, operation, level);
  }
  // Writes to the message log whatever the mode.
  void Log(std::string_view group, int number, std::string_view text = {},
           std::string_view operation = {}, std::string_view level = "error") noexcept {
    if (level == "error") ErrorState::Note();
    DoLog(group, number, text, operation, level);
  }
  virtual std::vector<MessageLogEntry> Entries(size_t last_n = 0) = 0;
  virtual void SetDisplay(Display display) = 0;

 protected:
  virtual void DoShow(std::string_view group, int number, std::string_view text,
                      std::string_view operation, std::string_view level) noexcept = 0;
  virtual void DoLog(std::string_view group, int number, std::string_view text,
                     std::string_view operation, std::string_view level) noexcept = 0;
  // For messages handed on to another service (a wrapper): its steps, which do not count again.
  static void ShowThrough(Messages& m, std::string_view group, int number, std::string_view text,
                          std::string_view operation, std::string_view level) noexcept {
    m.DoShow(group, number, text, operation, level);
  }
  static void LogThrough(Messages& m, std::string_view group, int number, std::string_view text,
                         std::string_view operation, std::string_view level) noexcept {
    m.DoLog(group, number, text, operation, level);
  }
};

// Fills a catalogue text: "%s" takes the passed text; without a placeholder a non-empty passed
// text is appended after ": ".
std::string FormatCatalogueText(std::string_view catalogue_text, std::string_view passed);

}  // namespace vela::host
