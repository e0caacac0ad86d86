// The display's HTTP server: cpp-httplib's server with the work one client can hold bounded, so
// that idle, slow or oversized requests cannot keep the user's own requests waiting.
//
// - Every connection is served on a thread of its own (a shared pool would let a few idle clients
//   hold every thread), up to max_connections at a time; a connection beyond that first pushes
//   out the oldest one that has not yet sent a complete request, else it is closed at once.
// - A request's line and headers must arrive within header_timeout of its first byte (of the
//   connection's start for the first request), whatever the pace of the bytes, and within
//   max_header_bytes; its body within body_timeout and max_body_bytes, for every transfer
//   encoding (the library checks only Content-Length). A connection that breaks a limit is closed.
// - A kept-alive connection waits idle_timeout for its next request and serves at most
//   max_requests of them.
//
//   BoundedServer server(BoundedServer::Limits{});
//   server.Get("/", handler);                    // the usual cpp-httplib routes
//   int port = server.Bind("127.0.0.1", 0);
//   std::thread t([&] { server.listen_after_bind(); });
//   ...
//   server.Shutdown();                           // ends waiting connections at once
//   t.join();
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

namespace vela::shell {

class BoundedServer : public httplib::Server {
 public:
  struct Limits {
    std::chrono::milliseconds header_timeout{4000};
    std::chrono::milliseconds body_timeout{10000};
    std::chrono::milliseconds idle_timeout{15000};
    std::chrono::milliseconds write_timeout{5000};
    size_t max_header_bytes = 16 * 1024;
    size_t max_body_bytes = 260 * 1024;
    size_t max_requests = 100;
    size_t max_connections = 512;
  };

  // What the server did so far (for tests and the operator).
  struct Counters {
    int64_t accepted = 0;
    int64_t pushed_out = 0;  // closed to make room for a newer connection
    int64_t refused = 0;     // closed at once: every connection was busy with a request
    int64_t over_limit = 0;  // closed for a time or size limit
    int64_t open = 0;
  };

  explicit BoundedServer(Limits limits);
  ~BoundedServer() override;

  // Binds to the address and port (0: a free one) with a listen queue long enough for a burst of
  // connections; the bound port, or -1 with errno set (EADDRINUSE: the port is taken, also by
  // another program of ours).
  int Bind(const std::string& address, int port);

  // From a handler: the connection of the request being handled is closed after its response
  // (the response says so). For answers that leave the request's body unread.
  static void CloseAfterResponse(httplib::Response& res);

  // Stops listening and ends every connection that waits for input. Handlers that wait for
  // something else must be woken by their owner.
  void Shutdown();

  Counters Stats() const;

 private:
  struct Connection;
  class Stream;

  bool process_and_close_socket(socket_t sock) override;
  // Registers a new connection; false when it must be closed at once.
  bool Admit(Connection& c);
  void Leave(Connection& c);

  // The connection this thread serves.
  static thread_local Connection* current_;

  Limits limits_;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::list<Connection*> connections_;  // oldest first
  Counters counters_;
};

}  // namespace vela::shell
