// The failure convention of every operation: run the body, and when it raises, write the
// exception to the suite's error log under the operation's qualified name ("TVODOveerator.
// Config_Load") and return the operation's neutral result. Nothing propagates to the caller.
//
//   bool TVODOveerator::TestProperties() {
//     return Guarded("TVODOveerator.TestProperties", [&] { ...; return ok; }, false);
//   }
#pragma once

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vela::framework {

// Writes the exception to the host's error log (standard error when no host is installed).
// Never raises.
void LogException(std::string_view qualified_name, std::exception_ptr error) noexcept;

// Runs body; on an exception logs it and returns neutral (the result type is the body's).
template <class F, class R = std::invoke_result_t<F>>
requires(!std::is_void_v<R>) R
    Guarded(std::string_view qualified_name, F&& body, std::type_identity_t<R> neutral)
noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    LogException(qualified_name, std::current_exception());
    return neutral;
  }
}

// For operations without a result.
template <class F>
requires std::is_void_v<std::invoke_result_t<F>>
void Guarded(std::string_view qualified_name, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (...) {
    LogException(qualified_name, std::current_exception());
  }
}

}  // namespace vela::framework
