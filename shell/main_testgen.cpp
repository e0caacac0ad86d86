// The runner with the test-only generators registered after the program's own, for the tests
// that drive it as a scheduler would.
#include <string>
#include <vector>

#include "framework/testing/TestGenerators.h"
#include "generators/RegisterAll.h"
#include "shell/Program.h"

int main(int argc, char** argv) {
  vela::generators::RegisterAllGenerators();
  vela::testing::RegisterTestGenerators();
  return vela::shell::RunDatenexport(std::vector<std::string>(argv + 1, argv + argc));
}
