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

TEST(Launcher, EndsTheProgramWhenTheCallerGivesUp) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;  // what ended it: a program that ignores SIGTERM is killed after the grace
  };
  const Case cases[] = {
      {"ends on SIGTERM", {"-c", "sleep 30"}, SIGTERM},
      {"ignores SIGTERM", {"-c", "trap '' TERM; while :; do sleep 0.1; done"}, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    LaunchOptions o;
    o.poll = std::chrono::milliseconds(10);
    o.grace = std::chrono::milliseconds(300);
    o.cancelled = [&] { return ++asked >= 5; };
    const auto start = std::chrono::steady_clock::now();
    LaunchResult r = RunProgram("/bin/sh", c.args, o);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(asked, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }

  // A program that ends by itself is never ended, however often the caller is asked.
  LaunchOptions o;
  o.cancelled = [] { return false; };
  LaunchResult r = RunProgram("/bin/sh", {"-c", "exit 3"}, o);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.exit_code, 3);
}

}  // namespace
}  // namespace vela::host
