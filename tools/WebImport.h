// The import program that the web-shop export starts before it exports ("webimp -L:PROFILE"):
// it imports every interchange file waiting in VELA_HOME/webimp/PROFILE/eingang/ ("*.json", in
// name order), each as one transaction through the suite's interchange import (tools/SuiteImport.h,
// the same as "vela-suite import"). An imported file moves to erledigt/, a refused one to fehler/
// with the reason in the suite's error log.
//
// The profile is one plain name: ASCII letters, digits, "_", "-" and ".", not starting with ".",
// at most 64 characters; it is used in upper case. Anything else is refused before a path is
// built from it.
//
// Exit status: 0 when every file was imported (or there were none), 1 when a file was refused or
// the suite could not be opened, 2 for unusable arguments.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::tools {

// The profile of "-L:PROFILE" in upper case, or nothing when the argument names no usable one.
std::optional<std::string> WebImportProfile(std::string_view argument);

int RunWebImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vela::tools
