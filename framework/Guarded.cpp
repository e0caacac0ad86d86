/*
 * Turns an exception_ptr into an entry in the host's error log, or a line on standard error
 * without a host. It recovers the class name and message by rethrowing. All work sits inside an
 * outer catch-all, so the noexcept promise holds even when logging itself fails.
 */
#include "framework/Guarded.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "host/Host.h"

namespace vela::framework {

namespace {

std::string Demangled(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free. On
  // failure the raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void LogException(std::string_view qualified_name, std::exception_ptr error) noexcept {
  try {
    std::string exception_class = "unknown";
    std::string message = "unknown exception";
    try {
      // Rethrowing is the only way to read an exception_ptr. Exceptions not derived from
      // std::exception keep "unknown".
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      // typeid on the reference gives the dynamic type, such as std::out_of_range rather than
      // std::exception.
      exception_class = Demangled(typeid(e));
      message = e.what();
    } catch (...) {
    }
    if (host::HasCurrent()) {
      host::Current().Errors().Add(host::LogLevel::Error, qualified_name, exception_class, message);
    } else {
      // The %.*s width is used because a string_view need not end in a null character.
      std::fprintf(stderr, "%.*s: %s: %s\n", static_cast<int>(qualified_name.size()),
                   qualified_name.data(), exception_class.c_str(), message.c_str());
    }
  } catch (...) {
    // Logging never raises; the error log itself falls back to standard error.
  }
}

}  // namespace vela::framework
