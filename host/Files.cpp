/*
 * Implements the file service over POSIX calls. SystemFiles creates, opens, renames, removes and
 * syncs files, and hands out PosixWritable and PosixReadable objects that each own one descriptor.
 * LocalFiles adds the suite's folders by resolving names and kinds against its table under home_.
 * Low-level operations return errno values, which the Files convenience operations turn into
 * flags, and Search filters names through MatchesMask. CurrentFiles picks the installed host's
 * service, else one process-wide SystemFiles.
 */
#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::host {

namespace fs = std::filesystem;

namespace {

// Close sets fd_ to -1, so the destructor closes only a descriptor that is still open.
class PosixWritable : public WritableFile {
 public:
  explicit PosixWritable(int fd) : fd_(fd) {}
  ~PosixWritable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // Loops because write may take fewer bytes than asked: 10 bytes written as 6 then 4 advance p by
  // 6 and leave 4. A failure other than EINTR returns its errno, possibly after part of the data
  // was written.
  int Write(std::string_view bytes) override {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    return 0;
  }
  int Seek(int64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
  }
  int Sync() override { return ::fsync(fd_) != 0 ? errno : 0; }
  int SetModified(int64_t seconds) override {
    // The access time is UTIME_OMIT and stays as it is; the modification time is set to whole
    // seconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    return ::futimens(fd_, times) != 0 ? errno : 0;
  }
  int Close() override {
    const int fd = fd_;
    fd_ = -1;
    // Never retried: on Linux the descriptor is gone even when close reports an error.
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

class PosixReadable : public ReadableFile {
 public:
  explicit PosixReadable(int fd) : fd_(fd) {}
  ~PosixReadable() override { ::close(fd_); }
  // Retries only on EINTR; other failures come back negated so they cannot pass for a byte count.
  int64_t Read(char* buffer, size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -errno;
    }
  }

 private:
  int fd_;
};

}  // namespace

// ---- convenience operations ----

bool Files::Copy(const fs::path& from, const fs::path& to, bool overwrite) {
  if (!overwrite && Exists(to)) return false;
  // CopyFile reports failure by throwing; any std::exception becomes false and its cause is
  // dropped.
  try {
    CopyFile(*this, from, to);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Files::Rename(const fs::path& from, const fs::path& to) {
  return RenameFile(from, to) == 0;
}

bool Files::Delete(const fs::path& p) {
  const int e = RemoveFile(p);
  // ENOENT counts as success, so deleting a missing file returns true.
  return e == 0 || e == ENOENT;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-tracking point: linear in practice.
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) { return platform::AsciiLower(a) == platform::AsciiLower(b); };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || eq(mask[m], name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // "*.*" matches names without an extension too, as the suite's file search does.
  if (m == mask.size() - 2 && mask.substr(m) == ".*") return true;
  return m == mask.size();
}

// ---- the file system ----

fs::path SystemFiles::Folder(std::string_view name) {
  throw std::logic_error("no suite folders here: " + std::string(name));
}

fs::path SystemFiles::FolderByKind(int kind) {
  throw std::logic_error("no suite folders here: kind " + std::to_string(kind));
}

bool SystemFiles::Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

int64_t SystemFiles::Size(const fs::path& p) {
  std::error_code ec;
  auto s = fs::file_size(p, ec);
  return ec ? -1 : static_cast<int64_t>(s);
}

std::vector<fs::path> SystemFiles::Search(const fs::path& dir,
                                          const std::vector<std::string>& masks) {
  std::vector<fs::path> out;
  std::error_code ec;
  // An unopenable folder or an iteration error ends the loop quietly, keeping what was found so
  // far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    for (const auto& m : masks) {
      if (MatchesMask(name, m)) {
        out.push_back(it->path());
        break;
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

int SystemFiles::CreateExclusive(const fs::path& folder, std::string_view name, bool owner_only,
                                 std::unique_ptr<WritableFile>& file) {
  file.reset();
  // Only one plain component is accepted, so the file lands directly in folder; "a/b", ".." or an
  // embedded NUL give EINVAL.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return EINVAL;
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  const std::string n(name);
  const int fd = ::openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          owner_only ? 0600 : 0666);
  int error = fd < 0 ? errno : 0;
  // The umask may have taken more than group and others; a secret's file is exactly 0600.
  if (fd >= 0 && owner_only && ::fchmod(fd, 0600) != 0) {
    // The half-made file is closed and removed so none with a mode other than 0600 remains, and
    // fchmod's errno is returned.
    error = errno;
    ::close(fd);
    ::unlinkat(dir, n.c_str(), 0);
  }
  ::close(dir);
  if (error != 0) return error;
  file = std::make_unique<PosixWritable>(fd);
  return 0;
}

int SystemFiles::OpenForReading(const fs::path& p, std::unique_ptr<ReadableFile>& file) {
  file.reset();
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = std::make_unique<PosixReadable>(fd);
  return 0;
}

int SystemFiles::RenameFile(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int SystemFiles::RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only EINVAL and ENOSYS, which mean the flag or call is unsupported, fall through; EEXIST and
  // other errors are returned as they are.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails on an existing target just as atomically.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // If the old name cannot be removed, the new link is removed again, leaving the file under its
  // old name only.
  if (::unlink(from.c_str()) != 0) {
    const int e = errno;
    ::unlink(to.c_str());
    return e;
  }
  return 0;
}

int SystemFiles::RemoveFile(const fs::path& p) {
  return ::unlink(p.c_str()) != 0 ? errno : 0;
}

int SystemFiles::SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return error;
}

// ---- the suite's folders ----

LocalFiles::LocalFiles(fs::path home, std::vector<FolderEntry> table)
    : home_(std::move(home)), table_(std::move(table)) {}

fs::path LocalFiles::Folder(std::string_view name) {
  fs::path p = home_ / std::string(name);
  for (const auto& e : table_) {
    // The first entry whose name matches exactly wins; a relative table path is taken under home_.
    if (e.name == name) {
      p = e.path.is_absolute() ? e.path : home_ / e.path;
      break;
    }
  }
  // Throws when the folder cannot be created, which is how Folder raises; an existing folder is
  // kept.
  fs::create_directories(p);
  return p;
}

fs::path LocalFiles::FolderByKind(int kind) {
  for (const auto& e : table_) {
    if (e.kind == kind) return Folder(e.name);
  }
  // Kind 17 falls back to the folder MDEData and any other unlisted kind to KIND plus its number,
  // e.g. 5 gives KIND5.
  return Folder(kind == 17 ? std::string("MDEData") : "KIND" + std::to_string(kind));
}

Files& CurrentFiles() {
  // Built on the first call and kept for the process; returned only while no host is installed.
  static SystemFiles system;
  return HasCurrent() ? Current().FileSys() : system;
}

}  // namespace vela::host
