/*
 * Loads the XML library once and keeps a table of its functions, which every later LibXml() call
 * returns.
 */
#include "platform/LibXml.h"

#include "host/SharedLibrary.h"

namespace vela::platform {

namespace {

LibXmlApi LoadLibXml() {
  try {
    static const host::SharedLibrary lib(VELA_LIBXML_LIBRARY);
    LibXmlApi api;
#define VELA_LIBXML_FIND(name) lib.Find(#name, api.name);
    VELA_LIBXML_FUNCTIONS(VELA_LIBXML_FIND)
#undef VELA_LIBXML_FIND
    xmlFreeFunc* free_func = nullptr;
    // xmlFree is a variable in the library, so the symbol's address is found and the deallocator
    // it holds is read from it.
    lib.Find("xmlFree", free_func);
    api.xmlFree = *free_func;
    api.xmlInitParser();
    return api;
  } catch (const host::Error& e) {
    throw LibXmlError(std::string("the XML library: ") + e.what());
  }
}

}  // namespace

const LibXmlApi& LibXml() {
  static const LibXmlApi api = LoadLibXml();
  return api;
}

}  // namespace vela::platform
