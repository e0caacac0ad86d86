// The suite's program launcher: starts a sibling program with parameters and returns after it
// ended. The program is started directly (no shell), so parameters reach it exactly as given.
//
// While it waits the launcher can ask the caller whether to give up (a run that is cancelled):
// the program is then asked to end (SIGTERM) and, when it has not ended after a grace period,
// ended (SIGKILL). The same happens after the time-out. The program runs in a process group of
// its own and the signals go to the group, so what it started itself ends with it.
//
//   LaunchOptions o;
//   o.cancelled = [&] { return run.Abort(); };
//   LaunchResult r = RunProgram(folder / "webimp", {"-L:" + profile}, o);
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vela::host {

struct LaunchResult {
  bool started = false;
  int exit_code = -1;  // the program's exit status when it ended normally
  int signal = 0;      // the signal that ended it, else 0
  bool timed_out = false;
  bool cancelled = false;  // ended because the caller gave up
  std::string error;       // why it could not be started or waited for
};

struct LaunchOptions {
  // After this long (0 = none) the program is ended.
  std::chrono::seconds timeout{0};
  // Asked now and then while the program runs; true ends it.
  std::function<bool()> cancelled{};
  // How often cancelled is asked.
  std::chrono::milliseconds poll{50};
  // How long a program asked to end may take before it is killed.
  std::chrono::milliseconds grace{2000};
};

// Runs program with args and waits for it; after timeout (0 = none) it is terminated.
LaunchResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        std::chrono::seconds timeout = std::chrono::seconds(0));
LaunchResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const LaunchOptions& options);

}  // namespace vela::host
