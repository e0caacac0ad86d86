// What `datenexport --help` prints, and the list of generators an unknown name is answered with.
// Both read the suite only (its kind tables name the generators); neither writes to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vela::shell {

// "--help", "-h" (also with '/'), "-?" or "/?" among the parameters.
bool IsHelpRequest(const std::vector<std::string>& params);

// The scheduler names and captions of the registered generators of one mode that the installed
// suite knows, one per line ("  MDEDAUDE      MDE Daude"); empty when there is none.
std::string GeneratorList(bool importer);

// The help: how to start the program, the switches, the exit statuses, the environment with the
// suite's folder (home), and the generators (GeneratorList of both modes) when a suite is
// installed; without one (suite_note says why) the note instead.
std::string HelpText(const std::filesystem::path& home, bool suite_installed,
                     const std::string& suite_note);

}  // namespace vela::shell
