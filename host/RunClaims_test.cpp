#include "host/RunClaims.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "host/Error.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

TEST(RunClaims, OnePairOneRunOtherPairsProceed) {
  testing::TempDir dir;
  const auto folder = dir.path() / "locks";
  auto first = ClaimRunByFile(folder, "TDaudeMDE", "TESTER");
  ASSERT_TRUE(first);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The same pair, whatever the case of the configuration's name: refused while held.
  EXPECT_FALSE(ClaimRunByFile(folder, "TDaudeMDE", "TESTER"));
  EXPECT_FALSE(ClaimRunByFile(folder, "TDaudeMDE", "tester"));
  // Other pairs, the default configuration among them.
  auto other_config = ClaimRunByFile(folder, "TDaudeMDE", "ANDERE");
  auto other_generator = ClaimRunByFile(folder, "TWebShop", "TESTER");
  auto default_config = ClaimRunByFile(folder, "TDaudeMDE", "");
  EXPECT_TRUE(other_config && other_generator && default_config);
  // Ended: free again.
  first.reset();
  EXPECT_TRUE(ClaimRunByFile(folder, "TDaudeMDE", "TESTER"));
  // Pairs that only look alike when joined stay apart.
  EXPECT_NE(RunClaimKey("AB", "C"), RunClaimKey("A", "BC"));
}

TEST(RunClaims, AFolderThatCannotBeMadeIsAnError) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "locks") << "a file where the folder belongs";
  EXPECT_THROW(ClaimRunByFile(dir.path() / "locks", "TDaudeMDE", "TESTER"), Error);
}

}  // namespace
}  // namespace vela::host
