// The runner with only the shell's test generators registered, for the tests that drive the
// interactive runner in a browser.
#include <string>
#include <vector>

#include "shell/BatchRun.h"
#include "shell/Program.h"
#include "shell/testing/ShellTestGenerators.h"

int main(int argc, char** argv) {
  // A stop request that comes while the program starts is a cancel, not the signal's default.
  vela::shell::InstallStopSignals();
  vela::testing::RegisterShellTestGenerators();
  return vela::shell::RunDatenexport(std::vector<std::string>(argv + 1, argv + argc));
}
