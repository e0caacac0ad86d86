// Test support: another process that holds the suite database locked for writing, as a long
// booking of another program does: the sqlite3 shell in a write transaction (BEGIN EXCLUSIVE)
// until Release() or the object's end. Readers go on; every writer waits.
//
//   SuiteLock lock(suite.home() / "suite.db");
//   ... a run ...
//   lock.Release();
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vela::testing {

class SuiteLock {
 public:
  explicit SuiteLock(const std::filesystem::path& database) {
    // Close-on-exec: no other child may keep the shell's input open past Release.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      for (int fd : {in[0], in[1], out[0], out[1], devnull}) ::close(fd);
      ::execl("/usr/bin/sqlite3", "sqlite3", "-batch", database.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    // ".shell" writes straight to the pipe once the transaction holds the lock.
    const std::string script = "BEGIN EXCLUSIVE;\n.shell echo gesperrt\n";
    std::string answer;
    if (::write(in_, script.data(), script.size()) == static_cast<ssize_t>(script.size())) {
      char c;
      while (answer.find("gesperrt") == std::string::npos && ::read(out[0], &c, 1) == 1)
        answer += c;
    }
    ::close(out[0]);
    if (answer.find("gesperrt") == std::string::npos) {
      Release();
      throw std::runtime_error("the sqlite3 shell did not lock " + database.string());
    }
  }
  ~SuiteLock() { Release(); }
  SuiteLock(const SuiteLock&) = delete;
  SuiteLock& operator=(const SuiteLock&) = delete;

  // Ends the transaction (rolled back) and the shell.
  void Release() {
    if (in_ >= 0) {
      ::close(in_);  // end of input: the shell ends, its transaction is rolled back
      in_ = -1;
    }
    if (pid_ > 0) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
};

}  // namespace vela::testing
