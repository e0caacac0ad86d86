// The SAX reader for XML from outside: what reaches the handler, and what is refused (DOCTYPE,
// entities, external files, oversize and broken input) with its line and column, without ever
// reading a file an answer names.
#include "platform/XmlSax.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/TempSuite.h"

namespace vela::platform::xml {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Writes every event as a line: "<name uri", "'text'", ">name".
struct Recorder : SaxHandler {
  std::vector<std::string> events;
  // -1 never stops. Otherwise Stop() returns true as soon as the number of recorded events reaches
  // this count.
  int stop_after = -1;
  void StartElement(std::string_view name, std::string_view uri,
                    std::span<const Attribute> attributes) override {
    std::string e = "<" + std::string(name);
    if (!uri.empty()) e += " " + std::string(uri);
    for (const Attribute& a : attributes)
      e += " @" + std::string(a.name) + "=" + std::string(a.value);
    events.push_back(e);
  }
  void Characters(std::string_view text) override {
    // A text piece that follows another text piece is inserted before the closing quote, so
    // libxml2's split deliveries compare as one event: "'a'" followed by "b" becomes "'ab'".
    if (!events.empty() && events.back().front() == '\'') {
      events.back().insert(events.back().size() - 1, text);
    } else {
      events.push_back("'" + std::string(text) + "'");
    }
  }
  void EndElement(std::string_view name) override { events.push_back(">" + std::string(name)); }
  bool Stop() override { return stop_after >= 0 && static_cast<int>(events.size()) >= stop_after; }
};

TEST(XmlSax, NamesLoseTheirPrefixTextsStayAsParsed) {
  Recorder r;
  ParseBytes("antwort",
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
             "<soap:Envelope xmlns:soap=\"urn:s\" xmlns:d=\"urn:d\">"
             "<soap:Body><d:row d:id=\"7\">a &lt;b&gt; &#65;\r\nsoap: x <![CDATA[<c>]]> </d:row>"
             "<plain>  </plain></soap:Body></soap:Envelope>",
             r);
  // The expected events show CRLF becoming LF, &lt; and &#65; resolved, CDATA kept as text,
  // whitespace-only text kept, and the prefix dropped from both elements and the attribute.
  EXPECT_THAT(r.events, ElementsAre("<Envelope urn:s", "<Body urn:s", "<row urn:d @id=7",
                                    "'a <b> A\nsoap: x <c> '", ">row", "<plain", "'  '", ">plain",
                                    ">Body", ">Envelope"));
}

TEST(XmlSax, AnUnknownPrefixStillGivesTheLocalName) {
  Recorder r;
  // The prefixes are bound to no namespace, yet the parse continues and the events carry no URI.
  ParseBytes("antwort", "<diffgr:diffgram><x:row>1</x:row></diffgr:diffgram>", r);
  EXPECT_THAT(r.events, ElementsAre("<diffgram", "<row", "'1'", ">row", ">diffgram"));
}

// Watches a file for being opened or read (a canary an answer's entity points at).
class Canary {
 public:
  explicit Canary(const std::filesystem::path& file) {
    std::ofstream(file) << "GEHEIM-canary-text";
    // The inotify descriptor is non-blocking, so Touched() reads nothing, and does not wait, when
    // no event is queued.
    fd_ = inotify_init1(IN_NONBLOCK);
    wd_ = inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~Canary() { ::close(fd_); }
  bool Touched() const {
    char buf[4096];
    // Any queued open or access event makes the read return more than 0.
    return fd_ >= 0 && wd_ >= 0 && ::read(fd_, buf, sizeof buf) > 0;
  }
  bool Watching() const { return fd_ >= 0 && wd_ >= 0; }

 private:
  int fd_ = -1;
  int wd_ = -1;
};

TEST(XmlSax, HostileDocumentsAreRefusedWhereTheyBegin) {
  testing::TempDir dir;
  const auto canary_file = dir.path() / "canary.txt";
  Canary canary(canary_file);
  ASSERT_TRUE(canary.Watching());
  const std::string file_url = "file://" + canary_file.string();
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each level lol1 to lol9 holds ten references to the level below, so expanding lol9 would
  // produce 10^9 copies of "lol".
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&lol" + (i > 1 ? std::to_string(i - 1) : "") + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>";
  struct Case {
    const char* what;
    std::string xml;
    std::string reason;
    int line;
  };
  // An empty reason matches any message, and the line is the one on which the refusal or error is
  // reported. Each DOCTYPE case is stopped on the line where its declaration stands.
  const Case cases[] = {
      {"billion laughs", laughs, "DOCTYPE", 2},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + file_url +
           "\">]>\n<r>&x;</r>",
       "DOCTYPE", 2},
      {"external DTD", "<!DOCTYPE r SYSTEM \"" + file_url + "\"><r/>", "DOCTYPE", 1},
      {"undeclared entity", "<r>\n &x;</r>", "Entity 'x' not defined", 2},
      {"truncated", "<Envelope><Body><row>1</row>\n<row>2</ro", "", 2},
      {"two roots", "<a/><b/>", "Extra content", 1},
      {"empty", "", "empty", 1},
      {"text only", "GetBrands", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      ParseBytes("antwort.rim", c.xml, r);
      ADD_FAILURE() << "accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.source(), "antwort.rim");
      EXPECT_THAT(e.reason(), HasSubstr(c.reason));
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_THAT(e.what(), HasSubstr("antwort.rim:" + std::to_string(c.line) + ":"));
    }
    // Finishing within a second shows that no expansion or fetch took place.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    // No event may carry the canary's text, which would show that an entity had been read.
    for (const std::string& ev : r.events) EXPECT_THAT(ev, ::testing::Not(HasSubstr("GEHEIM")));
  }
  EXPECT_FALSE(canary.Touched()) << "the canary was opened";
}

TEST(XmlSax, InputOverTheLimitIsRefusedWithoutReadingTheRest) {
  size_t delivered = 0;
  Recorder r;
  ParseOptions small;
  small.max_bytes = 1 << 20;
  try {
    Parse(
        "gross",
        [&](char* buffer, size_t size) {
          const std::string_view head = "<r>";
          size_t n = 0;
          if (delivered == 0) {
            head.copy(buffer, head.size());
            n = head.size();
          }
          std::fill(buffer + n, buffer + size, 'x');
          delivered += size;
          return size;
        },
        r, small);
    ADD_FAILURE() << "accepted";
  } catch (const XmlError& e) {
    EXPECT_THAT(e.reason(), HasSubstr("exceeds 1048576 bytes"));
  }
  // At most one chunk beyond the limit may be read, matching the check before each xmlParseChunk.
  EXPECT_LE(delivered, (1u << 20) + 64 * 1024);
}

TEST(XmlSax, TheHandlerCanStopAndItsExceptionsPassThrough) {
  Recorder r;
  // "<a" makes one event and "<b" a second; Stop() then returns true, so the text "1" and
  // everything after it never reach the recorder.
  r.stop_after = 2;
  EXPECT_THROW(ParseBytes("a", "<a><b>1</b><c/></a>", r), XmlStopped);
  EXPECT_EQ(r.events.size(), 2u);

  struct Thrower : SaxHandler {
    void EndElement(std::string_view) override { throw std::logic_error("aus dem Handler"); }
  } t;
  // The handler's own exception type arrives without being wrapped in XmlError.
  EXPECT_THROW(ParseBytes("a", "<a><b/></a>", t), std::logic_error);
}

TEST(XmlSax, AFileIsReadThroughTheFileService) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "a.rim") << "<a>\xC3\xA4</a>";
  Recorder r;
  ParseFile(dir.path() / "a.rim", r);
  // The UTF-8 bytes of the text arrive unchanged.
  EXPECT_THAT(r.events, ElementsAre("<a", "'\xC3\xA4'", ">a"));
  try {
    ParseFile(dir.path() / "fehlt.rim", r);
    ADD_FAILURE() << "accepted";
  } catch (const XmlError& e) {
    EXPECT_THAT(e.reason(), HasSubstr("No such file"));
  }
}

}  // namespace
}  // namespace vela::platform::xml
