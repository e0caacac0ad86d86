// The streamed schema check: what passes, the texts of broken documents with line and column, the
// refusal of hostile documents and schemas without reading a file or connecting anywhere, and the
// cancel.
#include "platform/XsdValidator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/TempSuite.h"

namespace vela::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One root "items" with any number of "item" elements of type xs:int and no target namespace: "1"
// and "-2" pass, "zwei" and "x" do not.
constexpr const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="items">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="item" minOccurs="0" maxOccurs="unbounded" type="xs:int"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

void Write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Watches a file for being opened or read.
class Canary {
 public:
  // The file is written before the watch is added, so the watch has a file to attach to and the
  // write itself queues no event; any later open or read by this process does.
  explicit Canary(const std::filesystem::path& file) {
    Write(file, "GEHEIM-canary-text");
    fd_ = inotify_init1(IN_NONBLOCK);
    wd_ = inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~Canary() { ::close(fd_); }
  // Asserted before use: without a watch Touched would read from -1 and report false, passing
  // every check without watching anything.
  bool Watching() const { return fd_ >= 0 && wd_ >= 0; }
  // Non-blocking, so with no queued event read fails at once and this returns false; a read drains
  // the events, so each call reports only what happened since the previous one.
  bool Touched() const {
    char buf[4096];
    return ::read(fd_, buf, sizeof buf) > 0;
  }

 private:
  int fd_ = -1;
  int wd_ = -1;
};

// A listening loopback port that tells whether anyone connected.
class Listener {
 public:
  // Port 0 in the zeroed address lets the kernel pick a free loopback port, which getsockname
  // reads back.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  // The socket is non-blocking, so accept returns -1 at once when nobody connected; a completed
  // connection waits in the backlog even after the client gave up, and accepting it here clears it
  // for the next case.
  bool Connected() const {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct Checked {
  XsdValidator::Result result;
  std::vector<std::string> errors;
};

// No cancel callback is passed, so the whole document is read; every message is kept in order.
Checked Check(const XsdValidator& v, const std::filesystem::path& file) {
  Checked c;
  c.result = v.Validate(file, [&](const std::string& t) { c.errors.push_back(t); });
  return c;
}

TEST(XsdValidator, ValidDocumentsPassBrokenOnesGiveLineColumnAndMessage) {
  testing::TempDir dir;
  Write(dir.path() / "s.xsd", kSchema);
  const XsdValidator v(dir.path() / "s.xsd");
  EXPECT_EQ(v.NamespaceURI(), "");
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::string> errors;
  };
  // Columns point just past the offending end tag: "<item>zwei</item>" is 6 + 4 + 7 = 17
  // characters, so column 18; "<item>1</itm>" is 13, so column 14.
  const Case cases[] = {
      {"valid", "<?xml version=\"1.0\"?>\n<items>\n<item>1</item><item>-2</item>\n</items>\n", {}},
      {"empty list", "<items/>", {}},
      {"not a number",
       "<items>\n<item>1</item>\n<item>zwei</item>\n</items>",
       {"Zeile 3 / Spalte 18: Element 'item': 'zwei' is not a valid value of the atomic type "
        "'xs:int'."}},
      {"unknown element",
       "<items>\n  <ware>1</ware>\n</items>",
       {"Zeile 2 / Spalte 8: Element 'ware': This element is not expected. Expected is ( item )."}},
      {"not well-formed",
       "<items>\n<item>1</itm>\n</items>",
       {"Zeile 2 / Spalte 14: Opening and ending tag mismatch: item line 2 and itm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir.path() / "d.xml", c.xml);
    const Checked r = Check(v, dir.path() / "d.xml");
    EXPECT_EQ(r.result.valid, c.errors.empty());
    if (c.errors.empty()) {
      EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    } else {
      ASSERT_FALSE(r.errors.empty());
      EXPECT_EQ(r.errors.front(), c.errors.front());
      // Each reported error reaches the sink once, so the count equals the messages collected.
      EXPECT_EQ(r.result.errors, static_cast<int64_t>(r.errors.size()));
    }
  }
  // A file that cannot be opened yields no reader and exactly one error.
  const Checked missing = Check(v, dir.path() / "fehlt.xml");
  EXPECT_FALSE(missing.result.valid);
  EXPECT_EQ(missing.result.errors, 1);
}

TEST(XsdValidator, TheTargetNamespaceIsReadFromTheSchemaRoot) {
  testing::TempDir dir;
  Write(dir.path() / "ns.xsd",
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:vela:web\" "
        "xmlns=\"urn:vela:web\" elementFormDefault=\"qualified\">"
        "<xs:element name=\"items\" type=\"xs:string\"/></xs:schema>");
  EXPECT_EQ(GetNamespaceURI(dir.path() / "ns.xsd"), "urn:vela:web");
  const XsdValidator v(dir.path() / "ns.xsd");
  EXPECT_EQ(v.NamespaceURI(), "urn:vela:web");
  Write(dir.path() / "d.xml", "<items xmlns=\"urn:vela:web\">x</items>");
  EXPECT_TRUE(Check(v, dir.path() / "d.xml").result.valid);
  // Without the namespace the root "items" is not the element the schema declares in
  // "urn:vela:web".
  Write(dir.path() / "d.xml", "<items>x</items>");
  EXPECT_FALSE(Check(v, dir.path() / "d.xml").result.valid);
}

TEST(XsdValidator, HostileDocumentsAreRefusedWithoutReadingOrConnecting) {
  testing::TempDir dir;
  Write(dir.path() / "s.xsd", kSchema);
  const XsdValidator v(dir.path() / "s.xsd");
  Canary canary(dir.path() / "canary.txt");
  ASSERT_TRUE(canary.Watching());
  Listener port;
  // Both URLs point at the watched file and the listening port, so any load would show as a touch
  // or a connection.
  const std::string file_url = "file://" + (dir.path() / "canary.txt").string();
  const std::string net_url = "http://127.0.0.1:" + std::to_string(port.port()) + "/x";
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE items [\n<!ENTITY lol \"1\">\n";
  // Each of nine levels refers ten times to the level below, so "lol9" would expand to 10^9 copies
  // of "1".
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&lol" + (i > 1 ? std::to_string(i - 1) : "") + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<items><item>&lol9;</item></items>";
  const std::pair<const char*, std::string> cases[] = {
      {"billion laughs", laughs},
      {"file entity", "<!DOCTYPE items [<!ENTITY x SYSTEM \"" + file_url +
                          "\">]>\n<items><item>&x;</item></items>"},
      {"network entity", "<!DOCTYPE items [<!ENTITY x SYSTEM \"" + net_url +
                             "\">]>\n<items><item>&x;</item></items>"},
      {"external DTD", "<!DOCTYPE items SYSTEM \"" + net_url + "\"><items/>"},
      {"schema location hint",
       "<items xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xsi:noNamespaceSchemaLocation=\"" +
           net_url + "\"><item>x</item></items>"},
  };
  for (const auto& [what, xml] : cases) {
    SCOPED_TRACE(what);
    Write(dir.path() / "d.xml", xml);
    const auto t0 = std::chrono::steady_clock::now();
    const Checked r = Check(v, dir.path() / "d.xml");
    // Two seconds is far below what expanding the entities or waiting on the network would take;
    // the first four cases stop at their DOCTYPE.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(r.result.valid);
    EXPECT_GE(r.result.errors, 1);
    EXPECT_FALSE(canary.Touched());
    EXPECT_FALSE(port.Connected());
  }
}

TEST(XsdValidator, HostileSchemasAreRefusedWithoutReadingOrConnecting) {
  testing::TempDir dir;
  Canary canary(dir.path() / "canary.xsd");
  ASSERT_TRUE(canary.Watching());
  Listener port;
  const std::string file_url = "file://" + (dir.path() / "canary.xsd").string();
  const std::string net_url = "http://127.0.0.1:" + std::to_string(port.port()) + "/s.xsd";
  const std::string head = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
  const std::string tail = "<xs:element name=\"items\" type=\"xs:string\"/></xs:schema>";
  // The first two fail on their DOCTYPE when the schema is read, the includes and the redefine
  // because the loader refuses their location, and "<items/>" because it is no schema.
  const std::pair<const char*, std::string> cases[] = {
      {"DOCTYPE", "<!DOCTYPE xs:schema [<!ENTITY x \"1\">]>" + head + tail},
      {"file entity", "<!DOCTYPE xs:schema [<!ENTITY x SYSTEM \"" + file_url + "\">]>" + head +
                          "<xs:annotation><xs:documentation>&x;</xs:documentation>"
                          "</xs:annotation>" +
                          tail},
      {"include over the network",
       head + "<xs:include schemaLocation=\"" + net_url + "\"/>" + tail},
      {"include of a file", head + "<xs:include schemaLocation=\"" + file_url + "\"/>" + tail},
      {"redefine", head + "<xs:redefine schemaLocation=\"" + net_url + "\"/>" + tail},
      {"no schema", "<items/>"},
  };
  for (const auto& [what, xml] : cases) {
    SCOPED_TRACE(what);
    Write(dir.path() / "s.xsd", xml);
    // The braces build a temporary, so the constructor runs inside EXPECT_THROW.
    EXPECT_THROW(XsdValidator{dir.path() / "s.xsd"}, XsdError);
    EXPECT_FALSE(canary.Touched());
    EXPECT_FALSE(port.Connected());
  }
  // An import without a location only names a namespace: nothing is loaded, the schema compiles.
  Write(dir.path() / "s.xsd",
        head + "<xs:import namespace=\"urn:other\" schemaLocation=\"" + net_url + "\"/>" + tail);
  // Whether this compiles is not asserted here; only that no connection was made.
  try {
    XsdValidator v(dir.path() / "s.xsd");
  } catch (const XsdError&) {
  }
  EXPECT_FALSE(port.Connected());
}

TEST(XsdValidator, ManyErrorsAreEachReportedAndACancelEndsTheCheck) {
  testing::TempDir dir;
  Write(dir.path() / "s.xsd", kSchema);
  const XsdValidator v(dir.path() / "s.xsd");
  std::string xml = "<items>\n";
  for (int i = 0; i < 20000; ++i) xml += "<item>x</item>\n";
  xml += "</items>\n";
  Write(dir.path() / "d.xml", xml);
  int64_t seen = 0;
  std::string last;
  auto r = v.Validate(dir.path() / "d.xml", [&](const std::string& t) {
    ++seen;
    last = t;
  });
  EXPECT_FALSE(r.valid);
  EXPECT_EQ(r.errors, 20000);
  EXPECT_EQ(seen, 20000);
  EXPECT_THAT(last, HasSubstr("Zeile 20001 / Spalte 15: Element 'item'"));

  // Past line 65 535 an error still names its own line.
  xml = "<items>\n";
  for (int i = 0; i < 70000; ++i) xml += "<item>1</item>\n";
  xml += "<item>x</item>\n</items>\n";
  Write(dir.path() / "lang.xml", xml);
  seen = 0;
  r = v.Validate(dir.path() / "lang.xml", [&](const std::string& t) {
    ++seen;
    last = t;
  });
  EXPECT_EQ(seen, 1);
  EXPECT_THAT(last, HasSubstr("Zeile 70002 / Spalte 15: Element 'item'"));

  // The callback is asked once every 4096 nodes and answers true the second time, after 2 × 4096 =
  // 8192 nodes; the 20 000 item elements alone are more nodes than that, so fewer errors are
  // reported.
  int asked = 0;
  r = v.Validate(
      dir.path() / "d.xml", [](const std::string&) {}, [&] { return ++asked == 2; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.valid);
  EXPECT_LT(r.errors, 20000);
}

}  // namespace
}  // namespace vela::platform
