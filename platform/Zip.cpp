#include "platform/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <system_error>

namespace vela::platform {

namespace {

std::string ZipText(zip_t* z) {
  return z ? zip_strerror(z) : "unknown";
}

void SyncPath(const std::filesystem::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw ZipError("cannot open " + p.string() + " to sync it");
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw ZipError("cannot sync " + p.string());
}

}  // namespace

void ZipFiles(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries) {
  namespace fs = std::filesystem;
  const fs::path folder = archive.has_parent_path() ? archive.parent_path() : fs::path(".");
  // A fresh temporary name in the target folder; libzip itself writes to a further temporary
  // file beside it and renames that over ours on zip_close.
  std::string tmpl = (folder / (archive.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw ZipError("cannot create a temporary file in " + folder.string());
  ::close(fd);
  const fs::path tmp = tmpl;
  auto discard = [&] {
    std::error_code ec;
    fs::remove(tmp, ec);
  };
  try {
    int err = 0;
    zip_t* z = zip_open(tmp.c_str(), ZIP_TRUNCATE, &err);
    if (!z) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      std::string text = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw ZipError("cannot open " + tmp.string() + ": " + text);
    }
    for (const ZipEntry& e : entries) {
      zip_source_t* src = zip_source_file(z, e.source.c_str(), 0, -1);
      if (!src) {
        std::string text = ZipText(z);
        zip_discard(z);
        throw ZipError("cannot read " + e.source.string() + ": " + text);
      }
      if (zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        std::string text = ZipText(z);
        zip_discard(z);
        throw ZipError("cannot add " + e.name + ": " + text);
      }
    }
    if (zip_close(z) != 0) {
      std::string text = ZipText(z);
      zip_discard(z);
      throw ZipError("cannot write " + archive.string() + ": " + text);
    }
    // An archive without entries is not written by libzip; keep an empty file out of place.
    if (!fs::exists(tmp)) throw ZipError("no entries to pack into " + archive.string());
    SyncPath(tmp, O_RDONLY);
    std::error_code ec;
    fs::rename(tmp, archive, ec);
    if (ec) throw ZipError("cannot rename to " + archive.string() + ": " + ec.message());
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
  } catch (...) {
    discard();
    throw;
  }
}

}  // namespace vela::platform
