// The suite's parcel-number importers: the registry of importer names with the import kinds each
// knows, the importers themselves and what they booked (docs/suite-data.md). A file named
// "<importer>_<kind>_<parameter>.<ext>" is handed to the importer of that name.
//
//   auto importer = tables.NewParcelImporter("PAKET");   // nullptr: not registered
//   std::optional<char> kind = importer->ImportKind('s'); // 'S'
//   importer->SetStandardKind(true);
//   if (!importer->Import(*kind, "DHL", path)) log(importer->LastError());
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/Reader.h"

namespace vela::host {

// Key: name.
struct ParcelImporter {
  std::string name;
  std::string import_kinds;  // the import-kind characters the importer knows
  std::string description;
};

// Key: seq.
struct ParcelNumberBooking {
  int64_t seq = 0;
  std::string importer, import_kind, parameter;
  bool standard_kind = false;
  std::string file_name, line, booked_at;
};

// One importer of the registry. Every registered importer books the file's lines: each line that
// is not empty once its blanks at the ends are gone is one booked parcel number, all of a file in
// one transaction.
class ParcelNumberImporter {
 public:
  virtual ~ParcelNumberImporter() = default;
  virtual const std::string& Name() const = 0;
  // The import kind a file-name character stands for (its upper case) when the importer knows
  // it; nothing otherwise.
  virtual std::optional<char> ImportKind(char c) const = 0;
  // The import-kind flag: the standard kind (true) or the alternative one.
  virtual void SetStandardKind(bool standard) = 0;
  // Books the file. False, with LastError(), for a file that cannot be read, is larger than
  // 16 MiB or is not text (UTF-8 without NUL or control characters other than TAB, CR and LF), and
  // when the booking cannot be written; nothing is booked then.
  virtual bool Import(char import_kind, std::string_view parameter,
                      const std::filesystem::path& file) = 0;
  virtual std::string LastError() const = 0;
};

class ParcelNumberTables {
 public:
  virtual ~ParcelNumberTables() = default;
  virtual std::unique_ptr<Reader<ParcelImporter>> ParcelImporters() = 0;
  virtual std::unique_ptr<Reader<ParcelNumberBooking>> ParcelNumberBookings() = 0;
  // The importer registered under exactly this name; nullptr when there is none. Raises ReadError.
  virtual std::unique_ptr<ParcelNumberImporter> NewParcelImporter(std::string_view name) = 0;
};

}  // namespace vela::host
