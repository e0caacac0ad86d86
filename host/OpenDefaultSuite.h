// Opening the suite the way the programs do: the composition root's one choice of the suite's
// implementation. Today that is the SQLite suite database in the home folder with transfer
// clients on libcurl, or with VELA_DATABASE_URL a shared suite database on a PostgreSQL server.
//
//   auto suite = vela::host::OpenDefaultSuite(vela::host::SuiteHome());
//   vela::host::HostScope scope(*suite);
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/Host.h"

namespace vela::host {

// Opens the suite in home (creating the folder with owner-only permissions and the database when
// missing, and bringing its schema up to date). VELA_DATABASE_URL, when set and not empty, names
// the database instead: "sqlite:" the file in home; a "postgresql://" URL or a libpq connection
// string a database on a PostgreSQL server, without a password (its secret named by
// "vela_secret=NAME", host/sqlite/Suite.h), with the folders, secrets and spool still in home.
// Other names raise InvalidInput. Raises Error when the suite cannot be opened.
std::unique_ptr<Host> OpenDefaultSuite(const std::filesystem::path& home);

// Opens the suite in home on the database named as VELA_DATABASE_URL names it ("sqlite:" the
// file in home, or a server's description), whatever the environment says; creates it as
// OpenDefaultSuite does. For moving a suite between databases.
std::unique_ptr<Host> OpenSuiteOn(const std::filesystem::path& home, const std::string& database);

// How a program that must not create a suite uses the one it opens.
enum class SuiteUse {
  kWork,      // runs on it: the schema is brought up to date
  kReadOnly,  // only looks (a help text): nothing is written, every write of a service fails
};

// Opens the suite in home as OpenDefaultSuite does, but only when home holds one: otherwise it
// raises SuiteMissing (naming the folder) and creates nothing, not even the folder.
std::unique_ptr<Host> OpenExistingSuite(const std::filesystem::path& home,
                                        SuiteUse use = SuiteUse::kWork);

}  // namespace vela::host
