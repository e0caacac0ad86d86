#include "host/Launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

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

  // What the program started itself ends with it.
  const std::filesystem::path pidfile =
      std::filesystem::temp_directory_path() / ("launcher-" + std::to_string(::getpid()));
  LaunchOptions g;
  g.poll = std::chrono::milliseconds(10);
  g.grace = std::chrono::milliseconds(300);
  int polls = 0;
  g.cancelled = [&] { return std::filesystem::exists(pidfile) && ++polls >= 3; };
  LaunchResult gr =
      RunProgram("/bin/sh", {"-c", "sleep 30 & echo $! > '" + pidfile.string() + "'; wait"}, g);
  EXPECT_TRUE(gr.cancelled);
  std::ifstream in(pidfile);
  pid_t child = 0;
  in >> child;
  std::filesystem::remove(pidfile);
  ASSERT_GT(child, 0);
  // Gone, or a zombie waiting for a parent that reaps it.
  bool running = true;
  for (int i = 0; i < 100 && running; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid_text, name, state;
    running = static_cast<bool>(stat >> pid_text >> name >> state) && state != "Z";
    if (running) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(running) << "the program's own child still runs";

  // A program that ends by itself is never ended, however often the caller is asked.
  LaunchOptions o;
  o.cancelled = [] { return false; };
  LaunchResult r = RunProgram("/bin/sh", {"-c", "exit 3"}, o);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.exit_code, 3);
}

}  // namespace
}  // namespace vela::host
