// Loads suite data from the JSON interchange file (docs/suite-data.md) into the suite, through the
// suite's administration (host/SuiteAdmin.h).
//
// Each top-level key names a table family and holds an array of records. A record is checked
// against the family the suite keeps: every field must be one of its fields, required fields must
// be present, and each value must have the field's interchange type. A record whose key already
// exists in the suite replaces the stored record.
//
// The file is read as a stream, one record at a time, each handed to the writer before the next
// is read: memory holds the largest record, never the file. The whole file is one batch: anything
// refused raises ImportError and nothing is changed. Refused besides wrong fields and types: data
// after the document, NUL in a text (raw or "\u0000"), a family or a field given twice, two records
// of one family with the same key, a text (or a list of texts) over 1 MiB, a family or field name
// over 256 bytes, a number of more than 100 characters, more than 1000 families. The error names
// the place ("branches[1].branch_no: ... (line 3, column 17)"); every value it echoes is cut to 80
// characters with its control characters escaped.
//
//   tools::ImportSuiteFile(suite.host(), "suite.json");
#pragma once

#include <filesystem>
#include <istream>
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
ImportResult ImportSuiteStream(host::Host& suite, std::istream& in,
                               const std::filesystem::path& base_dir);
ImportResult ImportSuiteJson(host::Host& suite, const std::string& json_text,
                             const std::filesystem::path& base_dir);
ImportResult ImportSuiteFile(host::Host& suite, const std::filesystem::path& file);

}  // namespace vela::tools
