// Loads suite data from the JSON interchange file (docs/suite-data.md) into the suite database.
//
// Each top-level key names a table family and holds an array of records. A record is checked
// against the table itself: every field must be a column, required columns must be present, and
// each value must have the column's interchange type. The whole file is one transaction: a bad
// record raises ImportError naming family, record index and field, and nothing is changed.
// A record whose key already exists replaces the stored record.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/sqlite/Database.h"

namespace vela::tools {

class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImportResult {
  size_t records = 0;
  std::vector<std::string> families;          // families loaded, in file order
  std::vector<std::string> skipped_families;  // families this version does not keep
};

// base_dir resolves relative folder paths of the "folders" family.
ImportResult ImportSuiteJson(host::sqlite::Database& db, const std::string& json_text,
                             const std::filesystem::path& base_dir);
ImportResult ImportSuiteFile(host::sqlite::Database& db, const std::filesystem::path& file);

}  // namespace vela::tools
