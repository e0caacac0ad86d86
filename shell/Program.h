// The program entry of the runner after the generators are registered: interactive start or
// unattended run on the suite in VELA_HOME. Returns the exit status. A program's main calls
// InstallStopSignals (BatchRun.h) first of all.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "shell/BatchRun.h"

namespace vela::shell {

int RunDatenexport(const std::vector<std::string>& params);

// The suite in home when there is one; nothing (with the reason for the user, which names the
// folder and how to create a suite) when home holds none or it cannot be opened. The runner
// never creates a suite.
std::unique_ptr<host::Host> OpenRunnerSuite(const std::filesystem::path& home, host::SuiteUse use,
                                            std::string& why);

// What an unattended run may use of the terminal it was started from.
struct BatchTerminal {
  bool progress_line = false;  // a progress line on standard error
  bool ask_period = false;     // the period question (-Z) on standard input
  bool summary = false;        // the run's result on standard error
};

// The unattended run on the installed suite (host::Current()): the suite's context is set to the
// program's name and to batch mode, and the run control runs the generator the switches name.
// Returns the exit status (BatchRun.h). The program runs it on the suite of VELA_HOME; tests run
// it in their own process on theirs, with whatever host they installed. log_wait: how long the
// end of the run waits for a locked suite to take the run's log entries.
int RunBatch(const std::vector<std::string>& params, const BatchTerminal& terminal = {},
             std::chrono::milliseconds log_wait = kLogWait);

}  // namespace vela::shell
