#include "host/OpenDefaultSuite.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/curl/CurlMail.h"
#include "host/curl/CurlTransfer.h"
#include "host/sqlite/Suite.h"

namespace vela::host {

namespace {

std::unique_ptr<TransferClient> CurlClient(const Connection& c, SecretResolver secrets) {
  return curl::NewCurlTransferClient(c, std::move(secrets));
}

// VELA_DATABASE_URL names the suite database: unset, empty or "sqlite:" the file in the home
// folder; a "postgresql://" URL or a libpq connection string ("host=... dbname=...") a database
// on a PostgreSQL server, whose description is returned.
std::optional<std::string> ServerDatabase(std::string_view url) {
  if (url.empty() || url == "sqlite:") return std::nullopt;
  if (url.starts_with("postgresql://") || url.starts_with("postgres://") ||
      (url.find('=') != url.npos && url.find("://") == url.npos)) {
    return std::string(url);
  }
  // The URL may carry a password: name its scheme only (the letters before the first ':').
  size_t n = 0;
  while (n < url.size() && n < 20 &&
         (std::isalnum(static_cast<unsigned char>(url[n])) || url[n] == '+' || url[n] == '-' ||
          url[n] == '.'))
    ++n;
  std::string scheme = n < url.size() && url[n] == ':' ? std::string(url.substr(0, n)) : "?";
  throw InvalidInput("VELA_DATABASE_URL: this build has no suite database of the kind \"" + scheme +
                     "\" (only \"sqlite:\" and \"postgresql:\")");
}

std::string DatabaseOfEnvironment() {
  const char* v = std::getenv("VELA_DATABASE_URL");
  return v ? v : "";
}

// Opens the suite on the server, naming the kind of database in a refusal (the description
// itself is never repeated: it may hold what does not belong there).
std::unique_ptr<Host> OpenOnServer(const std::filesystem::path& home, const std::string& url,
                                   sqlite::ServerSuiteUse use) {
  try {
    return sqlite::OpenServerSuite(home, url, use, CurlClient, curl::SendCurlMail);
  } catch (const InvalidInput& e) {
    throw InvalidInput(std::string("VELA_DATABASE_URL: the \"postgresql\" suite database: ") +
                       e.what());
  }
}

}  // namespace

std::unique_ptr<Host> OpenDefaultSuite(const std::filesystem::path& home) {
  return OpenSuiteOn(home, DatabaseOfEnvironment());
}

std::unique_ptr<Host> OpenSuiteOn(const std::filesystem::path& home, const std::string& database) {
  if (auto url = ServerDatabase(database))
    return OpenOnServer(home, *url, sqlite::ServerSuiteUse::kCreate);
  return sqlite::OpenSuite(home, CurlClient, curl::SendCurlMail);
}

std::unique_ptr<Host> OpenExistingSuite(const std::filesystem::path& home, SuiteUse use) {
  if (auto url = ServerDatabase(DatabaseOfEnvironment())) {
    return OpenOnServer(home, *url,
                        use == SuiteUse::kReadOnly ? sqlite::ServerSuiteUse::kReadOnly
                                                   : sqlite::ServerSuiteUse::kWork);
  }
  return sqlite::OpenExistingSuite(home, use == SuiteUse::kReadOnly, CurlClient,
                                   curl::SendCurlMail);
}

}  // namespace vela::host
