/*
 * Tests XmlWriter through the real file system and a fault-injecting one: the exact bytes in both
 * encodings, that only Save puts a file in place, that every failed file operation raises and
 * leaves the old file, and what XmlSafeText replaces. ReadFile and Names let each test compare a
 * whole file and the whole folder listing. WriteSample is the document most tests write, so each
 * of them exercises the same mix of elements.
 */
#include "platform/XmlWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/Files.h"
#include "host/testing/FaultyFiles.h"
#include "host/testing/TempSuite.h"

namespace vela::platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as written, so the LF line ends and the escaped CR are compared
// exactly.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted so the listing can be compared with a fixed vector; a leftover temporary file shows up as
// an extra name.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Covers a value, an empty value, a childless element, nesting two deep and a text that needs
// escaping and holds characters beyond ASCII.
void WriteSample(XmlWriter& w) {
  w.StartDocument();
  w.StartElement("itemdata");
  w.WriteElement("exporttype", "Vollexport");
  w.WriteElement("empty", "");
  w.StartElement("nochildren");
  w.EndElement();
  w.StartElement("products");
  w.StartElement("item");
  w.WriteElement("text", "Größe 38½ für 9,95 € & <mehr> \"x\"\r");
  w.EndElement();
  w.EndElement();
  w.EndDocument();
}

TEST(XmlWriter, WritesTheDocumentInEitherEncoding) {
  // The bytes as a reader of the format expects them, written out by hand.
  const std::string body =
      "<itemdata>\n"
      "  <exporttype>Vollexport</exporttype>\n"
      "  <empty></empty>\n"
      "  <nochildren/>\n"
      "  <products>\n"
      "    <item>\n"
      "      <text>%TEXT%</text>\n"
      "    </item>\n"
      "  </products>\n"
      "</itemdata>\n";
  struct Case {
    const char* encoding;
    std::string declaration;
    std::string text;
  };
  // The empty name and "utf-8" both fall back to ISO-8859-1, so their expected text is the same
  // and the euro sign becomes a character reference.
  const Case cases[] = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
       "Größe 38½ für 9,95 € &amp; &lt;mehr&gt; &quot;x&quot;&#13;"},
      {"", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
       "Gr\xF6\xDF"
       "e 38\xBD f\xFCr 9,95 &#8364; &amp; &lt;mehr&gt; &quot;x&quot;&#13;"},
      // Only the exact name selects UTF-8.
      {"utf-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
       "Gr\xF6\xDF"
       "e 38\xBD f\xFCr 9,95 &#8364; &amp; &lt;mehr&gt; &quot;x&quot;&#13;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    testing::TempDir dir;
    XmlWriter w;
    w.Open(dir.path() / "webexport.xml", c.encoding);
    WriteSample(w);
    w.Save();
    std::string expected = body;
    // Six is the length of "%TEXT%", so exactly the placeholder is replaced.
    expected.replace(expected.find("%TEXT%"), 6, c.text);
    EXPECT_EQ(ReadFile(dir.path() / "webexport.xml"), c.declaration + expected);
    // Only the target is left, so the temporary file was renamed away by Save.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"webexport.xml"});
  }
}

TEST(XmlWriter, LeavesNoFileUnlessSaved) {
  testing::TempDir dir;
  // An existing file with known content shows whether an unsaved writer touched it.
  std::ofstream(dir.path() / "webexport.xml") << "old";
  {
    XmlWriter w;
    w.Open(dir.path() / "webexport.xml");
    WriteSample(w);
    // Goes without Save.
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"webexport.xml"});
  EXPECT_EQ(ReadFile(dir.path() / "webexport.xml"), "old");

  XmlWriter w;
  w.Open(dir.path() / "webexport.xml");
  w.StartDocument();
  w.Discard();
  EXPECT_FALSE(w.IsOpen());
  // After Discard the writer is closed, so a further element raises instead of writing.
  EXPECT_THROW(w.StartElement("x"), XmlWriterError);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"webexport.xml"});
}

TEST(XmlWriter, EveryFileFailureRaisesAndLeavesNothing) {
  // Each write, sync, close, rename and folder sync of a document fails in turn; the writer
  // raises, the old file stays and no temporary file is left.
  testing::TempDir dir;
  host::SystemFiles real;
  testing::FaultyFiles faulty(real);
  std::string big(200000, 'a');
  // n names the file operation to fail; the loop ends at the first n past the writer's last
  // operation, when no failure was injected.
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Rewritten each round, because a failed folder sync leaves the new document in place.
    std::ofstream(dir.path() / "webexport.xml") << "old";
    faulty.FailNth(testing::kAllFileOps, n);
    bool raised = false;
    try {
      XmlWriter w;
      w.Open(faulty, dir.path() / "webexport.xml", "UTF-8");
      w.StartDocument();
      w.StartElement("itemdata");
      for (int i = 0; i < 5; ++i) w.WriteElement("x", big);
      w.Save();
    } catch (const std::exception&) {
      raised = true;
    }
    if (faulty.Failures() == 0) {
      EXPECT_FALSE(raised);
      const std::string doc = ReadFile(dir.path() / "webexport.xml");
      // rfind with start position 0 is a prefix test.
      EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<itemdata>\n", 0), 0u);
      EXPECT_TRUE(doc.ends_with("</x>\n</itemdata>\n"));
      EXPECT_GT(doc.size(), 5 * big.size());
      break;
    }
    // A failed folder sync comes after the rename: the new file is in place, but reported.
    EXPECT_TRUE(raised) << faulty.Failed().front();
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"webexport.xml"});
    // The failed operation's name is prefix-tested; only a failure before the rename must leave
    // "old" in place.
    if (faulty.Failed().front().rfind("sync-folder", 0) != 0) {
      EXPECT_EQ(ReadFile(dir.path() / "webexport.xml"), "old");
    }
  }
}

TEST(XmlWriter, SafeTextReplacesWhatXmlForbids) {
  struct Case {
    std::string in, out;
    size_t replaced;
  };
  // A broken sequence costs one "?" per byte, so the cut three-byte sequence gives 2 and the
  // surrogate 3, while U+FFFE counts as one character.
  const Case cases[] = {
      {"plain text 123", "plain text 123", 0},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r", 0},
      {std::string("nul\0x", 5), "nul?x", 1},
      {"bell\x07 esc\x1B", "bell? esc?", 2},
      {"Größe 38½ €", "Größe 38½ €", 0},
      {"\xF0\x9F\x91\x9F", "\xF0\x9F\x91\x9F", 0},  // a shoe, four bytes
      {"a\xC3", "a?", 1},                           // cut sequence
      {"\xC0\xAF", "??", 2},                        // overlong
      {"\xED\xA0\x80", "???", 3},                   // a surrogate
      {"\xEF\xBF\xBE!", "?!", 1},                   // U+FFFE
      {"\xFF\xFE", "??", 2},                        // no UTF-8 at all
      {"ok\xE2\x82", "ok??", 2},                    // cut three-byte sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string s = c.in;
    EXPECT_EQ(XmlSafeText(s), c.replaced);
    EXPECT_EQ(s, c.out);
  }
}

}  // namespace
}  // namespace vela::platform
