// The browser window's server under hostile load, tried against the running program (the runner
// with the shell's test generators, a child process) over real sockets: oversized bodies in every
// transfer encoding, idle and trickling connections, a crowd of long polls, and the end of the
// program as a waiting page sees it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/testing/TempSuite.h"

extern char** environ;

namespace vela::shell {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The runner as a child process on the test's suite, with the address it printed.
class Runner {
 public:
  explicit Runner(const std::filesystem::path& out) : out_(out) {
    const char* argv[] = {DATENEXPORT_SHELLTEST, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    ::setenv("VELA_HTTP_PORT", "0", 1);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    ::unsetenv("VELA_HTTP_PORT");
    posix_spawn_file_actions_destroy(&fa);
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
    for (int i = 0; i < 3000 && pid_ > 0; ++i) {
      std::smatch m;
      const std::string text = ReadText(out_);
      if (std::regex_search(text, m, address)) {
        port_ = std::stoi(m[1]);
        token_ = m[2];
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  ~Runner() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  const std::string& Token() const { return token_; }
  std::string Output() const { return ReadText(out_); }
  // The largest resident size the program reached so far, in KiB (VmHWM).
  int64_t PeakKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
  }
  void Signal(int sig) const { kill(pid_, sig); }
  // The exit status; -1 when it did not end normally within the time.
  int Wait(std::chrono::seconds within) {
    const auto until = Clock::now() + within;
    while (Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  std::filesystem::path out_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
  bool exited_ = false;
};

// One client connection on loopback, non-blocking.
class Conn {
 public:
  explicit Conn(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Conn() {
    if (fd_ >= 0) ::close(fd_);
  }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  bool Ok() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // Sends what the peer takes within the time; the count sent (less than the size when the
  // peer stopped reading or closed).
  size_t Send(std::string_view bytes, std::chrono::milliseconds within = 2000ms) {
    size_t sent = 0;
    const auto until = Clock::now() + within;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      pollfd p{fd_, POLLOUT, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      if (p.revents & (POLLERR | POLLHUP)) break;
    }
    return sent;
  }
  // Reads what arrives within the time, until the peer closes or a whole response is there.
  std::string ReadResponse(std::chrono::milliseconds within) {
    const auto until = Clock::now() + within;
    while (!Complete()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[8192];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      in_.append(buf, static_cast<size_t>(n));
    }
    return in_;
  }
  // Whether the peer has closed the connection (waits up to the time for it).
  bool ClosedByPeer(std::chrono::milliseconds within) {
    const auto until = Clock::now() + within;
    while (!closed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[8192];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) closed_ = true;
      if (n > 0) in_.append(buf, static_cast<size_t>(n));
    }
    return closed_;
  }
  const std::string& Received() const { return in_; }

 private:
  // A status line, headers and, with Content-Length, the whole body.
  bool Complete() const {
    const size_t end = in_.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const std::regex length(R"(Content-Length: (\d+))", std::regex::icase);
    std::smatch m;
    const std::string head = in_.substr(0, end);
    if (!std::regex_search(head, m, length)) return true;
    return in_.size() >= end + 4 + std::stoul(m[1]);
  }
  int fd_ = -1;
  std::string in_;
  bool closed_ = false;
};

int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return -1;
  return std::stoi(response.substr(9, 3));
}

std::string BodyOf(const std::string& response) {
  const size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

class WebDisplayLoadTest : public ::testing::Test {
 protected:
  std::string Host() const { return "127.0.0.1:" + std::to_string(runner.Port()); }
  std::string Get(const std::string& path) const {
    return "GET " + path + " HTTP/1.1\r\nHost: " + Host() + "\r\nX-Vela-Token: " + runner.Token() +
           "\r\n\r\n";
  }
  // The token holder's own request on a fresh connection; its response or nothing.
  std::optional<std::string> Ask(const std::string& request, std::chrono::milliseconds within) {
    Conn c(runner.Port());
    if (!c.Ok() || c.Send(request, within) != request.size()) return std::nullopt;
    const std::string r = c.ReadResponse(within);
    if (StatusOf(r) < 0) return std::nullopt;
    return r;
  }
  nlohmann::json State(int64_t since = -1) {
    std::optional<std::string> r = Ask(Get("/state?since=" + std::to_string(since)), 5000ms);
    if (!r || StatusOf(*r) != 200) return {};
    return nlohmann::json::parse(BodyOf(*r), nullptr, false);
  }
  std::string EventPost(int64_t form) const {
    const std::string body =
        R"({"form":)" + std::to_string(form) + R"(,"control":"","event":"key","value":"F5"})";
    return "POST /event HTTP/1.1\r\nHost: " + Host() + "\r\nX-Vela-Token: " + runner.Token() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }

  vela::testing::TempSuite suite;
  Runner runner{suite.dir() / "runner.txt"};
};

TEST_F(WebDisplayLoadTest, OversizedBodiesAreRefusedInEveryTransferEncoding) {
  ASSERT_TRUE(runner.Started()) << runner.Output();
  const int64_t peak_before = runner.PeakKiB();
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    const char* what;
    std::string head;
    bool chunked;
  };
  const std::string common = "Host: " + Host() + "\r\nX-Vela-Token: " + runner.Token() +
                             "\r\nContent-Type: application/json\r\n";
  const Case cases[] = {
      {"chunked event", "POST /event HTTP/1.1\r\n" + common + "Transfer-Encoding: chunked\r\n\r\n",
       true},
      {"declared length", "POST /event HTTP/1.1\r\n" + common + "Content-Length: 104857600\r\n\r\n",
       false},
      {"chunked body on a poll",
       "GET /state?since=-1 HTTP/1.1\r\n" + common + "Transfer-Encoding: chunked\r\n\r\n", true},
      {"chunked without the token",
       "POST /event HTTP/1.1\r\nHost: " + Host() +
           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Conn conn(runner.Port());
    ASSERT_TRUE(conn.Ok());
    ASSERT_EQ(conn.Send(c.head), c.head.size());
    // 100 MB, as long as the server takes it.
    size_t sent = 0;
    for (int i = 0; i < 100; ++i) {
      std::string piece = megabyte;
      if (c.chunked) piece = "100000\r\n" + megabyte + "\r\n";
      const size_t n = conn.Send(piece, 1000ms);
      sent += n;
      if (n < piece.size()) break;
    }
    EXPECT_LT(sent, size_t{16} << 20) << "the server went on reading";
    const std::string response = conn.ReadResponse(3000ms);
    const int status = StatusOf(response);
    // Refused with an answer, or (a body on a route without one) the connection closed.
    if (status >= 0) {
      EXPECT_THAT(status, ::testing::AnyOf(400, 403, 413)) << response;
    }
    EXPECT_TRUE(conn.ClosedByPeer(5000ms));
  }
  const int64_t peak_after = runner.PeakKiB();
  std::printf("[ figures  ] peak resident size %lld KiB before, %lld KiB after 4 x 100 MB\n",
              static_cast<long long>(peak_before), static_cast<long long>(peak_after));
  EXPECT_LT(peak_after - peak_before, 24 * 1024) << "the server grew";
  // It still serves.
  EXPECT_TRUE(State().contains("version"));
}

TEST_F(WebDisplayLoadTest, TheUserIsServedWhileIdleTricklingAndPollingConnectionsAreOpen) {
  ASSERT_TRUE(runner.Started()) << runner.Output();
  // The main window is drawn shortly after the server answers; wait for it under load.
  nlohmann::json first;
  for (const auto until = std::chrono::steady_clock::now() + 20s;;) {
    first = State();
    if (first.contains("version") && first.contains("screen") &&
        first["screen"].contains("forms") && !first["screen"]["forms"].empty())
      break;
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "no window drawn\n" << runner.Output();
    std::this_thread::sleep_for(50ms);
  }
  const int64_t version = first["version"];
  const int64_t main_form = first["screen"]["forms"][0]["id"];

  std::vector<std::unique_ptr<Conn>> idle, trickle, polls;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<Conn>(runner.Port()));
  for (int i = 0; i < 40; ++i) {
    trickle.push_back(std::make_unique<Conn>(runner.Port()));
    trickle.back()->Send("GET /state?since=-1 HTTP/1.1\r\n");
  }
  const std::string poll = Get("/state?since=" + std::to_string(version));
  for (int i = 0; i < 200; ++i) {
    polls.push_back(std::make_unique<Conn>(runner.Port()));
    polls.back()->Send(poll);
  }
  for (const auto* group : {&idle, &trickle, &polls}) {
    for (const auto& c : *group) ASSERT_TRUE(c->Ok());
  }
  // The trickling clients send a header byte every half second, never finishing.
  std::atomic<bool> trickling{true};
  std::thread trickler([&] {
    while (trickling) {
      for (const auto& c : trickle) c->Send("X", 10ms);
      std::this_thread::sleep_for(500ms);
    }
  });

  // The token holder, while all of that is open: a state fetch and an event, each answered.
  std::this_thread::sleep_for(300ms);
  const auto asked = Clock::now();
  std::optional<std::string> state = Ask(Get("/state?since=-1"), 5000ms);
  const auto state_answered = Clock::now();
  std::optional<std::string> event = Ask(EventPost(main_form), 5000ms);
  const auto event_answered = Clock::now();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(StatusOf(*state), 200);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(StatusOf(*event), 200) << *event;

  // The crowd of polls: all but the newest few were answered with the current state.
  int answered = 0;
  for (const auto& c : polls) {
    if (StatusOf(c->ReadResponse(50ms)) == 200) ++answered;
  }
  EXPECT_GE(answered, 200 - 32);
  // The trickling and the idle connections are ended by the header time-out.
  int trickle_closed = 0, idle_closed = 0;
  for (const auto& c : trickle) trickle_closed += c->ClosedByPeer(10000ms) ? 1 : 0;
  for (const auto& c : idle) idle_closed += c->ClosedByPeer(2000ms) ? 1 : 0;
  trickling = false;
  trickler.join();
  EXPECT_EQ(trickle_closed, 40);
  EXPECT_EQ(idle_closed, 200);

  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  std::printf(
      "[ figures  ] 200 idle + 40 trickling + 200 polling connections open: state answered after "
      "%lld ms, event after %lld ms; %d polls answered early; trickling closed %d/40, idle "
      "%d/200\n",
      static_cast<long long>(duration_cast<milliseconds>(state_answered - asked).count()),
      static_cast<long long>(duration_cast<milliseconds>(event_answered - state_answered).count()),
      answered, trickle_closed, idle_closed);
}

TEST_F(WebDisplayLoadTest, AWaitingPageLearnsThatTheProgramEnded) {
  ASSERT_TRUE(runner.Started()) << runner.Output();
  const nlohmann::json first = State();
  ASSERT_TRUE(first.contains("version"));
  Conn page(runner.Port());
  page.Send(Get("/state?since=" + std::to_string(first["version"].get<int64_t>())));
  // Time for the server to take the poll in; a loaded machine needs more than an idle one.
  std::this_thread::sleep_for(500ms);
  runner.Signal(SIGTERM);
  const std::string response = page.ReadResponse(20000ms);
  ASSERT_EQ(StatusOf(response), 200) << response;
  const nlohmann::json last = nlohmann::json::parse(BodyOf(response), nullptr, false);
  ASSERT_TRUE(last.is_object() && last.contains("screen")) << response;
  EXPECT_EQ(last["screen"].value("ended", false), true) << response;
  EXPECT_EQ(runner.Wait(10s), 0) << runner.Output();
}

}  // namespace
}  // namespace vela::shell
