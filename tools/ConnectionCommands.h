// "vela-suite connection": manages the suite's FTP, FTPS and SFTP connections (add, list, show,
// remove). A secret is read from standard input (without echo on a terminal) or from a named
// environment variable, never from an argument, and is never printed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vela::tools {

extern const char* const kConnectionUsage;

// Runs "connection ARGS..." on the suite in VELA_HOME. Returns 0 on success, 1 when the command
// failed, 2 for bad usage (with the usage on err).
extern const char* const kMailAccountUsage;

// vela-suite mail-account add|list|show|remove: the suite's mail accounts, the password into the
// secret store.
int RunMailAccountCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                          std::ostream& err);

int RunConnectionCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err);

}  // namespace vela::tools
