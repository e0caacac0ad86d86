/*
 * Helpers for connection settings: they map protocols to and from their stored text, give the
 * default port, and check connection names before a connection is stored.
 */
#include "host/Connections.h"

#include <cctype>

#include "host/Names.h"
#include "platform/Text.h"

namespace vela::host {

std::string_view ProtocolName(Protocol p) {
  switch (p) {
    case Protocol::Ftps:
      return "ftps";
    case Protocol::Sftp:
      return "sftp";
    case Protocol::Ftp:
      // Ftp leaves the switch and reaches the return below, which also catches any value outside
      // the enumerators.
      break;
  }
  return "ftp";
}

std::optional<Protocol> ParseProtocol(std::string_view text) {
  // The text is lowered first, so stored texts such as "SFTP" or "Ftps" parse too.
  const std::string t = platform::ToLowerAscii(text);
  if (t.empty() || t == "ftp") return Protocol::Ftp;
  if (t == "ftps") return Protocol::Ftps;
  if (t == "sftp") return Protocol::Sftp;
  return std::nullopt;
}

int DefaultPort(Protocol p) {
  return p == Protocol::Sftp ? 22 : 21;
}

void CheckConnectionNames(const Connection& c) {
  CheckName(c.name, "connection name");
  // An empty program key is allowed and is not checked.
  if (!c.program_key.empty()) CheckName(c.program_key, "program key");
}

}  // namespace vela::host
