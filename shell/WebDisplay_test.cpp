/*
 * Tests the browser-facing WebDisplay server over real loopback HTTP. The fixture shows a form
 * with one button that counts its clicks, publishes the application's state and then starts the
 * server with a fixed token. The tests check the access rules: the token, the Host and Origin
 * headers, the content type and the request body. They also check that events are queued and run
 * only when the application processes pending work, that an event sent again is not taken twice,
 * and that state requests wait for a newer version. The remaining tests cover offered downloads,
 * the connection limit and parsing options from the environment.
 */
#include "shell/WebDisplay.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Controls.h"
#include "platform/Downloads.h"
#include "platform/Forms.h"

namespace vela::shell {
namespace {

class WebDisplayTest : public ::testing::Test {
 protected:
  // The form is shown and the state published before Start, so the first state request already has
  // a screen to return; Start's error text is dropped and each test asserts started instead.
  WebDisplayTest() {
    form.Show();
    // Each click event that reaches the button raises clicks by one, which is what the event tests
    // count.
    btn.OnClick = [this] { ++clicks; };
    app.Publish();
    std::string error;
    started = display.Start(error);
  }
  // The client sets its own Host header; a test case that passes a Host header replaces it, and
  // that is how the foreign-host cases are sent.
  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    httplib::Client c("127.0.0.1", display.Port());
    return c.Get(path, headers);
  }
  httplib::Result PostEvent(const std::string& body, httplib::Headers headers,
                            const char* type = "application/json") {
    httplib::Client c("127.0.0.1", display.Port());
    return c.Post("/event", headers, body, type);
  }
  std::string Host() { return "127.0.0.1:" + std::to_string(display.Port()); }
  // The status line and headers of a GET as they come over the wire.
  std::string RawHead(const std::string& path) {
    // A raw socket is used instead of httplib so the header bytes can be checked exactly as the
    // server wrote them.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(display.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const std::string req =
          "GET " + path + " HTTP/1.1\r\nHost: " + Host() + "\r\nConnection: close\r\n\r\n";
      if (::write(fd, req.data(), req.size()) == static_cast<ssize_t>(req.size())) {
        char buf[4096];
        ssize_t n = 0;
        // The loop stops reading once the blank line after the headers has arrived, so the body is
        // never waited for.
        while (got.find("\r\n\r\n") == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0) {
          got.append(buf, static_cast<size_t>(n));
        }
      }
    }
    ::close(fd);
    // The +2 keeps the CRLF that ends the last header line and drops the blank line, so a search
    // for a complete header line ending in CRLF still matches the last header.
    return got.substr(0, got.find("\r\n\r\n") + 2);
  }
  std::string ClickBody() {
    return "{\"form\":" + std::to_string(form.Id()) + ",\"control\":\"btn\",\"event\":\"click\"}";
  }

  platform::TApplication app;
  platform::TForm form{"frmTest", "Test"};
  platform::TButton btn{&form, "btn", "Klick"};
  int clicks = 0;
  // The token is fixed here so that the expected URL and the query and header values in the tests
  // can be written out.
  WebDisplay display{app, WebDisplayOptions{.token = "geheim"}};
  bool started = false;
};

