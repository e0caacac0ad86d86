// vela-suite: the suite's administration.
#include <filesystem>
#include <iostream>

#include "framework/Registry.h"
#include "generators/RegisterAll.h"
#include "generators/webshop/WebShopCommands.h"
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
  env.webshop = [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return vela::generators::RunWebShopCommand(args, out, err);
  };
  // The programs installed beside this one.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) env.program_folder = self.parent_path();
  env.settings = vela::tools::RegisteredSettings;
  std::vector<std::string> args(argv + 1, argv + argc);
  return vela::tools::RunSuiteCli(args, std::cin, std::cout, std::cerr, env);
}
