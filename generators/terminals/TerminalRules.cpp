/*
 * Builds the run's date text and the line counting characters written as '?' in Windows-1252.
 */
#include "generators/terminals/TerminalRules.h"

#include "platform/Text.h"

namespace vela::generators::terminal {

std::string HeuteText() {
  return platform::FormatLocal("yyyy-mm-dd");
}

std::string ErsetzteZeichenText(size_t replaced, std::string_view file_name) {
  // For 3 and "art.dat" the line begins "3 Zeichen in art.dat".
  return std::to_string(replaced) + " Zeichen in " + std::string(file_name) +
         " sind in Windows-1252 nicht darstellbar und wurden als '?' geschrieben";
}

}  // namespace vela::generators::terminal
