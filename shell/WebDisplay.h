// The display of the interactive runner: a small web server that serves one page drawing the
// open forms, hands the page the newest screen state (long poll on /state) and queues the user's
// actions (POST /event) for the user-interface thread. Its threads never touch a form.
//
// Access: the server listens on 127.0.0.1 unless VELA_HTTP_ADDRESS names another address; every
// request needs the random token of the printed address (query "token" or header
// "X-Vela-Token"); requests whose Host is not the server's own address are refused (against DNS
// rebinding), and so are POSTs from a foreign Origin; nothing changes state through GET. Files
// are served only as the program offered them, by id (GET /download/<id>, platform/Downloads.h).
//
// Load: the server bounds what one client can hold (shell/BoundedServer.h); at most max_polls
// long polls wait at a time, and a further one answers the oldest at once with the current
// state. An event body larger than 256 KiB is refused, whatever its transfer encoding.
//
// End: Finish() tells the page that the program has ended (it then disables itself) before the
// server stops.
//
//   WebDisplay display(app, WebDisplayOptionsFromEnv());
//   if (!display.Start(error)) ...;
//   std::printf("Daten-Export: %s\n", display.Url().c_str());
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Forms.h"
#include "shell/BoundedServer.h"

namespace vela::shell {

struct WebDisplayOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: a free port
  // Further host names the browser may use to reach the server (VELA_HTTP_HOSTS, separated by
  // commas), for example the name of a machine when the address is not loopback.
  std::vector<std::string> extra_hosts{};
  std::string token{};  // empty: a random one
  BoundedServer::Limits limits{};
  size_t max_polls = 32;
};

// VELA_HTTP_ADDRESS, VELA_HTTP_PORT, VELA_HTTP_HOSTS; raises std::invalid_argument on a port
// that is not a number from 0 to 65535.
WebDisplayOptions WebDisplayOptionsFromEnv();

// 32 random bytes as hexadecimal digits.
std::string RandomToken();

class WebDisplay {
 public:
  WebDisplay(platform::TApplication& app, WebDisplayOptions options);
  ~WebDisplay();
  WebDisplay(const WebDisplay&) = delete;
  WebDisplay& operator=(const WebDisplay&) = delete;

  // Binds and serves on a thread of its own; false with a reason when the address is unusable.
  bool Start(std::string& error);
  // Ends every pending long poll and stops the server (also done by the destructor).
  void Stop();
  // Publishes the end of the program, lets a page that is attached fetch it (at most grace),
  // then stops.
  void Finish(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

  // What the server did so far, and how many long polls it answered early to make room.
  BoundedServer::Counters ServerStats() const;
  int64_t PollsAnsweredEarly() const;

  int Port() const;
  const std::string& Token() const;
  // The page's address with the token.
  std::string Url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vela::shell
