#include "host/Launcher.h"

#include <gtest/gtest.h>

namespace vela::host {
namespace {

TEST(Launcher, RunsProgramsWithExactParameters) {
  // Parameters reach the program as they are, without a shell in between.
  auto r = RunProgram("/bin/sh", {"-c", "test \"$1\" = 'a b;$(x)' && exit 7", "sh", "a b;$(x)"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 7);

  auto missing = RunProgram("/nonexistent/webimp", {});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("cannot start"), std::string::npos);

  auto slow = RunProgram("/bin/sleep", {"10"}, std::chrono::seconds(1));
  EXPECT_TRUE(slow.timed_out);
  EXPECT_EQ(slow.signal, SIGTERM);
}

}  // namespace
}  // namespace vela::host
