/*
 * Checks that ZipFiles writes an archive that libzip, linked directly here, reads back unchanged.
 * It also checks that a new archive replaces an older one, that progress climbs to 1.0 and that a
 * cancel ends packing. Every failure, whether a missing source, no entries or each file operation
 * failed in turn, must raise ZipError and leave the old archive and no extra file. The helpers
 * write and read raw bytes, unpack archives and list a folder's sorted names, so a leftover
 * temporary file shows up as an extra name.
 */
#include "platform/Zip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/testing/FaultyFiles.h"
#include "host/testing/TempSuite.h"

namespace vela::platform {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archive's entries as (name, content), read back with libzip.
std::vector<std::pair<std::string, std::string>> Unpack(const fs::path& archive) {
  int err = 0;
  // ZIP_CHECKCONS has libzip check the archive's structure on opening, so a malformed archive
  // fails here instead of yielding wrong entries.
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) throw std::runtime_error("cannot open archive");
  std::vector<std::pair<std::string, std::string>> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // The buffer takes the entry's uncompressed size from the stat, and zip_fread fills it.
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    out.emplace_back(st.name, data);
  }
  zip_close(z);
  return out;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Sorted, so the comparisons do not depend on the order in which the directory lists its files.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Zip, PacksTheFilesAndReplacesAnOlderArchive) {
  testing::TempDir dir;
  std::string big(300000, 'x');
  // Every seventh byte varies, so the data is no single repeated byte but still compresses; the
  // check below expects the archive to be smaller than the 300000 input bytes.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  WriteFile(dir.path() / "nbinvsta.inv", big);
  WriteFile(dir.path() / "nbinvsta.zip", "alt");
  ZipFiles(dir.path() / "nbinvsta.zip", {{dir.path() / "nbinvsta.inv", "nbinvsta.inv"}});
  auto entries = Unpack(dir.path() / "nbinvsta.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "nbinvsta.inv");
  EXPECT_EQ(entries[0].second, big);
  EXPECT_LT(fs::file_size(dir.path() / "nbinvsta.zip"), big.size());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"nbinvsta.inv", "nbinvsta.zip"}));
}

// Progress reaches the end; a cancel ends the packing with ZipCancelled and leaves the old archive.
TEST(Zip, ProgressIsReportedAndACancelKeepsTheOldArchive) {
  testing::TempDir dir;
  std::string big(2000000, 'x');
  // Two million bytes give a packing long enough for the cancel callback to be asked at least
  // twice, as the later check requires.
  for (size_t i = 0; i < big.size(); i += 3) big[i] = static_cast<char>('a' + (i * 7919) % 26);
  WriteFile(dir.path() / "webexport.T1", big);
  WriteFile(dir.path() / "webexport.zip", "alt");
  std::vector<double> seen;
  ZipFiles(host::CurrentFiles(), dir.path() / "webexport.zip",
           {{dir.path() / "webexport.T1", "webexport.xml"}},
           {.progress = [&](double d) { seen.push_back(d); }, .cancelled = [] { return false; }});
  ASSERT_FALSE(seen.empty());
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(Unpack(dir.path() / "webexport.zip").at(0).second, big);

  WriteFile(dir.path() / "webexport.zip", "alt");
  int asked = 0;
  // The first call to cancelled answers false and the second true, so the cancel arrives while
  // packing is under way.
  EXPECT_THROW(ZipFiles(host::CurrentFiles(), dir.path() / "webexport.zip",
                        {{dir.path() / "webexport.T1", "webexport.xml"}},
                        {.progress = {}, .cancelled = [&] { return ++asked >= 2; }}),
               ZipCancelled);
  EXPECT_GE(asked, 2);
  // The cancelled archive was never committed, so the old content is still in place.
  EXPECT_EQ(ReadFile(dir.path() / "webexport.zip"), "alt");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"webexport.T1", "webexport.zip"}));
}

TEST(Zip, AFailureLeavesTheOldArchiveAndNoTemporaryFile) {
  testing::TempDir dir;
  WriteFile(dir.path() / "a.zip", "alt");
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  // "no entries" is refused before any file is touched; "missing source" fails when the entry's
  // file is read.
  const Case cases[] = {
      {"missing source", {{dir.path() / "fehlt.inv", "fehlt.inv"}}},
      {"no entries", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ZipFiles(dir.path() / "a.zip", c.entries), ZipError);
    EXPECT_EQ(ReadFile(dir.path() / "a.zip"), "alt");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.zip"}));
  }
}

// Every file operation of packing (reading the source, creating, writing and patching the
// archive, syncing, renaming) fails in turn: each failure raises, and the old archive stays until
// the new one is complete.
TEST(Zip, EachFailingFileOperationLeavesTheOldArchive) {
  testing::TempDir dir;
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 5) big[i] = static_cast<char>('a' + i % 23);
  WriteFile(dir.path() / "nbinvsta.inv", big);
  const fs::path archive = dir.path() / "nbinvsta.zip";
  host::SystemFiles real;
  testing::FaultyFiles faulty(real);
  int64_t n = 1;
  // n picks which file operation fails; it grows until a run in which FailNth reaches no
  // operation.
  for (;; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n));
    WriteFile(archive, "alt");
    faulty.FailNth(testing::kAllFileOps, n);
    bool raised = false;
    try {
      ZipFiles(faulty, archive, {{dir.path() / "nbinvsta.inv", "nbinvsta.inv"}});
    } catch (const ZipError&) {
      raised = true;
    }
    // No injected failure means n is past the last operation, and this run packed normally.
    if (faulty.Failures() == 0) break;
    EXPECT_TRUE(raised) << faulty.Failed()[0];
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"nbinvsta.inv", "nbinvsta.zip"}));
    // The folder sync follows the rename, so the new archive is already complete under its name.
    if (faulty.Failed()[0].starts_with("sync-folder")) {
      // The archive was complete and in place; only its durability is in doubt.
      EXPECT_EQ(Unpack(archive).at(0).second, big);
    } else {
      EXPECT_EQ(ReadFile(archive), "alt") << faulty.Failed()[0];
    }
  }
  EXPECT_GT(n, 6);  // open, read, create, write, sync, close, rename, sync the folder at least
  EXPECT_EQ(Unpack(archive).at(0).second, big);
}

}  // namespace
}  // namespace vela::platform
