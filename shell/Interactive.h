// The interactive runner: the main window in the browser. Opens the suite, shows the main window,
// starts the display (web server on loopback) and prints its address with the access token on
// standard output, then runs the message loop until ESC (or SIGINT/SIGTERM) ends the program.
#pragma once

#include <string>
#include <vector>

#include "host/Logs.h"

namespace vela::shell {

// Shows the suite's catalogue messages as message boxes while installed (interactive mode).
class MessageBoxDisplay {
 public:
  explicit MessageBoxDisplay(host::Messages& msgs);
  ~MessageBoxDisplay();
  MessageBoxDisplay(const MessageBoxDisplay&) = delete;
  MessageBoxDisplay& operator=(const MessageBoxDisplay&) = delete;

 private:
  host::Messages& msgs_;
};

// Returns the exit status: 0 after ESC or a stop signal, 1 when the suite or the display could
// not be opened.
int RunInteractive(const std::vector<std::string>& params);

}  // namespace vela::shell
