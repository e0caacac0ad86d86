// The program entry of the runner after the generators are registered: interactive start or
// unattended run on the suite in VELA_HOME. Returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace vela::shell {

int RunDatenexport(const std::vector<std::string>& params);

// What an unattended run may use of the terminal it was started from.
struct BatchTerminal {
  bool progress_line = false;  // a progress line on standard error
  bool ask_period = false;     // the period question (-Z) on standard input
};

// The unattended run on the installed suite (host::Current()): the suite's context is set to the
// program's name and to batch mode, and the run control runs the generator the switches name.
// Returns the exit status (BatchRun.h). The program runs it on the suite of VELA_HOME; tests run
// it in their own process on theirs, with whatever host they installed.
int RunBatch(const std::vector<std::string>& params, const BatchTerminal& terminal = {});

}  // namespace vela::shell
