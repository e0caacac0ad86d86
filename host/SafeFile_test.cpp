/*
 * Tests SafeFile against the real file system and against FaultyFiles, a wrapper around
 * SystemFiles that fails a chosen call, either once or until Heal. The cases check that every
 * failing step leaves the old target and no temporary file, and that modes follow the umask or
 * stay owner-only. They also check how temporary names are formed and parsed, and that
 * RemoveTemporaries deletes only the leftovers of ended or idle writers. Further cases cover
 * exclusive creation, copying, the secret store and the counting done by FaultyFiles.
 */
#include "host/SafeFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/Error.h"
#include "host/Secrets.h"
#include "host/testing/EndedProcess.h"
#include "host/testing/FaultyFiles.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vela::testing::FaultyFiles;
using vela::testing::FileOp;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // The names are sorted because directory order is unspecified, which lets ElementsAre and ==
  // compare the lists.
  std::sort(out.begin(), out.end());
  return out;
}

// Sets the process's umask for the scope.
class Umask {
 public:
  explicit Umask(mode_t m) : old_(::umask(m)) {}
  // Restores the old mask so later cases and tests create files with the usual mode.
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Writes the new content in pieces through a buffer of 16 bytes (so the file is written mid-way
// more than once) and commits.
void WriteNew(Files& files, const fs::path& target, const std::string& content) {
  SafeFile out(files, target, SafeFile::Access::kDelivered, 16);
  // With pieces of 10 and a buffer of 16, each piece after the first flushes the one before it. So
  // 100 bytes make nine writes on the way and one more in Commit's flush, and the third write
  // fails in the middle of the file.
  for (size_t i = 0; i < content.size(); i += 10) out.Write(content.substr(i, 10));
  out.Commit();
}

TEST(SafeFile, EachFailingStepLeavesTheOldFileAndNoTemporary) {
  struct Case {
    FileOp op;
    int nth;
    bool committed;  // only a failing folder sync comes after the rename
  };
  const std::string content(100, 'n');
  for (const Case& c :
       {Case{vela::testing::kCreate, 1, false}, Case{vela::testing::kWrite, 1, false},
        Case{vela::testing::kWrite, 3, false}, Case{vela::testing::kSync, 1, false},
        Case{vela::testing::kClose, 1, false}, Case{vela::testing::kRename, 1, false},
        Case{vela::testing::kSyncFolder, 1, true}}) {
    SCOPED_TRACE(std::string(vela::testing::FileOpName(c.op)) + " #" + std::to_string(c.nth));
    vela::testing::TempDir dir;
    const fs::path target = dir.path() / "artstamm.mde";
    WriteFile(target, "old");
    SystemFiles real;
    FaultyFiles faulty(real);
    faulty.FailNth(c.op, c.nth);
    try {
      WriteNew(faulty, target, content);
      ADD_FAILURE() << "no failure reported";
    } catch (const FileError& e) {
      // The expected reason follows the operation: create and write report no space, and the other
      // steps report an input/output error.
      EXPECT_THAT(e.what(),
                  HasSubstr(c.op == vela::testing::kWrite || c.op == vela::testing::kCreate
                                ? "No space left on device"
                                : "Input/output error"));
    }
    // Only the chosen call fails, so the cleanup's close and remove go through.
    EXPECT_EQ(faulty.Failures(), 1);
    EXPECT_EQ(ReadFile(target), c.committed ? content : "old");
    // Even after a failed folder sync no temporary file remains, since the rename already moved it
    // onto the target.
    EXPECT_THAT(Names(dir.path()), ElementsAre("artstamm.mde"));
  }
}

TEST(SafeFile, NothingChangesUntilCommitAndAnUncommittedFileGoes) {
  vela::testing::TempDir dir;
  SystemFiles files;
  const fs::path target = dir.path() / "nbinvsta.zip";
  WriteFile(target, "old");
  {
    SafeFile out(files, target);
    out.Write("AAAA");
    out.Flush();
    const std::string temp = out.TemporaryPath().filename().string();
    EXPECT_TRUE(SafeFile::IsTemporaryName(temp));
    EXPECT_TRUE(MatchesMask(temp, SafeFile::TemporaryMask("nbinvsta.zip")));
    EXPECT_FALSE(MatchesMask(temp, "*.zip"));  // a receiver's mask does not see it
    EXPECT_EQ(ReadFile(out.TemporaryPath()), "AAAA");
    EXPECT_EQ(ReadFile(target), "old");
    // Patching what was written, as the archive writer does with its headers.
    out.Seek(1);
    out.Write("B");
    // Seek(1) flushed AAAA and set the position to 1. B waits in the buffer, so Tell is 1 + 1.
    EXPECT_EQ(out.Tell(), 2);
    // This seek flushes B over the second byte before moving to 4, the end of what was written.
    out.Seek(4);
    out.Write("C");
  }  // not committed
  // The destructor discarded the temporary file, so only the untouched target is left.
  EXPECT_THAT(Names(dir.path()), ElementsAre("nbinvsta.zip"));
  EXPECT_EQ(ReadFile(target), "old");

  SafeFile out(files, target);
  out.Write("AAAA");
  out.Seek(1);
  out.Write("B");
  out.Seek(4);
  out.Write("C");
  out.Commit();
  EXPECT_TRUE(out.Committed());
  EXPECT_FALSE(out.IsOpen());
  // The file was AAAA, then B went over offset 1 and C was appended at offset 4.
  EXPECT_EQ(ReadFile(target), "ABAAC");
  // Commit closed the file, so any further write raises.
  EXPECT_THROW(out.Write("x"), FileError);
  EXPECT_THAT(Names(dir.path()), ElementsAre("nbinvsta.zip"));
}

TEST(SafeFile, DeliveredFilesGetTheUsualModeAndSecretsOwnerOnly) {
  struct Case {
    mode_t umask;
    SafeFile::Access access;
    mode_t mode;
  };
  // kDelivered yields 0666 less the umask, such as 0644 under 022. kOwnerOnly yields 0600 even
  // under 0277, which would narrow 0600 to 0400 if the umask were applied.
  for (const Case& c : {Case{022, SafeFile::Access::kDelivered, 0644},
                        Case{002, SafeFile::Access::kDelivered, 0664},
                        Case{077, SafeFile::Access::kDelivered, 0600},
                        Case{000, SafeFile::Access::kOwnerOnly, 0600},
                        Case{0277, SafeFile::Access::kOwnerOnly, 0600}}) {
    SCOPED_TRACE(std::to_string(c.umask));
    vela::testing::TempDir dir;
    SystemFiles files;
    {
      Umask mask(c.umask);
      SafeFile out(files, dir.path() / "f", c.access);
      out.Write("x");
      out.Commit();
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

TEST(SafeFile, ALaterRunRemovesWhatEndedWritersLeftOfItsOwnTargetsOnly) {
  vela::testing::TempDir dir;
  SystemFiles real;
  FaultyFiles faulty(real);
  // The write fails, and so does removing the temporary file: it stays behind, written by this
  // process, and no SafeFile holds it any more.
  faulty.FailNth(vela::testing::kWrite | vela::testing::kRemove, 1, true);
  // The first real write fails and so does the discard's remove. This leaves the temporary file
  // alone in the folder, because the target was never created.
  EXPECT_THROW(WriteNew(faulty, dir.path() / "a.mde", std::string(40, 'x')), FileError);
  ASSERT_EQ(Names(dir.path()).size(), 1u);
  // Heal stops the failures, so RemoveTemporaries can delete through the same wrapper.
  faulty.Heal();

  // Used as the id of a writer that no longer runs.
  const long ended = vela::testing::EndedProcessId();
  const std::string crashed = SafeFile::TemporaryName("a.mde", ended, "3fa81c07");
  // Process 1 runs as long as the system does: its file is the work of a running export.
  const std::string running = SafeFile::TemporaryName("a.mde", 1, "3fa81c07");
  // Each kept name fails the mask, the target match, the hex or the id, or belongs to a running
  // process. The ".a.mde.x." name matches the mask, but its id does not follow the target
  // directly.
  const std::vector<std::string> kept = {
      running,
      "." + std::to_string(ended) + "-3fa81c07.tmp",          // no target
      ".a.mde." + std::to_string(ended) + "-3FA81C07.tmp",    // upper-case hex
      ".a.mde." + std::to_string(ended) + "-3fa81c0.tmp",     // seven digits
      ".a.mde.x." + std::to_string(ended) + "-3fa81c07.tmp",  // another target
      ".a.mde.3fa81c07.tmp",                                  // no process id
      ".b.mde." + std::to_string(ended) + "-3fa81c07.tmp",    // another target
      "a.mde." + std::to_string(ended) + "-3fa81c07.tmp",     // no leading dot
  };
  WriteFile(dir.path() / crashed, "");
  for (const std::string& other : kept) WriteFile(dir.path() / other, "");
  // A file this process is still writing stays as well.
  SafeFile open(real, dir.path() / "a.mde");

  // Two files go: the ended writer's file and this process's leftover from the failed write, which
  // no SafeFile holds any more. The temporary file of open stays because it is held.
  EXPECT_EQ(RemoveTemporaries(faulty, dir.path(), {"a.mde"}), 2u);
  std::vector<std::string> expected = kept;
  expected.push_back(open.TemporaryPath().filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
  EXPECT_EQ(SafeFile::WriterOf(open.TemporaryPath().filename().string()), ::getpid());

  struct Name {
    std::string name;
    long writer;
  };
  // A one-byte target is enough. An empty target, a byte after .tmp, a non-hex digit, no leading
  // dot, a leading zero, an empty id, no id or eleven digits each give 0.
  for (const Name& n :
       {Name{".a.mde.4711-3fa81c07.tmp", 4711}, Name{".a.1-3fa81c07.tmp", 1},
        Name{"..4711-3fa81c07.tmp", 0}, Name{".a.mde.4711-3fa81c07.tmpx", 0},
        Name{".a.mde.4711-3fa81g07.tmp", 0}, Name{"a.mde.4711-3fa81c07.tmp", 0},
        Name{".a.mde.04711-3fa81c07.tmp", 0}, Name{".a.mde.-3fa81c07.tmp", 0},
        Name{".a.mde.3fa81c07.tmp", 0}, Name{".a.mde.12345678901-3fa81c07.tmp", 0}}) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(SafeFile::WriterOf(n.name), n.writer);
    EXPECT_EQ(SafeFile::IsTemporaryName(n.name), n.writer != 0);
  }
  // A target name of 255 bytes still gets a temporary name of at most 255, whatever the id.
  const std::string temp = SafeFile::TemporaryName(std::string(255, 'x'), 2147483647, "3fa81c07");
  EXPECT_EQ(temp.size(), 255u);
  EXPECT_EQ(SafeFile::WriterOf(temp), 2147483647);
}

TEST(SafeFile, CreatesNeverThroughALinkAndCopiesWhole) {
  vela::testing::TempDir dir;
  SystemFiles files;
  WriteFile(dir.path() / "elsewhere", "keep");
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "link");
  std::unique_ptr<WritableFile> f;
  // Exclusive creation does not follow the link: the name counts as taken, and the file it points
  // to stays as it was.
  EXPECT_EQ(files.CreateExclusive(dir.path(), "link", false, f), EEXIST);
  // A name that holds a path is refused instead of being created outside the folder.
  EXPECT_EQ(files.CreateExclusive(dir.path(), "../x", false, f), EINVAL);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(ReadFile(dir.path() / "elsewhere"), "keep");

  // A copy that cannot read its source on the way leaves the old target.
  const std::string big(200000, 'b');
  WriteFile(dir.path() / "quelle", big);
  WriteFile(dir.path() / "ziel", "old");
  FaultyFiles faulty(files);
  // The second read of the source fails, so the copy stops before it has everything.
  faulty.FailNth(vela::testing::kRead, 2);
  EXPECT_FALSE(faulty.Copy(dir.path() / "quelle", dir.path() / "ziel", true));
  EXPECT_EQ(ReadFile(dir.path() / "ziel"), "old");
  EXPECT_FALSE(faulty.Copy(dir.path() / "quelle", dir.path() / "ziel", false));  // exists
  faulty.Heal();
  EXPECT_TRUE(faulty.Copy(dir.path() / "quelle", dir.path() / "ziel", true));
  EXPECT_EQ(ReadFile(dir.path() / "ziel"), big);
  // No temporary file is left from the failed copies.
  EXPECT_THAT(Names(dir.path()), ElementsAre("elsewhere", "link", "quelle", "ziel"));
}

// The secret store writes through the primitive: a failing step keeps the old secret.
TEST(SafeFile, ASecretThatCannotBeStoredKeepsTheOldOne) {
  vela::testing::TempDir dir;
  SystemFiles real;
  FaultyFiles faulty(real);
  SecretStore store(dir.path() / "secrets", &faulty);
  const std::string ref = store.Put("connections/MDEFTP", "alt-geheim");
  for (unsigned op : {vela::testing::kCreate, vela::testing::kWrite, vela::testing::kSync,
                      vela::testing::kRename}) {
    SCOPED_TRACE(vela::testing::FileOpName(static_cast<FileOp>(op)));
    // Each round fails the first call of one operation. Every Put is refused, and the old secret
    // still resolves.
    faulty.FailNth(op, 1);
    EXPECT_THROW(store.Put("connections/MDEFTP", "neu-geheim"), SecretError);
    EXPECT_EQ(store.Resolve(ref), "alt-geheim");
    // No temporary file remains beside the secret after any of these failures.
    EXPECT_THAT(Names(dir.path() / "secrets" / "connections"), ElementsAre("MDEFTP"));
  }
  faulty.FailNth(vela::testing::kRemove, 1);
  // A failed removal raises and leaves the secret readable.
  EXPECT_THROW(store.Remove(ref), SecretError);
  EXPECT_EQ(store.Resolve(ref), "alt-geheim");
}

TEST(FaultyFiles, FailsTheNthChosenCallOnceOrForGood) {
  vela::testing::TempDir dir;
  SystemFiles real;
  FaultyFiles faulty(real);
  auto create = [&](const char* name) {
    std::unique_ptr<WritableFile> f;
    return faulty.CreateExclusive(dir.path(), name, false, f);
  };
  // Only the chosen operations count: the removes between the creates do not.
  faulty.FailNth(vela::testing::kCreate, 2);
  EXPECT_EQ(create("a"), 0);
  EXPECT_EQ(faulty.RemoveFile(dir.path() / "a"), 0);
  // The second create fails with ENOSPC and makes no file. The third succeeds, because the failure
  // was set for once only.
  EXPECT_EQ(create("b"), ENOSPC);
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
  EXPECT_EQ(create("c"), 0);
  EXPECT_EQ(faulty.Calls(), 3);
  EXPECT_EQ(faulty.Failures(), 1);
  EXPECT_THAT(faulty.Failed(), ElementsAre("create " + (dir.path() / "b").string()));

  // true keeps both chosen operations failing, with EROFS as the reason, until Heal.
  faulty.FailNth(vela::testing::kRemove | vela::testing::kRename, 1, true, EROFS);
  EXPECT_EQ(faulty.RemoveFile(dir.path() / "c"), EROFS);
  EXPECT_EQ(faulty.RenameFile(dir.path() / "c", dir.path() / "d"), EROFS);
  EXPECT_TRUE(fs::exists(dir.path() / "c"));
  EXPECT_EQ(faulty.Failures(), 2);
  faulty.Heal();
  EXPECT_EQ(faulty.RemoveFile(dir.path() / "c"), 0);
  // Three removes count: the one of a, the refused one and the one after Heal.
  EXPECT_EQ(faulty.Calls(vela::testing::kRemove), 3);

  // A failed close still closes the real file.
  faulty.FailNth(vela::testing::kClose, 1);
  std::unique_ptr<WritableFile> f;
  ASSERT_EQ(faulty.CreateExclusive(dir.path(), "e", false, f), 0);
  EXPECT_EQ(f->Write("data"), 0);
  // The close reports EIO, yet the written data is in the file.
  EXPECT_EQ(f->Close(), EIO);
  EXPECT_EQ(ReadFile(dir.path() / "e"), "data");
}

}  // namespace
}  // namespace vela::host
