/*
 * Checks the helpers of host/Transfer.cpp without a server: the failure texts against the table,
 * remote-name acceptance at its edges, the parsing of Unix and DOS listing lines, and the escaping
 * done by Printable.
 */
#include "host/Transfer.h"

#include <gtest/gtest.h>

namespace vela::host {
namespace {

TEST(Transfer, FailureTextsFollowTheTable) {
  // Kinds 11, -1 and 99 lie outside the table, and each maps to the general text.
  const std::pair<int, const char*> cases[] = {
      {0, "Fehler beim Wechseln des aktuellen Verzeichnisses"},
      {1, "Fehler beim Anlegen eines Verzeichnisses"},
      {2, "Fehler beim Löschen einer Datei"},
      {3, "Fehler beim Löschen eines Verzeichnises"},
      {4, "Fehler beim Lesen des Verzeichnisinhalts"},
      {5, "Fehler beim Umbenennen"},
      {6, "Fehler beim Upload (Restore)"},
      {7, "Fehler beim Download (Restore)"},
      {8, "Fehler beim Download"},
      {9, "Fehler beim Upload"},
      {10, "Fehler beim Upload (Append)"},
      {11, "Allgemeiner Fehler"},
      {-1, "Allgemeiner Fehler"},
      {99, "Allgemeiner Fehler"},
  };
  for (const auto& [kind, text] : cases) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(FailureText(kind), text);
  }
}

TEST(Transfer, RemoteNamesAreSinglePathComponents) {
  struct Case {
    std::string name;
    bool ok;
  };
  // 255 bytes pass and 256 fail, while "..." and ".hidden" are plain names. The NUL case is built
  // with an explicit length, since a literal would end at the NUL.
  const Case cases[] = {
      {"export.csv", true},
      {"a b.xml", true},
      {".hidden", true},
      {"...", true},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"../x.csv", false},
      {"/abs.csv", false},
      {"..\\x.csv", false},
      {"dir/x", false},
      {"a\r\nDELE b", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    EXPECT_EQ(!CheckRemoteName(c.name).has_value(), c.ok);
  }
}

TEST(Transfer, ListingsOfUnixAndDosServersAreParsedAndHostileNamesRefused) {
  // Covers a line without a group column, a symlink whose " -> " target is cut off, a year in
  // place of a time, and DOS lines with <DIR> and with a size. The "total" line and the "." and
  // ".." lines yield neither entries nor refusals.
  const std::string listing =
      "total 12\r\n"
      "drwxr-xr-x    2 1001     1001         4096 Dec 13 01:10 .\r\n"
      "drwxr-xr-x    4 0        0            4096 Dec 13 01:10 ..\r\n"
      "-rw-r--r--    1 1001     1001          123 Dec 13 01:10 a b.csv\r\n"
      "drwxr-xr-x    2 1001     1001         4096 Jan  2  2025 Bilder\r\n"
      "-rw-r--r-- 1 owner 77 Mar 1 10:00 nogroup.txt\r\n"
      "lrwxrwxrwx    1 0        0               7 Dec 13 01:10 link -> /etc/passwd\r\n"
      "-rw-r--r--    1 1001     1001            1 Dec 13 01:10 ../../x.csv\r\n"
      "-rw-r--r--    1 1001     1001            1 Dec 13 01:10 /abs.csv\r\n"
      "-rw-r--r--    1 1001     1001            1 Dec 13 01:10 ..\\x.csv\r\n"
      "12-13-26  01:10AM       <DIR>          Archiv\r\n"
      "12-13-26  01:10PM                 4567 dos name.zip\r\n"
      "garbage line\r\n";
  std::vector<std::string> refused;
  auto entries = ParseListing(listing, &refused);
  struct Want {
    const char* name;
    bool dir;
    int64_t size;
  };
  const Want want[] = {{"a b.csv", false, 123},    {"Bilder", true, 4096},
                       {"nogroup.txt", false, 77}, {"link", false, 7},
                       {"Archiv", true, -1},       {"dos name.zip", false, 4567}};
  // Entries come back in listing order; the DOS directory has no size column value, so its size is
  // -1.
  ASSERT_EQ(entries.size(), std::size(want));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].is_dir, want[i].dir);
    EXPECT_EQ(entries[i].size, want[i].size);
  }
  // The three names with path separators and the garbage line are refused, in listing order. The
  // backslash shows up doubled because the refusal text escapes it.
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_NE(refused[0].find("../../x.csv"), std::string::npos);
  EXPECT_NE(refused[1].find("/abs.csv"), std::string::npos);
  EXPECT_NE(refused[2].find("..\\\\x.csv"), std::string::npos);
  EXPECT_NE(refused[3].find("garbage line"), std::string::npos);
}

TEST(Transfer, PrintableEscapesWhatCouldForgeALogLine) {
  // CR and LF become backslash-r and backslash-n, a tab becomes backslash-x09, and a backslash is
  // doubled, so a backslash in the input stays distinct from one that Printable adds.
  EXPECT_EQ(Printable("a\r\nb\t\\c"), "a\\r\\nb\\x09\\\\c");
}

}  // namespace
}  // namespace vela::host
