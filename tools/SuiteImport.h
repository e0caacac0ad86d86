// Loads suite data from the JSON interchange file (docs/suite-data.md) into the suite, through the
// suite's administration (host/SuiteAdmin.h).
//
// Each top-level key names a table family and holds an array of records. A record is checked
// against the family the suite keeps: every field must be one of its fields, required fields must
// be present, and each value must have the field's interchange type. The whole file is one batch:
// a bad record raises ImportError naming family, record index and field, and nothing is changed.
// A record whose key already exists replaces the stored record.
//
//   tools::ImportSuiteFile(suite.host(), "suite.json");
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/Error.h"
#include "host/Host.h"

namespace vela::tools {

// The file or one of its records is refused; the text says where ("branches[1].branch_no: ...").
class ImportError : public host::InvalidInput {
 public:
  using host::InvalidInput::InvalidInput;
};

struct ImportResult {
  size_t records = 0;
  std::vector<std::string> families;          // families loaded, in file order
  std::vector<std::string> skipped_families;  // families this version does not keep
};

// base_dir resolves relative folder and picture paths. The suite's services see the data once the
// import returned. Raises ImportError, or BusyError when the suite stays locked.
ImportResult ImportSuiteJson(host::Host& suite, const std::string& json_text,
                             const std::filesystem::path& base_dir);
ImportResult ImportSuiteFile(host::Host& suite, const std::filesystem::path& file);

}  // namespace vela::tools
