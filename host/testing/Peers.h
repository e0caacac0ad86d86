// Test support for real servers on loopback: free ports, child processes stopped by their PID,
// and a system user for logins. Tests run as root (as CI does); a peer that cannot start raises,
// so that its test fails rather than passes unseen.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vela::testing {

// A TCP port on 127.0.0.1 that was free a moment ago.
inline int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (s >= 0) ::close(s);
    throw std::runtime_error("no free port");
  }
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool Accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Runs argv to its end with input on its standard input; returns its exit status (-1 when it
// did not exit normally). Output goes to /dev/null unless output is given.
inline int RunTool(const std::vector<std::string>& argv, const std::string& input = {},
                   std::string* output = nullptr) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    // Only the standard descriptors go on: a program that leaves a daemon behind (pg_ctl)
    // must not hand it the output pipe, or reading to its end would wait for the daemon.
    for (int fd : {in[0], in[1], out[0], out[1], devnull})
      if (fd > 2) ::close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
  }
  ::close(in[1]);
  char buf[4096];
  std::string text;
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  if (output) *output = text;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A long-running child (a server) with its output in a log file; stopped by its PID (and the
// processes it forked, which share its process group) at the end.
class Child {
 public:
  // env: "NAME=VALUE" settings added to the child's environment.
  Child(const std::vector<std::string>& argv, const std::filesystem::path& log,
        const std::vector<std::string>& env = {})
      : log_(log) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::setpgid(0, 0);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Waits until the child accepts connections on port; raises with its log when it does not.
  void WaitForPort(int port) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (!Running()) throw std::runtime_error("server exited during start: " + Log());
      if (Accepts(port)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("server did not accept connections: " + Log());
  }
  // Ends the processes the server forked for its sessions (their connections drop), leaving the
  // server itself running.
  void KillSessions() {
    for (pid_t p : Descendants(pid_)) ::kill(p, SIGKILL);
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (!Running()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static std::vector<pid_t> Descendants(pid_t root) {
    std::vector<pid_t> out, frontier = {root};
    while (!frontier.empty()) {
      pid_t parent = frontier.back();
      frontier.pop_back();
      for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
          pid_t child = static_cast<pid_t>(std::stol(name));
          out.push_back(child);
          frontier.push_back(child);
        }
      }
    }
    return out;
  }

  std::filesystem::path log_;
  pid_t pid_ = -1;
};

// A system user made for one test, with a login shell from /etc/shells and its home in home;
// removed again at the end.
class SystemUser {
 public:
  SystemUser(const std::filesystem::path& home, const std::string& password) : home_(home) {
    std::random_device rd;
    name_ = "velat" + std::to_string(rd() % 1000000);
    std::filesystem::create_directories(home);
    int rc = -1;
    // useradd waits for no lock: tests running side by side retry.
    for (int attempt = 0; attempt < 50 && rc != 0; ++attempt) {
      rc = RunTool({"/usr/sbin/useradd", "-M", "-d", home.string(), "-s", "/bin/sh", name_});
      if (rc == 9) name_ += "x";  // name taken
      if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (rc != 0) throw std::runtime_error("useradd failed with status " + std::to_string(rc));
    created_ = true;
    // The password goes through standard input, never a command line.
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (RunTool({"/usr/sbin/chpasswd"}, name_ + ":" + password + "\n") == 0) break;
      if (attempt == 49) throw std::runtime_error("chpasswd failed");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string ids;
    RunTool({"/usr/bin/id", "-u", name_}, {}, &ids);
    uid_ = static_cast<uid_t>(std::stoul(ids));
    if (::chown(home.c_str(), uid_, static_cast<gid_t>(-1)) != 0)
      throw std::runtime_error("chown of the test user's home failed");
  }
  ~SystemUser() {
    if (!created_) return;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (RunTool({"/usr/sbin/userdel", name_}) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  SystemUser(const SystemUser&) = delete;
  SystemUser& operator=(const SystemUser&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& home() const { return home_; }
  uid_t uid() const { return uid_; }

 private:
  std::filesystem::path home_;
  std::string name_;
  uid_t uid_ = 0;
  bool created_ = false;
};

}  // namespace vela::testing
