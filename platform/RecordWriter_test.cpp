/*
 * Runs the record writer in real temporary folders. It covers padding, cutting and encoding of
 * fields, the temporary-then-rename behaviour on close and on destruction, refused field lines and
 * a missing folder, a file larger than one buffer, and a disk that fills part-way. A last test
 * round-trips the code-page conversion.
 */
#include "platform/RecordWriter.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>
#include <sstream>

#include "host/testing/TempSuite.h"
#include "platform/Encoding.h"

namespace vela::platform {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(RecordWriter, PadsCutsAndEncodesFields) {
  testing::TempDir dir;
  RecordWriter w;
  w.SetFields({"FIL=4", "ORT=10", "X=3"});
  w.SetFileName(dir.path() / "filstamm.mde");
  w.SetRecordEnd("[CrLf]");
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.WriteRecord({"0001", "Düsseldorf-Nord", ""}));
  EXPECT_TRUE(w.WriteRecord({"12345", "Köln €", "日本"}));
  // Three fields need three values, and the refused record adds nothing to the file or to the
  // count.
  EXPECT_FALSE(w.WriteRecord({"too", "few"}));
  // Nothing under the final name until the file is complete.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "filstamm.mde"));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Slurp(dir.path() / "filstamm.mde"),
            "0001D\xFCsseldorf   \r\n"
            "1234K\xF6ln \x80    ?? \r\n");
  EXPECT_EQ(w.ReplacedCharacters(), 2u);
  EXPECT_EQ(w.RecordsWritten(), 2u);
  // A single entry: the final file, with no temporary left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(RecordWriter, DiscardedWhenNotClosedAndReplacesOldFile) {
  testing::TempDir dir;
  auto target = dir.path() / "artstamm.mde";
  // This old file must survive a writer that is destroyed before Close.
  std::ofstream(target) << "old";
  {
    RecordWriter w;
    w.SetFields({"A=2"});
    w.SetFileName(target);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.WriteRecord({"x"}));
  }  // destroyed while open: the old file stays, no temporary remains
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  RecordWriter w;
  w.SetFields({"A=2"});
  w.SetFileName(target);
  w.SetRecordEnd("[Lf]");
  ASSERT_TRUE(w.Open());
  // Raw bytes bypass both the fields and the record end, so no extra "\n" is appended.
  ASSERT_TRUE(w.WriteRaw("\r\n"));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Slurp(target), "\r\n");
}

TEST(RecordWriter, RefusesBadDefinitionsAndMissingFolder) {
  RecordWriter w;
  // Each line lacks a name, lacks a width, or has a width that is not a whole number from 1 to
  // 65535.
  for (const char* bad : {"NOWIDTH", "=4", "A=0", "A=x", "A=4x", "A="}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(w.SetFields({bad}), std::invalid_argument);
  }
  w.SetFields({"A=1"});
  w.SetFileName("/nonexistent-folder/x.mde");
  EXPECT_FALSE(w.Open());
  // The text comes from the exception that Open caught while creating the file.
  EXPECT_NE(w.LastError().find("cannot create"), std::string::npos);
  EXPECT_FALSE(w.WriteRecord({"a"}));
}

TEST(RecordWriter, LargeFileIsComplete) {
  testing::TempDir dir;
  RecordWriter w;
  w.SetFields({"N=9", "T=20"});
  w.SetFileName(dir.path() / "big.mde");
  w.SetRecordEnd("[CrLf]");
  ASSERT_TRUE(w.Open());
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(w.WriteRecord({std::to_string(i), "Text"}));
  ASSERT_TRUE(w.Close());
  // Each record is 9 + 20 bytes plus CR LF, 31 bytes in all, and the 20000 records span many 64
  // KiB blocks.
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "big.mde"), 20000u * 31u);
}

// A file that runs out of disk space part-way is never put in place, and no temporary remains.
TEST(RecordWriter, DiskFullLeavesNoFile) {
  testing::TempDir dir;
  auto small = dir.path() / "small";
  std::filesystem::create_directories(small);
  // A 64 KiB tmpfs fills with 102-byte records long before 3000 are written. Mounting needs
  // privileges, so the test is skipped without them.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small file system needs root";
  RecordWriter w;
  w.SetFields({"T=100"});
  w.SetFileName(small / "artstamm.mde");
  w.SetRecordEnd("[CrLf]");
  ASSERT_TRUE(w.Open());
  bool all_written = true;
  for (int i = 0; i < 3000 && all_written; ++i) all_written = w.WriteRecord({"Datensatz"});
  EXPECT_FALSE(all_written);
  // Once the file is broken, further records fail even though the buffer was emptied.
  EXPECT_FALSE(w.WriteRecord({"weiter"}));  // nothing more after a loss
  EXPECT_FALSE(w.Close());
  EXPECT_FALSE(std::filesystem::exists(small / "artstamm.mde"));
  // The temporary is removed as well as the target being left absent.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small), {}), 0);
  ::umount2(small.c_str(), MNT_DETACH);
}

TEST(Encoding, RoundTripsTheCodePage) {
  std::string all;
  for (int b = 0x20; b < 0x100; ++b) {
    // Only bytes from 0x20 upward are round-tripped, less the five skipped here, and none may be
    // replaced.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    all += static_cast<char>(b);
  }
  Encoded back = ToCp1252(FromCp1252(all));
  EXPECT_EQ(back.bytes, all);
  EXPECT_EQ(back.replaced, 0u);
  // A lead byte with nothing after it becomes one '?'.
  EXPECT_EQ(ToCp1252("a\xC3").bytes, "a?");          // cut sequence
  EXPECT_EQ(ToCp1252("\xED\xA0\x80").replaced, 1u);  // encoded surrogate
  // Utf8Length counts characters, not bytes: ö and ß each take two bytes.
  EXPECT_EQ(Utf8Length("Größe"), 5u);
}

}  // namespace
}  // namespace vela::platform