TEST_F(WebDisplayTest, RequestsNeedTheTokenAndTheServersOwnHost) {
  ASSERT_TRUE(started);
  // The URL the display hands out carries the token as a query parameter, on the loopback address
  // and the server's port.
  EXPECT_EQ(display.Url(), "http://127.0.0.1:" + std::to_string(display.Port()) + "/?token=geheim");
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  const std::string port = std::to_string(display.Port());
  const Case cases[] = {
      {"page with token", "/?token=geheim", {}, 200},
      {"page without token", "/", {}, 403},
      {"page with a wrong token", "/?token=geheimX", {}, 403},
      {"state by header", "/state?since=-1", {{"X-Vela-Token", "geheim"}}, 200},
      {"state without token", "/state?since=-1", {}, 403},
      {"localhost is the same server", "/?token=geheim", {{"Host", "localhost:" + port}}, 200},
      {"foreign host (rebinding)", "/?token=geheim", {{"Host", "evil.example:" + port}}, 403},
      {"other port", "/?token=geheim", {{"Host", "127.0.0.1:1"}}, 403},
      {"events are not read by GET", "/event?token=geheim", {}, 404},
      {"script", "/app.js?token=geheim", {}, 200},
      {"script without token", "/app.js", {}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Result r = Get(c.path, c.headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
  }
  // The page links its script with the token in the query, so the browser's script request passes
  // the same check; the page also forbids being framed.
  httplib::Result page = Get("/?token=geheim");
  EXPECT_NE(page->body.find("app.js?token=geheim"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
}

TEST_F(WebDisplayTest, EventsAreQueuedOnlyFromTheOwnOrigin) {
  ASSERT_TRUE(started);
  struct Case {
    const char* what;
    httplib::Headers headers;
    const char* type;
    int status;
    int clicks;
  };
  // An Origin header, when present, must be this server's own; "null" counts as foreign, and a
  // request without any Origin is accepted. A form-encoded post is refused with 415 before
  // anything is queued.
  const Case cases[] = {
      {"own origin",
       {{"X-Vela-Token", "geheim"}, {"Origin", "http://" + Host()}},
       "application/json",
       200,
       1},
      {"no origin (not a browser)", {{"X-Vela-Token", "geheim"}}, "application/json", 200, 1},
      {"foreign origin",
       {{"X-Vela-Token", "geheim"}, {"Origin", "http://evil.example"}},
       "application/json",
       403,
       0},
      {"null origin", {{"X-Vela-Token", "geheim"}, {"Origin", "null"}}, "application/json", 403, 0},
      {"no token", {{"Origin", "http://" + Host()}}, "application/json", 403, 0},
      {"form post", {{"X-Vela-Token", "geheim"}}, "application/x-www-form-urlencoded", 415, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server only queues the event; the click handler runs inside ProcessPending on this
    // thread, so clicks is checked after it.
    clicks = 0;
    httplib::Result r = PostEvent(ClickBody(), c.headers, c.type);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    app.ProcessPending();
    EXPECT_EQ(clicks, c.clicks);
  }
  // Bodies that are empty, not an object, have a form id given as a string, or lack the event are
  // each refused with 400.
  for (const char* bad : {"", "[]", "{\"form\":\"1\",\"event\":\"click\"}", "{\"form\":1}"}) {
    SCOPED_TRACE(bad);
    httplib::Result r = PostEvent(bad, {{"X-Vela-Token", "geheim"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
  }
}

TEST_F(WebDisplayTest, AnEventSentAgainIsTakenOnce) {
  ASSERT_TRUE(started);
  const httplib::Headers token{{"X-Vela-Token", "geheim"}};
  // Events carry a page id and a sequence number, and a repeat is recognised by this pair.
  auto body = [&](const char* page, int seq) {
    return "{\"form\":" + std::to_string(form.Id()) +
           ",\"control\":\"btn\",\"event\":\"click\",\"page\":\"" + page +
           "\",\"seq\":" + std::to_string(seq) + "}";
  };
  struct Case {
    std::string body;
    int status;
    int clicks;
  };
  // A repeat still gets 200, so a client that lost the answer can retry. A page id without seq, or
  // a page given as a number, is refused with 400. Sequence numbers are kept per page, so "b2" seq
  // 1 is new after "a1" seq 2.
  const Case cases[] = {
      {body("a1", 1), 200, 1},
      {body("a1", 1), 200, 0},  // the same event again: its answer was lost
      {body("a1", 2), 200, 1},
      {body("b2", 1), 200, 1},  // another page counts on its own
      {body("a1", 2), 200, 0},
      {"{\"form\":1,\"event\":\"click\",\"page\":\"a1\"}", 400, 0},
      {"{\"form\":1,\"event\":\"click\",\"page\":7,\"seq\":3}", 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    clicks = 0;
    httplib::Result r = PostEvent(c.body, token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    app.ProcessPending();
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(WebDisplayTest, StateWaitsForANewerVersion) {
  ASSERT_TRUE(started);
  // since=-1 returns at once with the current version.
  httplib::Result first = Get("/state?since=-1", {{"X-Vela-Token", "geheim"}});
  ASSERT_TRUE(first);
  const platform::Json j = platform::Json::parse(first->body);
  const int64_t v = j["version"].get<int64_t>();
  EXPECT_EQ(j["screen"]["forms"][0]["caption"], "Test");
  // The caption change is posted after 100 ms, so the second request is already waiting when it
  // happens.
  std::thread changer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.PostTask([&] { form.SetCaption("Neu"); });
  });
  // The UI thread publishes the change while the poll waits.
  std::thread ui([&] {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      app.ProcessPending();
    }
  });
  // This request returns only after the published version passes v; it then carries the new
  // caption.
  httplib::Result next = Get("/state?since=" + std::to_string(v), {{"X-Vela-Token", "geheim"}});
  changer.join();
  ui.join();
  ASSERT_TRUE(next);
  const platform::Json k = platform::Json::parse(next->body);
  EXPECT_GT(k["version"].get<int64_t>(), v);
  EXPECT_EQ(k["screen"]["forms"][0]["caption"], "Neu");
}

// A connection to the display that sends nothing.
class IdleConnection {
 public:
  // SOCK_CLOEXEC keeps the socket from leaking into processes that other tests start.
  explicit IdleConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // The descriptor is closed even when connect failed, since the socket itself was opened.
  ~IdleConnection() { ::close(fd_); }
  bool Connected() const { return connected_; }
  // Whether the server has closed it (waits up to the time).
  bool Closed(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    // A poll timeout means nothing arrived and the connection still counts as open.
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char c;
    // Readable with no byte (EOF) or an error means the server closed it; a received byte means it
    // is still open.
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST_F(WebDisplayTest, OfferedFilesAreServedByIdBehindTheToken) {
  ASSERT_TRUE(started);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("webdisplay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The name mixes non-ASCII letters, a space and double quotes to exercise both forms of the
  // Content-Disposition filename.
  const std::filesystem::path file = folder / "Größe \"1\".xlsx";
  std::string bytes(200 * 1024, '\0');
  // The bytes follow a pattern from 0 to 250 over 204800 bytes, so a shifted, truncated or
  // text-mangled body fails the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  // This file sits beside the offered one but is never offered; every case checks its text never
  // appears.
  std::ofstream(folder / "geheim.txt") << "nicht angeboten";
  // Only the returned id reaches the file; the server is never given the path in a request.
  const std::string id = platform::Downloads().Offer(file);

  httplib::Result r = Get("/download/" + id + "?token=geheim");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(r->body == bytes) << r->body.size();
  EXPECT_EQ(r->get_header_value("Content-Type"),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // The header as sent (the client library decodes percent-encoded header values).
  EXPECT_NE(RawHead("/download/" + id + "?token=geheim")
                .find("\r\nContent-Disposition: attachment; filename=\"Gr____e__1_.xlsx\"; "
                      "filename*=UTF-8''Gr%C3%B6%C3%9Fe%20%221%22.xlsx\r\n"),
            std::string::npos);
  // The test expects ASCII letters, digits and the dot to stay in the plain filename while each
  // byte of ö and ß, the space and each quote becomes one underscore: "Größe \"1\".xlsx" gives
  // "Gr____e__1_.xlsx". The filename* form carries the exact UTF-8 name percent-encoded. The
  // download must also not be cached.
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");

  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  };
  // Download requests pass the same token and host checks as the page. Anything other than an id
  // given out by Offer is 404: a random id, the upper-case form of an id of the same length, a
  // path or a plain file name.
  const Case cases[] = {
      {"by header", "/download/" + id, {{"X-Vela-Token", "geheim"}}, 200},
      {"without token", "/download/" + id, {}, 403},
      {"foreign host", "/download/" + id + "?token=geheim", {{"Host", "evil.example:1"}}, 403},
      {"an id never given out", "/download/" + std::string(32, 'a') + "?token=geheim", {}, 404},
      {"a path instead of an id",
       "/download/" + (folder / "geheim.txt").string() + "?token=geheim",
       {},
       404},
      {"a name instead of an id", "/download/geheim.txt?token=geheim", {}, 404},
      {"upper-case id", "/download/" + std::string(32, 'A') + "?token=geheim", {}, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Result got = Get(c.path, c.headers);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, c.status);
    EXPECT_EQ(got->body.find("nicht angeboten"), std::string::npos);
  }

  // A file removed since it was offered is gone, and a link put in its place is not followed.
  std::filesystem::remove(file);
  // Once the offered file is gone the id answers 410. A symlink created at the same path is not
  // followed, so it also gives 410 and not the linked file's contents.
  EXPECT_EQ(Get("/download/" + id + "?token=geheim")->status, 410);
  std::filesystem::create_symlink(folder / "geheim.txt", file);
  httplib::Result link = Get("/download/" + id + "?token=geheim");
  EXPECT_EQ(link->status, 410);
  EXPECT_EQ(link->body.find("nicht angeboten"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(WebDisplayLimitsTest, AFullServerPushesOutTheOldestConnectionThatSentNothing) {
  platform::TApplication app;
  platform::TForm form{"frmTest", "Test"};
  form.Show();
  app.Publish();
  WebDisplayOptions options{.token = "geheim"};
  // With room for three connections and a 30-second header timeout, the idle connections do not
  // time out during the test, so the only way one closes is by being pushed out.
  options.limits.max_connections = 3;
  options.limits.header_timeout = std::chrono::seconds(30);
  WebDisplay display(app, options);
  std::string error;
  ASSERT_TRUE(display.Start(error)) << error;
  std::vector<std::unique_ptr<IdleConnection>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<IdleConnection>(display.Port()));
    ASSERT_TRUE(idle.back()->Connected());
  }
  // Waits up to about 10 s until the server has accepted all three idle connections, so the new
  // request finds it full.
  for (int i = 0; i < 1000 && display.ServerStats().open < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(display.ServerStats().open, 3);
  // The user's request is served; one idle connection (the one the server admitted first, which
  // under load need not be the first one opened) made room for it, the others stay.
  httplib::Client c("127.0.0.1", display.Port());
  httplib::Result r = c.Get("/state?since=-1", {{"X-Vela-Token", "geheim"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  int closed = 0;
  // Up to 50 rounds, each polling the three connections for 100 ms apiece, until one of them has
  // been closed.
  for (int waited = 0; waited < 50 && closed == 0; ++waited) {
    for (const auto& conn : idle) closed += conn->Closed(100) ? 1 : 0;
  }
  // Exactly one idle connection gives way, and the counter agrees.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(display.ServerStats().pushed_out, 1);
  display.Stop();
}

TEST(WebDisplayOptionsTest, FromTheEnvironment) {
  ::setenv("VELA_HTTP_PORT", "8123", 1);
  ::setenv("VELA_HTTP_HOSTS", " kasse1 , Kasse1.local:9000,", 1);
  // Host entries are trimmed and lower-cased, and empty entries such as the one after the trailing
  // comma are dropped; the address stays on loopback.
  WebDisplayOptions o = WebDisplayOptionsFromEnv();
  EXPECT_EQ(o.address, "127.0.0.1");
  EXPECT_EQ(o.port, 8123);
  EXPECT_EQ(o.extra_hosts, (std::vector<std::string>{"kasse1", "kasse1.local:9000"}));
  // Non-numeric, out-of-range, negative and partly numeric ports each throw instead of being cut
  // or clamped.
  for (const char* bad : {"x", "70000", "-1", "80a"}) {
    SCOPED_TRACE(bad);
    ::setenv("VELA_HTTP_PORT", bad, 1);
    EXPECT_THROW(WebDisplayOptionsFromEnv(), std::invalid_argument);
  }
  ::unsetenv("VELA_HTTP_PORT");
  ::unsetenv("VELA_HTTP_HOSTS");
  // A generated token is 64 characters long and two calls give different tokens.
  EXPECT_EQ(RandomToken().size(), 64u);
  EXPECT_NE(RandomToken(), RandomToken());
}

}  // namespace
}  // namespace vela::shell
