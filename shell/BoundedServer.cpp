#include "shell/BoundedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace vela::shell {

namespace {

using Clock = std::chrono::steady_clock;

// Runs every connection on a thread of its own; finished threads are joined at the next
// connection and all of them at shutdown.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    Reap();
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([this, &w, fn = std::move(fn)] {
      fn();
      std::lock_guard done(mutex_);
      w.finished = true;
    });
  }

  void shutdown() override {
    std::list<Worker> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(workers_);
    }
    for (Worker& w : all) w.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  void Reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::list<Worker> workers_;
};

int MillisUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60'000));
}

void AddressOf(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

struct BoundedServer::Connection {
  int fd = -1;
  bool in_request = false;  // headers complete, response not yet written: never pushed out
  bool pushed_out = false;
  bool close_after = false;
};

thread_local BoundedServer::Connection* BoundedServer::current_ = nullptr;

// The connection's bytes, read through a small buffer, with the request's deadline and byte
// budget applied to every read.
class BoundedServer::Stream : public httplib::Stream {
 public:
  Stream(const BoundedServer& server, Connection& c) : server_(server), c_(c) {}

  // The request line and headers must arrive by deadline.
  void BeginHeaders(Clock::time_point deadline) {
    deadline_ = deadline;
    budget_ = server_.limits_.max_header_bytes;
  }
  // The body, if any, must arrive within the body time-out from now.
  void BeginBody() {
    deadline_ = Clock::now() + server_.limits_.body_timeout;
    budget_ = server_.limits_.max_body_bytes;
  }
  // Waits up to timeout for the first byte of a next request.
  bool WaitForRequest(std::chrono::milliseconds timeout) {
    if (pos_ < len_) return true;
    return Wait(POLLIN, static_cast<int>(timeout.count()));
  }
  bool OverLimit() const { return over_limit_; }

  bool is_readable() const override {
    if (pos_ < len_) return true;
    return const_cast<Stream*>(this)->WaitForInput();
  }
  bool is_writable() const override {
    return Wait(POLLOUT, static_cast<int>(server_.limits_.write_timeout.count()));
  }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_) {
      const ssize_t n = Fill();
      if (n <= 0) return n;
    }
    const size_t n = std::min(size, len_ - pos_);
    std::copy_n(buffer_ + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      const ssize_t n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getpeername(c_.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) AddressOf(a, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) AddressOf(a, ip, port);
  }
  socket_t socket() const override { return c_.fd; }

 private:
  // Waits for the events on the connection, or for the server's stop; false on time-out, stop
  // or error.
  // Writing is not cut short by the stop: an answer being written (the last state of the screen)
  // still reaches its client, within the write time-out.
  bool Wait(short events, int timeout_ms) const {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const bool stoppable = (events & POLLIN) != 0;
    for (;;) {
      pollfd fds[2] = {{c_.fd, events, 0}, {server_.stop_pipe_[0], POLLIN, 0}};
      const int r = ::poll(fds, stoppable ? 2 : 1, MillisUntil(until));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || (stoppable && fds[1].revents != 0)) return false;
      return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
  }

  bool WaitForInput() {
    if (Clock::now() >= deadline_) {
      over_limit_ = true;
      return false;
    }
    if (Wait(POLLIN, MillisUntil(deadline_))) return true;
    if (Clock::now() >= deadline_) over_limit_ = true;
    return false;
  }

  // Reads what has arrived, within the budget: the count, 0 at the end, -1 on a failure or limit.
  ssize_t Fill() {
    if (budget_ == 0) {
      over_limit_ = true;
      return -1;
    }
    if (!WaitForInput()) return -1;
    for (;;) {
      const ssize_t n = ::recv(c_.fd, buffer_, std::min(sizeof buffer_, budget_), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? -1 : 0;
      budget_ -= static_cast<size_t>(n);
      pos_ = 0;
      len_ = static_cast<size_t>(n);
      return n;
    }
  }

  const BoundedServer& server_;
  Connection& c_;
  char buffer_[4096];
  size_t pos_ = 0, len_ = 0;
  Clock::time_point deadline_{};
  size_t budget_ = 0;
  bool over_limit_ = false;
};

BoundedServer::BoundedServer(Limits limits) : limits_(limits) {
  if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  new_task_queue = [] { return new ThreadPerConnection(); };
  // The library's default adds SO_REUSEPORT, with which a second program binds a port that is
  // taken and silently shares its connections; a taken port must be an error.
  set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // After a refused request its unread rest would be taken for the next one: such a
  // connection ends with the answer.
  set_logger([](const httplib::Request&, const httplib::Response& res) {
    if (res.status >= 400 && current_) current_->close_after = true;
  });
  set_keep_alive_max_count(limits_.max_requests);
  set_keep_alive_timeout(std::max<time_t>(
      1, std::chrono::duration_cast<std::chrono::seconds>(limits_.idle_timeout).count()));
}

BoundedServer::~BoundedServer() {
  for (int fd : stop_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

int BoundedServer::Bind(const std::string& address, int port) {
  errno = 0;
  const int bound =
      port == 0 ? bind_to_any_port(address) : (bind_to_port(address, port) ? port : -1);
  if (bound <= 0) return -1;
  // The library listens with a queue of 5; a burst of clients would see refused connections.
  ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

void BoundedServer::CloseAfterResponse(httplib::Response& res) {
  if (current_) current_->close_after = true;
  res.set_header("Connection", "close");
}

void BoundedServer::Shutdown() {
  if (!stopping_.exchange(true)) {
    const char byte = 1;
    // The pipe stays readable from now on: every wait of every connection ends.
    [[maybe_unused]] const ssize_t n = ::write(stop_pipe_[1], &byte, 1);
  }
  stop();
}

BoundedServer::Counters BoundedServer::Stats() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

bool BoundedServer::Admit(Connection& c) {
  std::lock_guard lock(mutex_);
  ++counters_.accepted;
  size_t live = 0;
  for (const Connection* other : connections_) live += other->pushed_out ? 0 : 1;
  if (live >= limits_.max_connections) {
    auto oldest = std::find_if(connections_.begin(), connections_.end(),
                               [](Connection* o) { return !o->in_request && !o->pushed_out; });
    if (oldest == connections_.end()) {
      ++counters_.refused;
      return false;
    }
    (*oldest)->pushed_out = true;
    ::shutdown((*oldest)->fd, SHUT_RDWR);
    ++counters_.pushed_out;
  }
  connections_.push_back(&c);
  counters_.open = static_cast<int64_t>(connections_.size());
  return true;
}

void BoundedServer::Leave(Connection& c) {
  std::lock_guard lock(mutex_);
  connections_.remove(&c);
  counters_.open = static_cast<int64_t>(connections_.size());
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  const auto accepted = Clock::now();
  Connection c{.fd = sock};
  bool ret = false;
  if (Admit(c)) {
    Stream strm(*this, c);
    current_ = &c;
    for (size_t served = 0; served < limits_.max_requests && !stopping_; ++served) {
      auto deadline = accepted + limits_.header_timeout;
      if (served > 0) {
        if (!strm.WaitForRequest(limits_.idle_timeout)) break;
        deadline = Clock::now() + limits_.header_timeout;
      }
      strm.BeginHeaders(deadline);
      bool connection_closed = false;
      const bool last = served + 1 == limits_.max_requests || stopping_;
      ret = process_request(strm, last, connection_closed, [&](httplib::Request&) {
        strm.BeginBody();
        std::lock_guard lock(mutex_);
        c.in_request = true;
      });
      bool pushed_out = false;
      {
        std::lock_guard lock(mutex_);
        c.in_request = false;
        pushed_out = c.pushed_out;
        if (strm.OverLimit()) ++counters_.over_limit;
      }
      if (!ret || connection_closed || c.close_after || pushed_out || strm.OverLimit()) break;
    }
    current_ = nullptr;
    Leave(c);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ret;
}

}  // namespace vela::shell
