// The run control of the runner: one run of a generator through its whole protocol
// (VODOveStart), the progress handler the generators report to (MDEProgress), and the
// unattended run a scheduler starts with switches (BatchVerarbeitung):
//
//   -N:<scheduler name>   the generator to run (upper-cased)
//   -L:<user name>        the named configuration to use (upper-cased)
//   -SI                   no progress line on the terminal
//   -Z                    ask for the period on the terminal and run as not unattended
//   -RZ<c><path>          export path (case kept) and the previous calendar month as period
//
// Switches start with '-' or '/'; a later switch overwrites an earlier one; anything else is
// ignored. Exit status: 0 after a normal run; 1 when the run met errors (host::ErrorState: what
// it logged or tried to log at error level, whether or not the log could take it) or when log
// entries of the run could not be written into the suite by its end (they wait in the suite's
// spool for the next start); 2 for an unknown generator or unusable switches (a -L: name the
// rule of names refuses, host/Names.h: nothing runs, an error entry says why) and for a run of
// a generator and configuration that is under way elsewhere (host/RunClaims.h); 3 after a
// cancelled run (a stop request, also one before the run started, or a cancelled period
// question).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Types.h"
#include "framework/VODOveerator.h"
#include "shell/Period.h"
#include "shell/RunResult.h"

namespace vela::shell {

class TerminalProgress;

inline constexpr int kExitOk = 0;
inline constexpr int kExitRunErrors = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 3;

inline constexpr std::chrono::milliseconds kLogWait{30000};

struct BatchSwitches {
  std::string generator_name{};  // -N:
  std::string user_name{};       // -L:
  std::string export_path{};     // -RZ
  bool period_dialog = false;    // -Z
  bool minimize = false;         // -SI
  bool relative_period = false;  // -RZ
  bool operator==(const BatchSwitches&) const = default;
};
BatchSwitches ParseBatchSwitches(const std::vector<std::string>& params);

// Importer when any parameter is the switch IMPORT ('-', '/' or '\\', any case).
framework::TProgrammModus ProgrammModusOf(const std::vector<std::string>& params);
// No parameters, or exactly one whose characters 2 to 7 are IMPORT: the interactive runner.
bool IsInteractiveStart(const std::vector<std::string>& params);

// The menu-log line of a run's start, end or cancellation.
std::string MenuLogText_StarteVerarbeitung(std::string_view text, bool batch_mode);

// The values a progress display shows, by name.
struct ProgressValues {
  std::string file_name{}, file_count{}, cur_file_count{}, set_count{}, file_set_count{};
};
ProgressValues MakeProgressValues(const std::filesystem::path& current_file, int32_t file_count,
                                  int32_t cur_file_count, int32_t file_set_count, int32_t set_count,
                                  const std::string& set_count_str);

// The window's progress dialog.
class TProgressDialog {
 public:
  virtual ~TProgressDialog() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual void SetValue(std::string_view name, const std::string& value) = 0;
  // True once the user pressed the dialog's cancel button.
  virtual bool Cancelled() const = 0;
};

class TRunControl {
 public:
  TRunControl(framework::TProgrammModus mode, size_t parameter_count);

  // What the run control shows and asks through; each may stay unset.
  TProgressDialog* progress_dialog = nullptr;
  TerminalProgress* terminal_progress = nullptr;
  std::function<void(bool)> enable_main_window;
  // Asks the user for the period of a run; false when cancelled.
  std::function<bool(const std::string& caption, TZeitraum& period)> ask_period;
  // Today, for the relative period of -RZ.
  std::function<std::chrono::year_month_day()> today = LocalToday;
  // How long the end of an unattended run waits for a suite that another process keeps locked,
  // to write the log entries the run could not write yet.
  std::chrono::milliseconds log_wait = kLogWait;
  // Shows the result of a run in the window (its display caption and the result).
  std::function<void(const std::string& generator, const RunResult& result)> show_result;
  // Where the summary of a run is written (standard error of an unattended run on a terminal).
  std::FILE* summary_out = nullptr;
  // Where the errors of a run are written, one line each, when no summary is (standard error of
  // an unattended run: a scheduler passes it on).
  std::FILE* errors_out = nullptr;

  // Do not show or update the progress dialog.
  bool FNoForm = false;

  // One run; returns whether the generator's cancel flag was set at its end. Its result (also
  // written to the menu log after the end line) is LastResult() afterwards.
  bool VODOveStart(const framework::TVODOveeratorClass& cls, bool batch_mode,
                   std::string_view user_name, framework::TDateTime von_datum,
                   framework::TDateTime bis_datum, const std::string& export_pfad);
  void MDEProgress(framework::TVODOveerator& sender, const std::filesystem::path& current_file,
                   int32_t file_count, int32_t cur_file_count, int32_t file_set_count,
                   int32_t set_count, const std::string& set_count_str, bool& abort);
  // The unattended run; returns the exit status.
  int BatchVerarbeitung(const std::vector<std::string>& params);
  // Asks for the period; false when cancelled.
  bool ErmittleZeitraum(const std::string& caption, TZeitraum& zeitraum);
  const std::optional<RunResult>& LastResult() const { return last_result_; }
  // Whether the last run did not start because a run of the same generator and configuration
  // was under way.
  bool Refused() const { return refused_; }

 private:
  framework::TProgrammModus mode_;
  std::optional<RunResult> last_result_;
  bool refused_ = false;
};

// SIGINT and SIGTERM request the suite's stop; a second signal ends the program at once. The
// program's entry calls it before anything else (later calls do nothing), and it unblocks both
// signals, so that one that came early ends as a cancelled run.
void InstallStopSignals();

}  // namespace vela::shell
