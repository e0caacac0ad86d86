// Opening the suite database in the suite's home folder.
#pragma once

#include <filesystem>

#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// Creates the home folder (owner-only) when missing, opens or creates "suite.db" (owner-only)
// and brings its schema up to date.
Database OpenSuiteDatabase(const std::filesystem::path& home);

}  // namespace vela::host::sqlite
