/*
 * Tests the hook throttle through the shared process-wide state. With no hook, nothing runs. A
 * one-hour interval lets only the first of several calls through, while a zero interval lets each
 * one through. Installing a hook restarts the interval.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>

namespace vela::platform {
namespace {

class ProcessMessagesTest : public ::testing::Test {
 protected:
  // Removes the hook so the shared state, and its last round, do not carry into the next test.
  void TearDown() override { SetMessageHook({}); }
};

TEST_F(ProcessMessagesTest, WithoutHookNothingRuns) {
  ProcessMessages(0);
  int calls = 0;
  SetMessageHook([&] { ++calls; });
  SetMessageHook({});
  ProcessMessages(0);
  EXPECT_EQ(calls, 0);
}

TEST_F(ProcessMessagesTest, RunsAtMostOncePerInterval) {
  int calls = 0;
  SetMessageHook([&] { ++calls; });
  ProcessMessages(3'600'000);
  ProcessMessages(3'600'000);
  ProcessMessages(3'600'000);
  EXPECT_EQ(calls, 1);
  // A zero interval lets every call through.
  ProcessMessages(0);
  ProcessMessages(0);
  EXPECT_EQ(calls, 3);
}

TEST_F(ProcessMessagesTest, NewHookStartsAFreshInterval) {
  int first = 0, second = 0;
  SetMessageHook([&] { ++first; });
  ProcessMessages(3'600'000);
  MessageHook previous = SetMessageHook([&] { ++second; });
  ASSERT_TRUE(previous);
  // Runs despite the hour-long interval because installing the second hook cleared the last round.
  ProcessMessages(3'600'000);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace vela::platform
