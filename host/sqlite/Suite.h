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

}  // namespace vela::host::sqlite
