// The suite's administration as command-line subcommands (the program "vela-suite").
// Each command is one entry of a table of name, summary, usage and function, as printed by
// "vela-suite --help"; an unknown command is answered with the nearest known one.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vela::framework {
class SettingsBindingBase;
}

namespace vela::tools {

struct GeneratorEntry {
  int kind = 0;
  std::string scheduler_name;
  std::string caption;
  bool is_importer = false;
};

struct CliEnvironment {
  // The generators this program registers; installed by the program entry.
  std::function<std::vector<GeneratorEntry>()> generators;
  // The web-shop export's commands ("webshop preview|allow-deletions"), run on the opened suite
  // (installed host); installed by the program entry, which links the generators.
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
      webshop;
  // The folder of the suite's programs as installed beside vela-suite ("webimp"): "init" copies
  // them into the suite's "PROGRAM" folder. Empty: nothing is copied.
  std::filesystem::path program_folder;
  // The settings binding of the generator of this kind (nullptr: none registered); config set
  // and show check and order a configuration's lines by it.
  std::function<const framework::SettingsBindingBase*(int kind, bool is_importer)> settings;
};

// The binding of the first registered generator class of the kind (what env.settings answers
// in the program).
const framework::SettingsBindingBase* RegisteredSettings(int kind, bool is_importer);

// Runs the administration with the given arguments (without the program name). Returns the exit
// status: 0 success, 1 failure of the command, 2 bad usage.
int RunSuiteCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err, const CliEnvironment& env = {});

}  // namespace vela::tools
