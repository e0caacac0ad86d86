// The suite on SQLite: the database "suite.db" in the suite's home folder and every host service
// over it.
//
//   auto suite = vela::host::sqlite::OpenSuite(home, curl_client_factory);
#pragma once

#include <filesystem>
#include <memory>

#include "host/Host.h"
#include "host/Transfer.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// Creates the home folder (owner-only) when missing, opens or creates "suite.db" (owner-only)
// and brings its schema up to date. Raises DatabaseError when the database cannot be opened or is
// newer than this program.
Database OpenSuiteDatabase(const std::filesystem::path& home);

// Opens the suite in home (as OpenSuiteDatabase) with every service over it. Transfer clients
// come from transfer; without one, NewTransferClient raises std::logic_error.
std::unique_ptr<Host> OpenSuite(const std::filesystem::path& home,
                                TransferClientFactory transfer = {}, MailSender mail = {});

// Opens the suite in home only when "suite.db" is there, creating nothing: SuiteMissing
// otherwise. For work the schema is brought up to date; read-only it stays as it is and every
// write of a service fails (the logs fall back to standard error).
std::unique_ptr<Host> OpenExistingSuite(const std::filesystem::path& home, bool read_only,
                                        TransferClientFactory transfer = {}, MailSender mail = {});

// How a program uses a suite whose database is on a server.
enum class ServerSuiteUse {
  kCreate,    // creates the schema in an empty database (and the home folder)
  kWork,      // the suite must exist; its schema is brought up to date
  kReadOnly,  // the suite must exist; the session writes nothing
};

// Connects to the suite database on a PostgreSQL server. description: a "postgresql://" URL or a
// libpq connection string without a password; "vela_secret=NAME" in it names the password's
// secret in the secret store under home ("secrets"), otherwise libpq's password file serves.
// Raises InvalidInput for a description with a password, SecretError, DatabaseError.
Database ConnectSuiteDatabase(const std::filesystem::path& home, const std::string& description,
                              bool read_only = false);

// The suite on a PostgreSQL server: every service over its database, with the folders, secrets
// and spool of log entries in home on this machine. Raises SuiteMissing when use needs a suite
// that is not there (no home folder, or a database without the schema).
std::unique_ptr<Host> OpenServerSuite(const std::filesystem::path& home,
                                      const std::string& description, ServerSuiteUse use,
                                      TransferClientFactory transfer = {}, MailSender mail = {});

}  // namespace vela::host::sqlite
