// What the tests read back from the suite's logs.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

namespace vela::testing {

// "operation: message" per error-log entry, oldest first.
inline std::vector<std::string> ErrorLines(host::Host& h) {
  std::vector<std::string> lines;
  for (const host::ErrorLogEntry& e : h.Errors().Entries()) {
    lines.push_back(e.operation + ": " + e.message);
  }
  return lines;
}

inline std::vector<std::string> MenuTexts(host::Host& h) {
  std::vector<std::string> texts;
  for (const host::MenuLogEntry& e : h.Menu().Entries()) texts.push_back(e.text);
  return texts;
}

}  // namespace vela::testing
