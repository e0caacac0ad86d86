/*
 * Starts a program with posix_spawn in a new process group it leads, then waits for it: blocking
 * when neither a timeout nor a callback is set, else polling waitpid with WNOHANG. On timeout or
 * cancellation EndProgram sends SIGTERM to the group, polls through the grace period, then sends
 * SIGKILL, and reaps the child either way. The final wait status fills the result's exit code or
 * signal.
 */
#include "host/Launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// The parent's environment, handed unchanged to the program.
extern char** environ;

namespace vela::host {

namespace {

using Clock = std::chrono::steady_clock;

// Asks the program to end, waits the grace period, then kills it; reaps it either way. The
// signals go to the program's process group, so that what it started itself (a shell script's
// children) ends with it.
void EndProgram(pid_t pid, std::chrono::milliseconds grace, int& status) {
  ::kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + grace;
  for (;;) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) return;
    // A wait error other than EINTR ends the wait without sending SIGKILL.
    if (w < 0 && errno != EINTR) return;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

LaunchResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        std::chrono::seconds timeout) {
  // This form gives a 500 ms grace instead of the options' default.
  LaunchOptions o;
  o.timeout = timeout;
  o.grace = std::chrono::milliseconds(500);
  return RunProgram(program, args, o);
}

LaunchResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const LaunchOptions& options) {
  LaunchResult r;
  std::vector<char*> argv;
  std::string prog = program.string();
  argv.push_back(prog.data());
  // argv needs non-const pointers, so args is copied; prog and copy must outlive posix_spawn.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A process group of its own, led by the program.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attr, 0);
  // posix_spawn does not search PATH and returns its error rather than setting errno.
  int rc = ::posix_spawn(&pid, prog.c_str(), nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    r.error = "cannot start " + prog + ": " + std::strerror(rc);
    return r;
  }
  r.started = true;
  const bool polling = options.timeout.count() > 0 || options.cancelled != nullptr;
  const auto deadline = Clock::now() + options.timeout;
  int status = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &status, polling ? WNOHANG : 0);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      r.error = std::string("cannot wait for ") + prog + ": " + std::strerror(errno);
      return r;
    }
    if (w != 0) continue;  // interrupted
    if (options.timeout.count() > 0 && Clock::now() >= deadline) {
      EndProgram(pid, options.grace, status);
      r.timed_out = true;
      break;
    }
    if (options.cancelled && options.cancelled()) {
      EndProgram(pid, options.grace, status);
      r.cancelled = true;
      break;
    }
    std::this_thread::sleep_for(options.poll);
  }
  // For a timed-out sleep the status shows signal SIGTERM and exit_code stays -1.
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace vela::host
