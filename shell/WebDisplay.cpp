/*
 * Serves the display over HTTP with cpp-httplib. Start registers Gate, which runs before every
 * route, and then the routes; it binds, derives the accepted Host values from the bound port and
 * serves on its own thread. State hands out screen states by long poll, keeping its waiters in a
 * bounded list under polls_mutex. Event reads, checks and de-duplicates a user action before
 * posting it to the application. Finish publishes the end and waits for an attached page to fetch
 * it, and Stop wakes the waiters, shuts the server down and joins the thread.
 */
#include "shell/WebDisplay.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/Downloads.h"
#include "platform/Text.h"
#include "shell/WebAssets.h"

namespace vela::shell {

namespace {

constexpr const char* kTokenHeader = "X-Vela-Token";
// How long a long poll waits for a new screen state.
constexpr std::chrono::seconds kPollTimeout{20};
// The same limit bounds the server's payload length, set in Start, and the body that Event reads
// itself.
constexpr size_t kMaxEventBytes = 256 * 1024;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Unequal lengths return at once. For equal ones every byte is visited and differences are only
// ORed, so the time does not depend on where the first mismatch lies.
bool EqualConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

// Only ASCII letters change: "LocalHost:8080" becomes "localhost:8080", and other bytes stay as
// they are.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

bool IsLoopback(const std::string& address) {
  return address == "127.0.0.1" || address == "localhost" || address.rfind("127.", 0) == 0;
}

void NoStore(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
}

// A refused request may have left its body unread: its connection ends with the answer.
void Refuse(httplib::Response& res, int status, const char* why) {
  res.status = status;
  NoStore(res);
  res.set_content(why, "text/plain; charset=utf-8");
  BoundedServer::CloseAfterResponse(res);
}

// Where an event comes from: the page (a random name per page load) and its number there. A page
// sends its events one at a time and repeats one whose answer it did not get; the number lets
// the server take each event once.
struct EventOrigin {
  std::string page;
  int64_t seq = 0;
};

// A display event: {"form": id, "control": name, "event": name, "value": any}, optionally with
// "page" and "seq".
bool ParseEvent(const std::string& body, platform::TUiMessage& m, EventOrigin& origin) {
  // With no callback and exceptions off, malformed JSON yields a discarded value instead of
  // throwing.
  platform::Json j = platform::Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  // "page" needs an integer "seq" beside it, or the whole event is refused. A "seq" without "page"
  // is ignored and leaves the event without an origin.
  if (j.contains("page")) {
    if (!j["page"].is_string() || !j.contains("seq") || !j["seq"].is_number_integer()) {
      return false;
    }
    origin.page = j["page"].get<std::string>();
    origin.seq = j["seq"].get<int64_t>();
    if (origin.page.empty() || origin.page.size() > 64) return false;
  }
  if (!j.contains("form") || !j["form"].is_number_integer()) return false;
  if (!j.contains("event") || !j["event"].is_string()) return false;
  m.form = j["form"].get<int64_t>();
  m.event = j["event"].get<std::string>();
  if (j.contains("control")) {
    if (!j["control"].is_string()) return false;
    m.control = j["control"].get<std::string>();
  }
  if (j.contains("value")) m.value = j["value"];
  // The form id must be above 0, the event name 1 to 32 bytes and the control name at most 128
  // bytes (empty when absent); "value" may be any JSON.
  return m.form > 0 && !m.event.empty() && m.event.size() <= 32 && m.control.size() <= 128;
}

// The Content-Disposition of a download: an ASCII name for every browser, and the file's own
// name percent-encoded (RFC 6266) for those that read it.
std::string Disposition(const std::string& file_name) {
  // Bytes other than letters, digits, '.', '-' and '_' become %XX, so "Plan ä.xlsx" gives
  // "Plan%20%C3%A4.xlsx".
  std::string encoded;
  static const char* digits = "0123456789ABCDEF";
  for (const char ch : file_name) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += digits[c >> 4];
      encoded += digits[c & 15];
    }
  }
  return "attachment; filename=\"" + platform::AsciiFileName(file_name) + "\"; filename*=UTF-8''" +
         encoded;
}

