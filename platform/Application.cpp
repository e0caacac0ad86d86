/*
 * Throttles calls to one process-wide message hook: ProcessMessages runs it only after
 * least_interval_ms has passed on the steady clock since its last run. SetMessageHook restarts
 * that timer.
 */
#include "platform/Application.h"

#include <chrono>
#include <optional>
#include <utility>

namespace vela::platform {

namespace {

struct MessageState {
  MessageHook hook;
  std::optional<std::chrono::steady_clock::time_point> last_round;
};

MessageState& State() {
  static MessageState state;
  return state;
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
  MessageState& s = State();
  // Clearing the time lets a newly installed hook run on the very next call.
  s.last_round.reset();
  return std::exchange(s.hook, std::move(hook));
}

void ProcessMessages(int least_interval_ms) {
  MessageState& s = State();
  if (!s.hook) return;
  const auto now = std::chrono::steady_clock::now();
  if (s.last_round && now - *s.last_round < std::chrono::milliseconds(least_interval_ms)) return;
  s.last_round = now;
  s.hook();
}

}  // namespace vela::platform
