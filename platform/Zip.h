// Packs files into a ZIP archive (libzip). The archive is written under a temporary name in the
// target folder and renamed into place only when complete, so a receiver never sees half an
// archive and an existing archive of that name stays as it was when packing fails.
//
//   platform::ZipFiles(folder / "nbinvsta.zip", {{folder / "nbinvsta.inv", "nbinvsta.inv"}});
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vela::platform {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ZipEntry {
  std::filesystem::path source;  // the file to pack
  std::string name;              // its name inside the archive
};

// Writes the archive with the entries (deflated), replacing an existing archive of that name.
// Raises ZipError on any failure; no temporary file is left behind then.
void ZipFiles(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries);

}  // namespace vela::platform
