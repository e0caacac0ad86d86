// Packs files into a ZIP archive (libzip). libzip writes the archive through a host::SafeFile
// (host/SafeFile.h), and the files to pack are read through the same file service: the archive
// appears under its name only when complete, an existing archive of that name stays as it was
// when packing fails, and a test's failure-injecting file service reaches every step.
//
//   platform::ZipFiles(folder / "nbinvsta.zip", {{folder / "nbinvsta.inv", "nbinvsta.inv"}});
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Files.h"

namespace vela::platform {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The archive was not written because the caller's cancel asked so.
class ZipCancelled : public ZipError {
 public:
  using ZipError::ZipError;
};

struct ZipEntry {
  std::filesystem::path source;  // the file to pack
  std::string name;              // its name inside the archive
};

// Writes the archive with the entries (deflated at level 6), replacing an existing archive of that
// name. Raises ZipError on any failure (an archive without entries too); no temporary file is left
// behind then. The first form writes through host::CurrentFiles().
void ZipFiles(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries);
void ZipFiles(host::Files& files, const std::filesystem::path& archive,
              const std::vector<ZipEntry>& entries);

// What a long packing reports and how it is ended: progress gets the share done (0 to 1) now and
// then; cancelled is asked as often and true ends the packing with ZipCancelled (no archive).
struct ZipProgress {
  std::function<void(double done)> progress;
  std::function<bool()> cancelled;
};
void ZipFiles(host::Files& files, const std::filesystem::path& archive,
              const std::vector<ZipEntry>& entries, const ZipProgress& report);

}  // namespace vela::platform
