#include "host/SharedLibrary.h"

#include <dlfcn.h>

namespace vela::host {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  // RTLD_LOCAL: its symbols do not mix with those of other libraries (libvips brings a libcurl of
  // another flavour); RTLD_NODELETE: libraries such as libvips cannot be unloaded once in use.
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* why = dlerror();
    throw Error("cannot load " + soname_ + ": " + (why ? why : "unknown reason"));
  }
}

void* SharedLibrary::Symbol(const char* name) const {
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p) throw Error(soname_ + " lacks " + name);
  return p;
}

}  // namespace vela::host
