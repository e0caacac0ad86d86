// The suite's program launcher: starts a sibling program with parameters and returns after it
// ended. The program is started directly (no shell), so parameters reach it exactly as given.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vela::host {

struct LaunchResult {
  bool started = false;
  int exit_code = -1;  // the program's exit status when it ended normally
  int signal = 0;      // the signal that ended it, else 0
  bool timed_out = false;
  std::string error;  // why it could not be started or waited for
};

// Runs program with args and waits for it; after timeout (0 = none) it is terminated.
LaunchResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        std::chrono::seconds timeout = std::chrono::seconds(0));

}  // namespace vela::host
