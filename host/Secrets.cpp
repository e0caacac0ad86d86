/*
 * Keeps each secret as a file under the store's folder, one folder level per key part, and refuses
 * keys that could leave that folder. Parts splits and checks a key, Encode turns each part into a
 * file name, and OpenFolder walks the folders by descriptor with O_NOFOLLOW and hands the last one
 * to Put, Resolve or Remove. Put writes through a SafeFile; Resolve reads with openat and checks
 * owner, type and mode before returning the text. Fail appends the system's reason only when errno
 * is set, so errno is cleared before each call whose failure it reports.
 */
#include "host/Secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "host/Names.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::host {

namespace {

// Every reference starts with this; the key is whatever follows it.
constexpr std::string_view kPrefix = "secret:";
// Upper bound on a secret's length in bytes (65536), checked by Put and again by Resolve.
constexpr size_t kMaxSecret = 64 * 1024;

// Owns one file descriptor and closes it on destruction; copying is deleted so that no descriptor
// is closed twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor to the caller, who must then close it, and leaves -1 so the destructor
  // does nothing.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The system's reason is added only when errno is nonzero.
[[noreturn]] void Fail(const std::string& what) {
  throw SecretError(what + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

// A key part as a file name: letters, digits, '_', '-' and '.' stay (a leading '.' does not, so
// that no part names a hidden or temporary file); every other byte becomes %XX.
std::string Encode(std::string_view part) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Example: ".hidden" gives "%2Ehidden" (0x2E: high nibble 2, low nibble E) and "a b" gives
  // "a%20b", while "a.b" stays unchanged.
  for (size_t i = 0; i < part.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(part[i]);
    // The byte is cast to unsigned char first because std::isalnum is undefined for negative
    // values other than EOF.
    bool keep = std::isalnum(c) || c == '_' || c == '-' || (c == '.' && i > 0);
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The key's parts, checked.
std::vector<std::string> Parts(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    // For the last part slash is npos, and substr takes the rest. Example: "connections/" yields
    // "connections" and then an empty part, which is refused, as is the empty middle part of
    // "a//b".
    size_t slash = key.find('/', start);
    std::string_view part =
        key.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == ".." || part.size() > 200)
      throw SecretError("malformed secret key " + Quoted(key));
    parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // A key has one to four parts, so there are at most three folder levels below the store's
  // folder.
  if (parts.size() > 4) throw SecretError("malformed secret key " + Quoted(key));
  return parts;
}

std::string_view KeyOf(std::string_view ref) {
  if (!SecretStore::IsReference(ref))
    throw SecretError(Quoted(ref) + " is not a secret reference (secret:KEY)");
  return ref.substr(kPrefix.size());
}

// Opens (creating with mode 0700 when create is set) each folder from the store's folder down to
// the key's last folder, never following a symbolic link, and sets path to that folder. Returns
// -1 when a folder is missing and create is not set.
int OpenFolder(const std::filesystem::path& root, const std::vector<std::string>& parts,
               bool create, std::filesystem::path* path = nullptr) {
  if (path) *path = root;
  errno = 0;
  if (create && ::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
    Fail("cannot create the secret folder " + root.string());
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) {
    // Only a missing folder, when create is not set, gives -1. Any other failure to open, such as
    // the one a symbolic link causes, raises.
    if (!create && errno == ENOENT) return -1;
    Fail("cannot open the secret folder " + root.string());
  }
  // Walks every part but the last, which names the file. Each openat is relative to the folder
  // opened before it, so no path is looked up again from its text.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name = Encode(parts[i]);
    errno = 0;
    if (create && ::mkdirat(dir.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
      Fail("cannot create the secret folder " + (root / name).string());
    int sub = ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      if (!create && errno == ENOENT) return -1;
      Fail("cannot open the secret folder " + (root / name).string());
    }
    dir.reset(sub);
    if (path) *path /= name;
  }
  return dir.release();
}

// Refuses anything but a regular file of this effective user with no group or other bits. For a
// file of mode 0640 the text reads "mode 0640", as the tests expect.
void CheckStat(const struct stat& st, const std::string& what) {
  errno = 0;
  if (!S_ISREG(st.st_mode)) throw SecretError(what + " is not a regular file");
  if (st.st_uid != ::geteuid()) throw SecretError(what + " belongs to another user");
  if (st.st_mode & 077) {
    std::string mode;
    platform::AppendUnsigned(mode, st.st_mode & 07777, 4, 8);
    throw SecretError(what + " may be read by others (mode " + mode +
                      "); it is used only when readable by its owner alone (chmod 600)");
  }
}

}  // namespace

bool SecretStore::IsReference(std::string_view ref) {
  // At least one byte must follow the prefix, so "secret:" alone is not a reference.
  return ref.size() > kPrefix.size() && ref.substr(0, kPrefix.size()) == kPrefix;
}

bool SecretStore::IsWellFormedReference(std::string_view ref) {
  if (!IsReference(ref)) return false;
  // Parts' exception is the answer, so a reference is well formed exactly when Put, Resolve and
  // Remove would accept its key.
  try {
    Parts(ref.substr(kPrefix.size()));
    return true;
  } catch (const SecretError&) {
    return false;
  }
}

std::string SecretStore::ReferenceFor(std::string_view key) {
  return std::string(kPrefix) + std::string(key);
}

std::string SecretStore::Put(std::string_view key, std::string_view secret) {
  // The key is checked before anything is created, so a refused key such as "../escape" leaves no
  // folder behind.
  auto parts = Parts(key);
  if (secret.size() > kMaxSecret) throw SecretError("the secret is too long");
  std::filesystem::path folder;
  // Missing folders are created with mode 0700. The folder's path is built alongside for the
  // SafeFile, which takes a path, and dir keeps the folder open until the write ends.
  Fd dir(OpenFolder(folder_, parts, true, &folder));
  try {
    SafeFile out(FileService(), folder / Encode(parts.back()), SafeFile::Access::kOwnerOnly);
    out.Write(secret);
    out.Commit();
  } catch (const std::exception& e) {
    // The file service's text names files, never the secret.
    errno = 0;
    throw SecretError("cannot store the secret " + ReferenceFor(key) + ": " + e.what());
  }
  return ReferenceFor(key);
}

std::string SecretStore::Resolve(std::string_view ref) const {
  std::string_view key = KeyOf(ref);
  auto parts = Parts(key);
  std::string what = "secret " + std::string(ref);
  // Opens without creating, so resolving a missing secret makes no folders.
  Fd dir(OpenFolder(folder_, parts, false));
  errno = 0;
  if (dir.get() < 0) throw SecretError(what + " does not exist");
  // O_NOFOLLOW makes a symbolic link in the file's place fail to open rather than be read.
  Fd f(::openat(dir.get(), Encode(parts.back()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (f.get() < 0) {
    if (errno == ENOENT) {
      errno = 0;
      throw SecretError(what + " does not exist");
    }
    Fail("cannot read " + what);
  }
  struct stat st {};
  // fstat on the open descriptor checks the very file that is then read.
  if (::fstat(f.get(), &st) != 0) Fail("cannot read " + what);
  CheckStat(st, "the file of " + what);
  // Checked again while reading, since the file may grow after fstat. A 65537-byte file is refused
  // here already.
  if (static_cast<size_t>(st.st_size) > kMaxSecret) throw SecretError(what + " is too long");
  std::string out;
  char buf[4096];
  while (true) {
    ssize_t n = ::read(f.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read " + what);
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > kMaxSecret) throw SecretError(what + " is too long");
  }
  return out;
}

bool SecretStore::Remove(std::string_view ref) {
  auto parts = Parts(KeyOf(ref));
  std::filesystem::path folder;
  Fd dir(OpenFolder(folder_, parts, false, &folder));
  // A missing folder means there is no secret, so the result is false rather than an error.
  if (dir.get() < 0) return false;
  const int e = FileService().RemoveFile(folder / Encode(parts.back()));
  if (e == 0) return true;
  if (e == ENOENT) return false;
  // RemoveFile reports its error as a return value; putting it into errno lets Fail's message give
  // the reason.
  errno = e;
  Fail("cannot delete the secret " + std::string(ref));
}

void CheckOwnerOnly(const std::filesystem::path& path) {
  struct stat st {};
  errno = 0;
  // lstat rather than stat, so a symbolic link is reported as not a regular file instead of being
  // followed.
  if (::lstat(path.c_str(), &st) != 0) Fail("cannot read " + path.string());
  CheckStat(st, path.string());
}

}  // namespace vela::host
