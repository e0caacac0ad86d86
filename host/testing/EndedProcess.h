// Test support: the id of a process that has ended, for the names of temporary files a crashed
// run left (host/SafeFile.h tells them by their writer's process id).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace vela::testing {

inline long EndedProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<long>(pid);
}

}  // namespace vela::testing
