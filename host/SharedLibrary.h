// A shared library loaded when it is first needed rather than at every start of the program:
// opened by its soname, kept for the rest of the process (never unloaded), its functions found
// by name. The picture library and the transfer library are loaded so, because the many
// libraries they bring cost every start of the runner otherwise.
//
//   static const SharedLibrary lib("libcurl.so.4");  // raises host::Error when it is missing
//   decltype(&::curl_easy_init) init;
//   lib.Find("curl_easy_init", init);                  // raises when the library lacks it
#pragma once

#include <string>

#include "host/Error.h"

namespace vela::host {

class SharedLibrary {
 public:
  // Loads the library; raises Error with the loader's reason when it cannot.
  explicit SharedLibrary(std::string soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Sets fn to the library's function of that name; raises Error when the library lacks it.
  template <class Fn>
  void Find(const char* name, Fn& fn) const {
    fn = reinterpret_cast<Fn>(Symbol(name));
  }

  const std::string& Soname() const { return soname_; }

 private:
  void* Symbol(const char* name) const;

  std::string soname_;
  void* handle_ = nullptr;
};

}  // namespace vela::host