const char* DownloadType(const std::filesystem::path& file) {
  // The extension is compared without regard to case, so ".XLSX" also gets the spreadsheet type.
  if (Lower(file.extension().string()) == ".xlsx") {
    return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  return "application/octet-stream";
}

}  // namespace

WebDisplayOptions WebDisplayOptionsFromEnv() {
  WebDisplayOptions o;
  if (std::string a = Env("VELA_HTTP_ADDRESS"); !a.empty()) o.address = a;
  // ParseInt falls back to -1, so text that is no number is refused just like an out-of-range
  // port.
  if (std::string p = Env("VELA_HTTP_PORT"); !p.empty()) {
    const int64_t port = platform::ParseInt(p, -1);
    if (port < 0 || port > 65535) {
      throw std::invalid_argument("VELA_HTTP_PORT ist keine Portnummer: " + p);
    }
    o.port = static_cast<int>(port);
  }
  const std::string hosts = Env("VELA_HTTP_HOSTS");
  size_t start = 0;
  // " Box , ,srv:8080" gives "box" and "srv:8080": pieces are trimmed of spaces and lower-cased,
  // and empty ones are skipped.
  while (start < hosts.size()) {
    size_t comma = hosts.find(',', start);
    if (comma == std::string::npos) comma = hosts.size();
    std::string h = hosts.substr(start, comma - start);
    h.erase(0, h.find_first_not_of(' '));
    h.erase(h.find_last_not_of(' ') + 1);
    if (!h.empty()) o.extra_hosts.push_back(Lower(h));
    start = comma + 1;
  }
  return o;
}

std::string RandomToken() {
  unsigned char bytes[32];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted. The loop goes on until all 32
  // bytes are there and throws on any other error.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for the access token");
    }
    got += static_cast<size_t>(n);
  }
  // Two lower-case hex digits per byte give 64 characters.
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

struct WebDisplay::Impl {
  // A waiting long poll; answered early when it is the oldest and a newer one needs its place.
  struct Poll {
    // A newer poll sets this under polls_mutex, but WaitNewer's predicate reads it without that
    // lock, hence atomic.
    std::atomic<bool> answer_now{false};
  };

  platform::TApplication& app;
  WebDisplayOptions options;
  BoundedServer server;
  std::thread thread;
  int port = 0;
  // Filled in Start after binding and before the serving thread starts; request threads only read
  // it.
  std::vector<std::string> allowed_hosts;  // "name:port", lower case

  std::mutex polls_mutex;
  // The Polls live on the stack of State calls, and each call removes its own before returning.
  std::list<Poll*> polls;  // oldest first
  int64_t polls_answered_early = 0;
  std::chrono::steady_clock::time_point last_poll{};
  // Set when a poll returns after the screen ended; Finish stops waiting once it is set.
  bool end_delivered = false;

  std::mutex events_mutex;
  std::map<std::string, int64_t> last_seq;  // per page: the newest event taken

  // Whether the event is new (and now taken); false for a repetition.
  bool TakeOnce(const EventOrigin& origin) {
    // Events without a page are never taken as repetitions.
    if (origin.page.empty()) return true;
    std::lock_guard lock(events_mutex);
    auto it = last_seq.find(origin.page);
    // A seq at or below the newest one taken counts as repeated, and so does an older one that
    // arrives late.
    if (it != last_seq.end() && origin.seq <= it->second) return false;
    // Pages that went away are forgotten; a handful are open at a time.
    if (it == last_seq.end() && last_seq.size() >= 64) last_seq.erase(last_seq.begin());
    // When a new page arrives with 64 already known, the first entry in key order, the lowest page
    // name, has just been erased.
    last_seq[origin.page] = origin.seq;
    return true;
  }

  Impl(platform::TApplication& a, WebDisplayOptions o)
      : app(a), options(std::move(o)), server(options.limits) {}

