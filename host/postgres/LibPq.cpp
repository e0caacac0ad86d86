/*
 * Loads the PostgreSQL client library once and fills LibPqApi with each listed function, prefixing
 * any loader failure with the library it concerns.
 */
#include "host/postgres/LibPq.h"

#include "host/SharedLibrary.h"

namespace vela::host::postgres {

namespace {

LibPqApi LoadLibPq() {
  try {
    static const SharedLibrary lib(VELA_LIBPQ_LIBRARY);
    LibPqApi api;
#define VELA_LIBPQ_FIND(name) lib.Find(#name, api.name);
    VELA_LIBPQ_FUNCTIONS(VELA_LIBPQ_FIND)
#undef VELA_LIBPQ_FIND
    return api;
  } catch (const Error& e) {
    throw Error(std::string("the PostgreSQL client library: ") + e.what());
  }
}

}  // namespace

const LibPqApi& LibPq() {
  // If LoadLibPq throws, the static stays uninitialized, so the next call tries to load the
  // library again.
  static const LibPqApi api = LoadLibPq();
  return api;
}

}  // namespace vela::host::postgres
