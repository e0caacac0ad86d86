/*
 * Keeps the installed host in one file-wide pointer that HostScope sets and restores, so nested
 * scopes act as a stack.
 */
#include "host/Host.h"

#include <cstdlib>
#include <stdexcept>

namespace vela::host {

namespace {
Host* g_current = nullptr;
}  // namespace

Host& Current() {
  if (!g_current) throw std::logic_error("no suite services installed");
  return *g_current;
}

bool HasCurrent() {
  return g_current != nullptr;
}

// Scopes must end in reverse order of creation, or a stale host is put back.
HostScope::HostScope(Host& host) : previous_(g_current) {
  g_current = &host;
}
HostScope::~HostScope() {
  g_current = previous_;
}

std::filesystem::path SuiteHome() {
  // An empty variable counts as unset and the next one is tried.
  if (const char* v = std::getenv("VELA_HOME"); v && *v) return v;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::filesystem::path(x) / "vela";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local" / "share" / "vela";
  throw Error("neither VELA_HOME nor HOME is set");
}

}  // namespace vela::host