  // A Host header without the port, or no Host header at all, matches no entry.
  bool HostAllowed(const httplib::Request& req) const {
    const std::string host = Lower(req.get_header_value("Host"));
    return std::find(allowed_hosts.begin(), allowed_hosts.end(), host) != allowed_hosts.end();
  }

  bool OriginAllowed(const httplib::Request& req) const {
    if (!req.has_header("Origin")) return true;
    const std::string origin = Lower(req.get_header_value("Origin"));
    const std::string prefix = "http://";
    if (origin.rfind(prefix, 0) != 0) return false;
    const std::string host = origin.substr(prefix.size());
    return std::find(allowed_hosts.begin(), allowed_hosts.end(), host) != allowed_hosts.end();
  }

  bool TokenGiven(const httplib::Request& req) const {
    // A header, when present, decides alone; the query parameter is not consulted then.
    if (req.has_header(kTokenHeader)) {
      return EqualConstantTime(req.get_header_value(kTokenHeader), options.token);
    }
    if (req.has_param("token"))
      return EqualConstantTime(req.get_param_value("token"), options.token);
    return false;
  }

  // Every request passes here first.
  httplib::Server::HandlerResponse Gate(const httplib::Request& req, httplib::Response& res) {
    // The checks run in this order: Host, token, Origin for methods other than GET and HEAD, then
    // the body. Handled ends the request with the refusal, and Unhandled lets routing go on.
    if (!HostAllowed(req)) {
      Refuse(res, 403, "Host nicht erlaubt");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!TokenGiven(req)) {
      Refuse(res, 403, "Zugangsschlüssel fehlt oder ist falsch");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD" && !OriginAllowed(req)) {
      Refuse(res, 403, "Herkunft nicht erlaubt");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Only an event has a body; any other would stay unread on the connection.
    const bool has_body =
        req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
    // For example, a chunked GET /state is refused with 400 and its connection closed.
    if (has_body && !(req.method == "POST" && req.path == "/event")) {
      Refuse(res, 400, "Inhalt nicht erwartet");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Page(const httplib::Request&, httplib::Response& res) {
    std::string page(WebAsset("index.html"));
    const std::string mark = "%TOKEN%";
    // Each "%TOKEN%" in the page is replaced by the token. The search resumes at the inserted hex
    // digits, which cannot form the mark again.
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
      page.replace(at, mark.size(), options.token);
    }
    NoStore(res);
    // The page may load scripts, styles and data only from this server, and it cannot be framed.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                   "img-src 'self' data:; base-uri 'none'; form-action 'none'; "
                   "frame-ancestors 'none'");
    res.set_content(page, "text/html; charset=utf-8");
  }

  void Asset(const char* name, const char* type, httplib::Response& res) {
    NoStore(res);
    res.set_content(std::string(WebAsset(name)), type);
  }

  // A file the program offered (platform/Downloads.h), by its id; nothing else is served.
  void Download(const httplib::Request& req, httplib::Response& res) {
    // The route admits only 32 hex digits, and an id the program did not offer gives 404.
    const std::optional<platform::TDownload> d =
        req.matches.size() > 1 ? platform::Downloads().Find(req.matches[1].str()) : std::nullopt;
    if (!d) {
      Refuse(res, 404, "Keine solche Datei");
      return;
    }
    // O_NOFOLLOW makes the open fail on a final symbolic link, and fstat on the opened descriptor
    // rejects anything but a regular file; both give 410, as a removed file does. The size sent
    // comes from this fstat.
    const int fd = ::open(d->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      Refuse(res, 410, "Die Datei ist nicht mehr da");
      return;
    }
    NoStore(res);
    res.set_header("Content-Disposition", Disposition(d->file_name));
    // Read while sending, in pieces; the descriptor is closed when the answer ends either way.
    res.set_content_provider(
        static_cast<size_t>(st.st_size), DownloadType(d->path),
        [fd](size_t offset, size_t length, httplib::DataSink& sink) {
          // At most 64 KiB per call; pread reads at the given offset without moving a shared file
          // position.
          char buffer[64 * 1024];
          const ssize_t n =
              ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
          if (n <= 0) return false;  // the file shrank or became unreadable: the answer ends
          return sink.write(buffer, static_cast<size_t>(n));
        },
        [fd](bool) { ::close(fd); });
  }

  void State(const httplib::Request& req, httplib::Response& res) {
    // A missing or unreadable "since" stays -1.
    int64_t since = -1;
    if (req.has_param("since")) {
      since = platform::ParseInt(req.get_param_value("since"), -1);
    }
    Poll me;
    {
      std::lock_guard lock(polls_mutex);
      last_poll = std::chrono::steady_clock::now();
      // With max_polls at 32, the 33rd waiting poll flags the oldest, takes it off the list and
      // nudges the screen, so its wait wakes and answers with the current state. A max_polls of 0
      // sets no limit.
      if (options.max_polls > 0 && polls.size() >= options.max_polls) {
        polls.front()->answer_now = true;
        polls.pop_front();
        ++polls_answered_early;
        app.Screen().Nudge();
      }
      polls.push_back(&me);
    }
    // Returns when the screen version passes since, after 20 s, or when this poll was flagged to
    // make room.
    auto [version, state] =
        app.Screen().WaitNewer(since, kPollTimeout, [&me] { return me.answer_now.load(); });
    {
      std::lock_guard lock(polls_mutex);
      // The entry is removed before me goes out of scope, so the list never holds a dangling
      // pointer.
      polls.remove(&me);
      if (app.Screen().Ended()) end_delivered = true;
    }
    NoStore(res);
    // The state text is inserted as it is and must already be JSON, giving
    // {"version":N,"screen":...}.
    res.set_content("{\"version\":" + std::to_string(version) + ",\"screen\":" + state + "}",
                    "application/json");
  }

  // Takes one user action. Content-Type is checked only as a prefix, so "application/json;
  // charset=utf-8" passes. The body is then read under the limit, parsed, checked for repetition
  // and posted.
  void Event(const httplib::Request& req, httplib::Response& res,
             const httplib::ContentReader& content) {
    // JSON only: a plain form post of another site cannot send it.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      Refuse(res, 415, "JSON erwartet");
      return;
    }
    // The body is read here, so that the limit holds for every transfer encoding.
    std::string body;
    bool too_large = false;
    // The callback stops the read once the body would exceed 256 KiB. content then returns false,
    // as it also does when the body ended early.
    const bool complete = content([&](const char* data, size_t length) {
      if (body.size() + length > kMaxEventBytes) {
        too_large = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    // A status of 413 already set on the answer is refused the same way.
    if (too_large || res.status == 413) {
      Refuse(res, 413, "Ereignis zu groß");
      return;
    }
    if (!complete) {
      Refuse(res, 400, "Ereignis unvollständig");
      return;
    }
    platform::TUiMessage m;
    EventOrigin origin;
    if (!ParseEvent(body, m, origin)) {
      Refuse(res, 400, "Ereignis unlesbar");
      return;
    }
    // A repetition is still answered with 200, marked as repeated, and is not posted again.
    const bool fresh = TakeOnce(origin);
    if (fresh) app.Post(std::move(m));
    NoStore(res);
    res.set_content(fresh ? "{\"queued\":true}" : "{\"queued\":false,\"repeated\":true}",
                    "application/json");
  }
};

WebDisplay::WebDisplay(platform::TApplication& app, WebDisplayOptions options)
    : impl_(std::make_unique<Impl>(app, std::move(options))) {
  // The token exists from construction on, so Token and Url are valid before Start.
  if (impl_->options.token.empty()) impl_->options.token = RandomToken();
}

WebDisplay::~WebDisplay() {
  Stop();
}

bool WebDisplay::Start(std::string& error) {
  Impl& d = *impl_;
  BoundedServer& s = d.server;
  // The limit and all handlers are set before Bind, so Gate is in place for the first request.
  s.set_payload_max_length(kMaxEventBytes);
  s.set_pre_routing_handler(
      [&d](const httplib::Request& req, httplib::Response& res) { return d.Gate(req, res); });
  s.Get("/", [&d](const httplib::Request& req, httplib::Response& res) { d.Page(req, res); });
  s.Get("/app.js", [&d](const httplib::Request&, httplib::Response& res) {
    d.Asset("app.js", "text/javascript; charset=utf-8", res);
  });
  s.Get("/app.css", [&d](const httplib::Request&, httplib::Response& res) {
    d.Asset("app.css", "text/css; charset=utf-8", res);
  });
  s.Get(R"(/download/([0-9a-f]{32}))",
        [&d](const httplib::Request& req, httplib::Response& res) { d.Download(req, res); });
  s.Get("/state", [&d](const httplib::Request& req, httplib::Response& res) { d.State(req, res); });
  s.Post("/event", [&d](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& content) { d.Event(req, res, content); });

  // Bind gives the bound port (a free one when options.port is 0), or 0 or less on failure. errno
  // is saved at once, before other calls change it.
  d.port = s.Bind(d.options.address, d.options.port);
  if (d.port <= 0) {
    const int why = errno;
    error =
        "Adresse " + d.options.address + ":" + std::to_string(d.options.port) + " nicht verfügbar";
    if (why == EADDRINUSE) {
      error += ": der Port " + std::to_string(d.options.port) +
               " ist belegt (VELA_HTTP_PORT wählt einen anderen, 0 einen freien)";
    } else if (why != 0) {
      error += std::string(": ") + std::strerror(why);
    }
    return false;
  }
  const std::string p = ":" + std::to_string(d.port);
  d.allowed_hosts = {Lower(d.options.address) + p};
  if (IsLoopback(d.options.address)) {
    d.allowed_hosts.push_back("127.0.0.1" + p);
    d.allowed_hosts.push_back("localhost" + p);
  }
  for (const std::string& h : d.options.extra_hosts) {
    d.allowed_hosts.push_back(h.find(':') == std::string::npos ? h + p : h);
  }
  // The thread holds a reference to the server inside impl_, which outlives it because Stop joins
  // the thread before impl_ goes.
  d.thread = std::thread([&s] { s.listen_after_bind(); });
  // Serving before Start returns, so that a Stop right after it finds a running server.
  for (int i = 0; i < 5000 && !s.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Returns true after waiting about 5 s at most, whether or not the server reports itself
  // running.
  return true;
}

void WebDisplay::Stop() {
  // Without a started thread, or after an earlier Stop, nothing is done.
  if (!impl_->thread.joinable()) return;
  // Woken first, long polls answer at once instead of holding their connections for up to 20 s.
  impl_->app.Screen().WakeAll();
  impl_->server.Shutdown();
  impl_->thread.join();
}

void WebDisplay::Finish(std::chrono::milliseconds grace) {
  Impl& d = *impl_;
  d.app.Screen().PublishEnd();
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard lock(d.polls_mutex);
      // A page that polled within the poll time-out is still attached and fetches the end.
      const bool attached = d.last_poll != std::chrono::steady_clock::time_point{} &&
                            start - d.last_poll < kPollTimeout + std::chrono::seconds(5);
      // A last poll more than 25 s before start, or none ever (the default time point), counts as
      // detached, and Finish then stops at once.
      if (d.end_delivered || !attached) break;
    }
    // Otherwise it waits, checking every 20 ms, until the end is delivered or grace has passed.
    if (std::chrono::steady_clock::now() - start >= grace) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
}

BoundedServer::Counters WebDisplay::ServerStats() const {
  return impl_->server.Stats();
}

int64_t WebDisplay::PollsAnsweredEarly() const {
  // Read under the lock because State threads change the count.
  std::lock_guard lock(impl_->polls_mutex);
  return impl_->polls_answered_early;
}

int WebDisplay::Port() const {
  return impl_->port;
}

const std::string& WebDisplay::Token() const {
  return impl_->options.token;
}

std::string WebDisplay::Url() const {
  return "http://" + impl_->options.address + ":" + std::to_string(impl_->port) +
         "/?token=" + impl_->options.token;
}

}  // namespace vela::shell
