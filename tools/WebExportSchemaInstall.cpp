/*
 * Installs the built-in schema text as webexport.xsd in the suite's STAHILF folder. An installed
 * file is compared byte for byte with that text, a differing copy is backed up as
 * webexport.xsd.bak, and the schema is written through SafeFile only when the file is missing or
 * different.
 */
#include <fstream>
#include <sstream>

#include "host/SafeFile.h"
#include "tools/WebExportSchema.h"

namespace vela::tools {

namespace fs = std::filesystem;

SchemaInstall InstallWebExportSchema(host::Host& suite, fs::path* installed) {
  const fs::path folder = suite.FileSys().Folder("STAHILF");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw host::FileError("cannot create " + folder.string() + ": " + ec.message());
  const fs::path target = folder / "webexport.xsd";
  if (installed) *installed = target;
  SchemaInstall result = SchemaInstall::kWritten;
  // An error from exists counts as a missing file, so the schema is then written as new and
  // reported as kWritten.
  if (fs::exists(target, ec)) {
    std::ifstream in(target, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw host::FileError("cannot read " + target.string());
    // Returning here leaves any older webexport.xsd.bak untouched.
    if (text.str() == WebExportSchema()) return SchemaInstall::kUnchanged;
    host::CopyFile(suite.FileSys(), target, folder / "webexport.xsd.bak");
    result = SchemaInstall::kReplaced;
  }
  host::SafeFile out(suite.FileSys(), target);
  out.Write(WebExportSchema());
  out.Commit();
  return result;
}

}  // namespace vela::tools
