#include "host/OpenDefaultSuite.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/curl/CurlMail.h"
#include "host/curl/CurlTransfer.h"
#include "host/sqlite/Suite.h"

namespace vela::host {

namespace {

// VELA_DATABASE_URL names the suite database; this build has only the SQLite one.
void RequireSqlite() {
  std::string_view url;
  if (const char* v = std::getenv("VELA_DATABASE_URL")) url = v;
  if (!url.empty() && url != "sqlite:") {
    // The URL may carry a password: name its scheme only (the letters before the first ':').
    size_t n = 0;
    while (n < url.size() && n < 20 &&
           (std::isalnum(static_cast<unsigned char>(url[n])) || url[n] == '+' || url[n] == '-' ||
            url[n] == '.'))
      ++n;
    std::string scheme = n < url.size() && url[n] == ':' ? std::string(url.substr(0, n)) : "?";
    throw InvalidInput("VELA_DATABASE_URL: this build has no suite database of the kind \"" +
                       scheme + "\" (only \"sqlite:\")");
  }
}

std::unique_ptr<TransferClient> CurlClient(const Connection& c, SecretResolver secrets) {
  return curl::NewCurlTransferClient(c, std::move(secrets));
}

}  // namespace

std::unique_ptr<Host> OpenDefaultSuite(const std::filesystem::path& home) {
  RequireSqlite();
  return sqlite::OpenSuite(home, CurlClient, curl::SendCurlMail);
}

std::unique_ptr<Host> OpenExistingSuite(const std::filesystem::path& home, SuiteUse use) {
  RequireSqlite();
  return sqlite::OpenExistingSuite(home, use == SuiteUse::kReadOnly, CurlClient,
                                   curl::SendCurlMail);
}

}  // namespace vela::host
