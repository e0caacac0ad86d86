/*
 * Starts the runner in one of three ways: the help text, an interactive start, or an unattended
 * run on the suite in the home folder. RunDatenexport picks the way from the params. For an
 * unattended run it opens the suite for work through OpenRunnerSuite, installs it as the current
 * host and hands on to RunBatch. RunBatch sets the current host's context to the program's name
 * and to batch mode, connects the run control to standard error and standard input as the terminal
 * allows, and runs it.
 */
#include "shell/Program.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "shell/BatchRun.h"
#include "shell/Help.h"
#include "shell/Interactive.h"
#include "shell/TerminalProgress.h"

namespace vela::shell {

namespace {

// The help on standard output; the suite is only read, and not created when it is missing.
int PrintHelp() {
  const std::filesystem::path home = host::SuiteHome();
  std::string why;
  std::unique_ptr<host::Host> suite = OpenRunnerSuite(home, host::SuiteUse::kReadOnly, why);
  std::optional<host::HostScope> scope;
  // The suite becomes the current host while the help text is built, and only when it opened;
  // HelpText is told separately whether it did.
  if (suite) scope.emplace(*suite);
  std::fputs(HelpText(home, suite != nullptr, why).c_str(), stdout);
  return kExitOk;
}

}  // namespace

std::unique_ptr<host::Host> OpenRunnerSuite(const std::filesystem::path& home, host::SuiteUse use,
                                            std::string& why) {
  try {
    return host::OpenExistingSuite(home, use);
  } catch (const host::SuiteMissing&) {
    // A missing suite gets its own reason, which says how to create one; any other failure to open
    // passes on the exception's own message.
    why = "In " + home.string() +
          " ist keine Suite (VELA_HOME). \"vela-suite init\" legt dort eine an.";
  } catch (const std::exception& e) {
    why = "Die Suite in " + home.string() + " kann nicht geöffnet werden: " + e.what();
  }
  // Reached only after a catch, so why is always filled when nullptr comes back.
  return nullptr;
}

int RunDatenexport(const std::vector<std::string>& params) {
  // Before anything else (the program's entry has done so already).
  InstallStopSignals();
  // Help and the interactive start are handled before any suite is opened for work, so help works
  // without a usable suite.
  if (IsHelpRequest(params)) return PrintHelp();
  if (IsInteractiveStart(params)) return RunInteractive(params);

  std::string why;
  std::unique_ptr<host::Host> suite =
      OpenRunnerSuite(host::SuiteHome(), host::SuiteUse::kWork, why);
  if (!suite) {
    std::fprintf(stderr, "datenexport: %s\n", why.c_str());
    return kExitRunErrors;
  }
  // Declared after suite, so the scope ends before the suite is destroyed.
  host::HostScope scope(*suite);
  // The progress line and the summary need standard error to be a terminal. The period question
  // needs standard input to be one, so a run fed from a pipe never waits on it.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  return RunBatch(
      params,
      {.progress_line = terminal, .ask_period = isatty(STDIN_FILENO) != 0, .summary = terminal});
}

int RunBatch(const std::vector<std::string>& params, const BatchTerminal& terminal,
             std::chrono::milliseconds log_wait) {
  const framework::TProgrammModus mode = ProgrammModusOf(params);
  host::ProgramContext& context = host::Current().Context();
  // pmImport names the run "Daten-Import"; every other mode names it "Daten-Export".
  context.SetProgramName(mode == framework::TProgrammModus::pmImport ? "Daten-Import"
                                                                     : "Daten-Export");
  // No display is attached: messages of the run go to the message log.
  context.SetBatchMode(true);

  TRunControl control(mode, params.size());
  control.log_wait = log_wait;
  TerminalProgress line(stderr);
  // control keeps a pointer to line, which lives on this stack frame until BatchVerarbeitung has
  // returned.
  if (terminal.progress_line) control.terminal_progress = &line;
  if (terminal.summary) control.summary_out = stderr;
  control.errors_out = stderr;
  if (terminal.ask_period) {
    control.ask_period = [](const std::string& caption, TZeitraum& period) {
      // An answer counts only when AskPeriod succeeded and no stop was requested while the
      // question was open.
      return AskPeriod(std::cin, std::cerr, caption, period) &&
             !host::ProgramContext::StopRequested();
    };
  }
  return control.BatchVerarbeitung(params);
}

}  // namespace vela::shell
