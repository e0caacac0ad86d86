// vela-suite: the suite's administration.
#include <iostream>

#include "framework/Registry.h"
#include "generators/RegisterAll.h"
#ifdef VELA_SUITE_SHELL_TEST_GENERATORS
#include "shell/testing/ShellTestGenerators.h"
#endif
#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "tools/SuiteCli.h"

int main(int argc, char** argv) {
#ifdef VELA_SUITE_SHELL_TEST_GENERATORS
  // The administration of the browser tests' runner, which registers only test generators.
  vela::testing::RegisterShellTestGenerators();
#else
  vela::generators::RegisterAllGenerators();
#endif
  vela::tools::CliEnvironment env;
  env.generators = [] {
    // The registry asks the suite's kind tables for captions and scheduler names.
    auto suite = vela::host::OpenDefaultSuite(vela::host::SuiteHome());
    vela::host::HostScope scope(*suite);
    std::vector<vela::tools::GeneratorEntry> out;
    for (const auto& g : vela::framework::RegisteredGenerators())
      out.push_back({g.kind, g.scheduler_name, g.caption, g.importer});
    return out;
  };
  env.settings = vela::tools::RegisteredSettings;
  std::vector<std::string> args(argv + 1, argv + argc);
  return vela::tools::RunSuiteCli(args, std::cin, std::cout, std::cerr, env);
}
