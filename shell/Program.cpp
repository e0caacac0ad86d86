#include "shell/Program.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "shell/BatchRun.h"
#include "shell/Interactive.h"
#include "shell/TerminalProgress.h"

namespace vela::shell {

int RunDatenexport(const std::vector<std::string>& params) {
  // Before anything else (the program's entry has done so already).
  InstallStopSignals();
  if (IsInteractiveStart(params)) return RunInteractive(params);

  std::unique_ptr<host::Host> suite;
  try {
    suite = host::OpenDefaultSuite(host::SuiteHome());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datenexport: die Suite in %s kann nicht geöffnet werden: %s\n",
                 host::SuiteHome().c_str(), e.what());
    return kExitRunErrors;
  }
  host::HostScope scope(*suite);
  return RunBatch(params, {.progress_line = isatty(STDERR_FILENO) != 0,
                           .ask_period = isatty(STDIN_FILENO) != 0});
}

int RunBatch(const std::vector<std::string>& params, const BatchTerminal& terminal,
             std::chrono::milliseconds log_wait) {
  const framework::TProgrammModus mode = ProgrammModusOf(params);
  host::ProgramContext& context = host::Current().Context();
  context.SetProgramName(mode == framework::TProgrammModus::pmImport ? "Daten-Import"
                                                                     : "Daten-Export");
  // No display is attached: messages of the run go to the message log.
  context.SetBatchMode(true);

  TRunControl control(mode, params.size());
  control.log_wait = log_wait;
  TerminalProgress line(stderr);
  if (terminal.progress_line) control.terminal_progress = &line;
  if (terminal.ask_period) {
    control.ask_period = [](const std::string& caption, TZeitraum& period) {
      return AskPeriod(std::cin, std::cerr, caption, period) &&
             !host::ProgramContext::StopRequested();
    };
  }
  return control.BatchVerarbeitung(params);
}

}  // namespace vela::shell
