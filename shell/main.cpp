// datenexport: the data export and import runner.
#include <string>
#include <vector>

#include "generators/RegisterAll.h"
#include "shell/BatchRun.h"
#include "shell/Program.h"

int main(int argc, char** argv) {
  // A stop request that comes while the program starts is a cancel, not the signal's default.
  vela::shell::InstallStopSignals();
  vela::generators::RegisterAllGenerators();
  return vela::shell::RunDatenexport(std::vector<std::string>(argv + 1, argv + argc));
}
