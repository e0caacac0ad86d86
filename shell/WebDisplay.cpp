#include "shell/WebDisplay.h"

#include <httplib.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/Text.h"
#include "shell/WebAssets.h"

namespace vela::shell {

namespace {

constexpr const char* kTokenHeader = "X-Vela-Token";
// How long a long poll waits for a new screen state.
constexpr std::chrono::seconds kPollTimeout{20};
constexpr size_t kMaxEventBytes = 256 * 1024;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool EqualConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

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

void Refuse(httplib::Response& res, int status, const char* why) {
  res.status = status;
  NoStore(res);
  res.set_content(why, "text/plain; charset=utf-8");
}

// A display event: {"form": id, "control": name, "event": name, "value": any}.
bool ParseEvent(const std::string& body, platform::TUiMessage& m) {
  platform::Json j = platform::Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  if (!j.contains("form") || !j["form"].is_number_integer()) return false;
  if (!j.contains("event") || !j["event"].is_string()) return false;
  m.form = j["form"].get<int64_t>();
  m.event = j["event"].get<std::string>();
  if (j.contains("control")) {
    if (!j["control"].is_string()) return false;
    m.control = j["control"].get<std::string>();
  }
  if (j.contains("value")) m.value = j["value"];
  return m.form > 0 && !m.event.empty() && m.event.size() <= 32 && m.control.size() <= 128;
}

}  // namespace

WebDisplayOptions WebDisplayOptionsFromEnv() {
  WebDisplayOptions o;
  if (std::string a = Env("VELA_HTTP_ADDRESS"); !a.empty()) o.address = a;
  if (std::string p = Env("VELA_HTTP_PORT"); !p.empty()) {
    const int64_t port = platform::ParseInt(p, -1);
    if (port < 0 || port > 65535) {
      throw std::invalid_argument("VELA_HTTP_PORT ist keine Portnummer: " + p);
    }
    o.port = static_cast<int>(port);
  }
  const std::string hosts = Env("VELA_HTTP_HOSTS");
  size_t start = 0;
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
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for the access token");
    }
    got += static_cast<size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

struct WebDisplay::Impl {
  platform::TApplication& app;
  WebDisplayOptions options;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::vector<std::string> allowed_hosts;  // "name:port", lower case

  Impl(platform::TApplication& a, WebDisplayOptions o) : app(a), options(std::move(o)) {}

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
    if (req.has_header(kTokenHeader)) {
      return EqualConstantTime(req.get_header_value(kTokenHeader), options.token);
    }
    if (req.has_param("token"))
      return EqualConstantTime(req.get_param_value("token"), options.token);
    return false;
  }

  // Every request passes here first.
  httplib::Server::HandlerResponse Gate(const httplib::Request& req, httplib::Response& res) {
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
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Page(const httplib::Request&, httplib::Response& res) {
    std::string page(WebAsset("index.html"));
    const std::string mark = "%TOKEN%";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at)) {
      page.replace(at, mark.size(), options.token);
    }
    NoStore(res);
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

  void State(const httplib::Request& req, httplib::Response& res) {
    int64_t since = -1;
    if (req.has_param("since")) {
      since = platform::ParseInt(req.get_param_value("since"), -1);
    }
    auto [version, state] = app.Screen().WaitNewer(since, kPollTimeout);
    NoStore(res);
    res.set_content("{\"version\":" + std::to_string(version) + ",\"screen\":" + state + "}",
                    "application/json");
  }

  void Event(const httplib::Request& req, httplib::Response& res) {
    // JSON only: a plain form post of another site cannot send it.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      Refuse(res, 415, "JSON erwartet");
      return;
    }
    platform::TUiMessage m;
    if (!ParseEvent(req.body, m)) {
      Refuse(res, 400, "Ereignis unlesbar");
      return;
    }
    app.Post(std::move(m));
    NoStore(res);
    res.set_content("{\"queued\":true}", "application/json");
  }
};

WebDisplay::WebDisplay(platform::TApplication& app, WebDisplayOptions options)
    : impl_(std::make_unique<Impl>(app, std::move(options))) {
  if (impl_->options.token.empty()) impl_->options.token = RandomToken();
}

WebDisplay::~WebDisplay() {
  Stop();
}

bool WebDisplay::Start(std::string& error) {
  Impl& d = *impl_;
  httplib::Server& s = d.server;
  // Long polls hold a thread each; leave room for the page's other requests.
  s.new_task_queue = [] { return new httplib::ThreadPool(16); };
  s.set_payload_max_length(kMaxEventBytes);
  s.set_keep_alive_timeout(2);
  s.set_pre_routing_handler(
      [&d](const httplib::Request& req, httplib::Response& res) { return d.Gate(req, res); });
  s.Get("/", [&d](const httplib::Request& req, httplib::Response& res) { d.Page(req, res); });
  s.Get("/app.js", [&d](const httplib::Request&, httplib::Response& res) {
    d.Asset("app.js", "text/javascript; charset=utf-8", res);
  });
  s.Get("/app.css", [&d](const httplib::Request&, httplib::Response& res) {
    d.Asset("app.css", "text/css; charset=utf-8", res);
  });
  s.Get("/state", [&d](const httplib::Request& req, httplib::Response& res) { d.State(req, res); });
  s.Post("/event",
         [&d](const httplib::Request& req, httplib::Response& res) { d.Event(req, res); });

  if (d.options.port == 0) {
    d.port = s.bind_to_any_port(d.options.address);
  } else {
    d.port = s.bind_to_port(d.options.address, d.options.port) ? d.options.port : -1;
  }
  if (d.port <= 0) {
    error =
        "Adresse " + d.options.address + ":" + std::to_string(d.options.port) + " nicht verfügbar";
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
  d.thread = std::thread([&s] { s.listen_after_bind(); });
  return true;
}

void WebDisplay::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->app.Screen().WakeAll();
  impl_->server.stop();
  impl_->thread.join();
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
