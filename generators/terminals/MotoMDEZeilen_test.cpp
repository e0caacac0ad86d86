/*
 * Tests the line builder with table-driven cases: padding, cutting, code-page encoding, '?'
 * replacement, dropped line breaks and zero-filled numbers. It also runs the file writer through a
 * whole cycle. That cycle covers a write before Anlegen, several sections that overflow the
 * buffer, the target staying unchanged until Uebernehmen, and a second Anlegen that starts empty.
 * The test ends by discarding the file and counting the directory's entries.
 */
#include "generators/terminals/MotoMDEZeilen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/Error.h"
#include "host/testing/TempSuite.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MotoZeileTest, FieldsArePaddedCutEncodedAndFreeOfLineBreaks) {
  struct Case {
    const char* name;
    TMotoZeile zeile;
    std::string bytes;
    size_t replaced;
  };
  // 'Ł' has no byte in Windows-1252, so it becomes '?' and Ersetzt() is 1. 12345 is formatted in
  // full, then cut to width 4.
  const Case cases[] = {
      {"short text padded", TMotoZeile("#PARA#").Text("INV_VIS_", 8).Text("J", 4),
       "#PARA#INV_VIS_J   ", 0},
      {"long text cut", TMotoZeile("#X#").Text("abcdef", 3), "#X#abc", 0},
      {"umlaut in one byte", TMotoZeile("#X#").Text("Größe", 6),
       "#X#Gr\xF6\xDF"
       "e ",
       0},
      {"unmappable replaced", TMotoZeile("#X#").Text("Łukasz", 6), "#X#?ukasz", 1},
      {"line breaks dropped", TMotoZeile("#X#").Text("a\r\nb\nc", 4), "#X#abc ", 0},
      {"number with zeros", TMotoZeile("#X#").Zahl(7, 4), "#X#0007", 0},
      {"number too long is cut", TMotoZeile("#X#").Zahl(12345, 4), "#X#1234", 0},
      {"zeros and a wider field", TMotoZeile("#X#").Zahl(5, 2, 4), "#X#05  ", 0},
      {"rest as it is", TMotoZeile("#X#").Text("k", 2).Rest("QUJD\r\n"), "#X#k QUJD", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.zeile.Bytes(), c.bytes);
    EXPECT_EQ(c.zeile.Ersetzt(), c.replaced);
  }
}

TEST(AnhaengeDateiTest, AppendsSectionsAcrossTheBufferAndReportsFailures) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "motomde.mde";
  TAnhaengeDatei f;
  // A line before the file was started fails and marks the file as lacking data.
  EXPECT_THROW(f.Zeile(TMotoZeile("#X#")), host::FileError);
  EXPECT_TRUE(f.Fehlerhaft());
  // Clearing the flag here means the check after Uebernehmen reflects only the writes that follow.
  f.Zuruecksetzen();

  // The temporary stream closes at the end of this statement, so "alt" is on disk before Anlegen.
  std::ofstream(file) << "alt";
  f.Anlegen(file);
  std::string expected;
  for (int section = 0; section < 3; ++section) {
    // Lines of 99 bytes and CR LF: the buffer of 4096 bytes is emptied mid-way more than once.
    for (int i = 0; i < 100; ++i) {
      TMotoZeile z("#LINE#");
      z.Zahl(section * 1000 + i, 93);
      f.Zeile(z);
      expected += z.Bytes() + "\r\n";
    }
    f.Schliessen();
  }
  EXPECT_EQ(ReadFile(f.TempPfad()), expected);
  EXPECT_EQ(ReadFile(file), "alt");  // until the file is put in place
  f.Uebernehmen();
  EXPECT_EQ(ReadFile(file), expected);
  EXPECT_FALSE(f.Fehlerhaft());

  // Creating it again starts from nothing.
  f.Anlegen(file);
  // A second Anlegen after Uebernehmen opens a new, empty temporary file.
  EXPECT_EQ(ReadFile(f.TempPfad()), "");
  EXPECT_TRUE(f.Verwerfen());
  // The only entry left is the file that was put in place, since Verwerfen removed the new
  // temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace vela::generators
