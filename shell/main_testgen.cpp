// The runner with the test-only generators registered before the program's own (so that their
// scheduler names find them first), for the tests that drive it as a scheduler would.
#include <string>
#include <vector>

#include "framework/testing/TestGenerators.h"
#include "generators/RegisterAll.h"
#include "shell/BatchRun.h"
#include "shell/Program.h"

int main(int argc, char** argv) {
  // A stop request that comes while the program starts is a cancel, not the signal's default.
  vela::shell::InstallStopSignals();
  vela::testing::RegisterTestGenerators();
  vela::generators::RegisterAllGenerators();
  return vela::shell::RunDatenexport(std::vector<std::string>(argv + 1, argv + argc));
}
