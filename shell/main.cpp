// datenexport: the data export and import runner.
#include <string>
#include <vector>

#include "generators/RegisterAll.h"
#include "shell/Program.h"

int main(int argc, char** argv) {
  vela::generators::RegisterAllGenerators();
  return vela::shell::RunDatenexport(std::vector<std::string>(argv + 1, argv + argc));
}
