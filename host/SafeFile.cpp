#include "host/SafeFile.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include "host/Error.h"

namespace vela::host {

namespace fs = std::filesystem;

namespace {

constexpr size_t kHexDigits = 8;
constexpr size_t kMaxPidDigits = 10;
constexpr std::string_view kSuffix = ".tmp";
// "." + name + "." + pid + "-" + hex + ".tmp" within the 255 bytes of a file name.
constexpr size_t kMaxTargetPart = 255 - 1 - 1 - kMaxPidDigits - 1 - kHexDigits - kSuffix.size();

std::string Reason(int error) {
  return std::system_category().message(error);
}

std::string RandomHex() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t bits = random();
  std::string out(kHexDigits, '0');
  for (char& c : out) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return out;
}

bool IsHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The temporary files this process's SafeFile objects hold now, by name (the random part makes
// a name unique enough across folders).
std::mutex open_mutex;
std::set<std::string>& OpenTemporaries() {
  static std::set<std::string> names;
  return names;
}

void Hold(const fs::path& temp) {
  std::lock_guard lock(open_mutex);
  OpenTemporaries().insert(temp.filename().string());
}

void Release(const fs::path& temp) {
  std::lock_guard lock(open_mutex);
  OpenTemporaries().erase(temp.filename().string());
}

// Whether the temporary file of that name may still be written: its process runs, or (this
// process) a SafeFile holds it.
bool InUse(const std::string& name, long pid) {
  if (pid == static_cast<long>(::getpid())) {
    std::lock_guard lock(open_mutex);
    return OpenTemporaries().contains(name);
  }
  // EPERM: the process exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string_view TargetPart(std::string_view target_name) {
  return target_name.substr(0, kMaxTargetPart);
}

fs::path FolderOf(const fs::path& p) {
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// The writer's process id of a name that ends in "." + pid + "-" + hex + ".tmp", and where that
// "." stands; 0 when the name does not end so.
long ParseEnd(std::string_view name, size_t& dot) {
  if (name.size() < 1 + kHexDigits + kSuffix.size() || !name.ends_with(kSuffix)) return 0;
  const size_t hex = name.size() - kSuffix.size() - kHexDigits;
  if (!IsHex(name.substr(hex, kHexDigits)) || name[hex - 1] != '-') return 0;
  size_t start = hex - 1;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  const size_t digits = hex - 1 - start;
  if (digits == 0 || digits > kMaxPidDigits || name[start] == '0' || start == 0 ||
      name[start - 1] != '.')
    return 0;
  long pid = 0;
  for (size_t i = start; i < hex - 1; ++i) pid = pid * 10 + (name[i] - '0');
  if (pid <= 0 || pid > INT32_MAX) return 0;
  dot = start - 1;
  return pid;
}

// The writer of name when it is a temporary name of exactly this target name, else 0.
long WriterOfTemporaryOf(std::string_view name, std::string_view target_name) {
  const std::string_view part = TargetPart(target_name);
  size_t dot = 0;
  const long pid = ParseEnd(name, dot);
  if (pid == 0 || dot != part.size() + 1) return 0;
  return name[0] == '.' && name.substr(1, part.size()) == part ? pid : 0;
}

}  // namespace

std::string SafeFile::TemporaryName(std::string_view target_name, long pid, std::string_view hex8) {
  std::string name = ".";
  name += TargetPart(target_name);
  name += '.';
  name += std::to_string(pid);
  name += '-';
  name += hex8;
  name += kSuffix;
  return name;
}

long SafeFile::WriterOf(std::string_view name) {
  size_t dot = 0;
  const long pid = ParseEnd(name, dot);
  // A target of one byte at least between the leading dot and the one before the id.
  return pid != 0 && name[0] == '.' && dot >= 2 ? pid : 0;
}

bool SafeFile::IsTemporaryName(std::string_view name) {
  return WriterOf(name) != 0;
}

std::string SafeFile::TemporaryMask(std::string_view target_name) {
  return "." + std::string(TargetPart(target_name)) + ".*" + std::string(kSuffix);
}

SafeFile::SafeFile(Files& files, fs::path target, Access access, size_t buffer_size)
    : files_(files), target_(std::move(target)), buffer_size_(std::max<size_t>(buffer_size, 1)) {
  const std::string name = target_.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw FileError("no file name to write: " + target_.string());
  const fs::path folder = FolderOf(target_);
  int error = EEXIST;
  // A name that is taken (by a leftover or another writer) is never reused: another is drawn.
  for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
    const std::string temp = TemporaryName(name, static_cast<long>(::getpid()), RandomHex());
    error = files_.CreateExclusive(folder, temp, access == Access::kOwnerOnly, file_);
    if (error == 0) temp_ = target_.has_parent_path() ? folder / temp : fs::path(temp);
  }
  if (error != 0 || !file_) {
    file_.reset();
    throw FileError("cannot create a temporary file for " + target_.string() + ": " +
                    Reason(error ? error : EIO));
  }
  temp_exists_ = true;
  Hold(temp_);
  buffer_.reserve(std::min(buffer_size_, kDefaultBuffer));
}

SafeFile::SafeFile(fs::path target, Access access, size_t buffer_size)
    : SafeFile(CurrentFiles(), std::move(target), access, buffer_size) {}

SafeFile::~SafeFile() {
  Discard();
}

void SafeFile::Fail(std::string_view what, int error) {
  std::string message(what);
  message += ": ";
  message += Reason(error);
  Discard();
  throw FileError(message);
}

void SafeFile::WriteOut(std::string_view bytes) {
  if (int e = file_->Write(bytes)) Fail("cannot write " + temp_.string(), e);
  position_ += static_cast<int64_t>(bytes.size());
}

void SafeFile::Write(std::string_view bytes) {
  if (!file_) throw FileError("the file for " + target_.string() + " is not open");
  if (buffer_.size() + bytes.size() <= buffer_size_) {
    buffer_.append(bytes);
    return;
  }
  Flush();
  if (bytes.size() >= buffer_size_) {
    WriteOut(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void SafeFile::Flush() {
  if (!file_) throw FileError("the file for " + target_.string() + " is not open");
  if (buffer_.empty()) return;
  WriteOut(buffer_);
  buffer_.clear();
}

void SafeFile::Seek(int64_t offset) {
  Flush();
  if (int e = file_->Seek(offset)) Fail("cannot seek in " + temp_.string(), e);
  position_ = offset;
}

bool SafeFile::SetModified(int64_t seconds) {
  if (!file_) return false;
  Flush();
  return file_->SetModified(seconds) == 0;
}

void SafeFile::Commit() {
  CommitAs(true);
}

void SafeFile::CommitNew() {
  CommitAs(false);
}

void SafeFile::CommitAs(bool replace) {
  Flush();
  if (int e = file_->Sync()) Fail("cannot sync " + temp_.string(), e);
  const int closed = file_->Close();
  file_.reset();
  if (closed != 0) Fail("cannot close " + temp_.string(), closed);
  if (int e = replace ? files_.RenameFile(temp_, target_) : files_.RenameNoReplace(temp_, target_))
    Fail("cannot rename " + temp_.string() + " to " + target_.string(), e);
  temp_exists_ = false;
  Release(temp_);
  committed_ = true;
  buffer_.shrink_to_fit();
  // Without this the rename may not survive a crash.
  if (int e = files_.SyncFolder(FolderOf(target_))) {
    throw FileError("cannot sync the folder of " + target_.string() + ": " + Reason(e));
  }
}

bool SafeFile::Discard() noexcept {
  buffer_.clear();
  bool clean = true;
  if (file_) {
    clean = file_->Close() == 0;
    file_.reset();
  }
  if (temp_exists_) {
    // What cannot be removed now is removed by a later run (RemoveTemporaries).
    clean = files_.RemoveFile(temp_) == 0 && clean;
    temp_exists_ = false;
    Release(temp_);
  }
  return clean;
}

size_t RemoveTemporaries(Files& files, const fs::path& folder,
                         const std::vector<std::string>& target_names) {
  size_t removed = 0;
  try {
    for (const std::string& name : target_names) {
      for (const fs::path& p : files.Search(folder, {SafeFile::TemporaryMask(name)})) {
        const std::string found = p.filename().string();
        const long pid = WriterOfTemporaryOf(found, name);
        if (pid == 0 || InUse(found, pid)) continue;
        if (files.RemoveFile(p) == 0) ++removed;
      }
    }
  } catch (...) {
    // A folder that cannot be searched keeps its leftovers until a later run.
  }
  return removed;
}

void CopyFile(Files& files, const fs::path& from, const fs::path& to, SafeFile::Access access) {
  std::unique_ptr<ReadableFile> in;
  if (int e = files.OpenForReading(from, in))
    throw FileError("cannot read " + from.string() + ": " + Reason(e));
  SafeFile out(files, to, access);
  std::string buffer(SafeFile::kDefaultBuffer, '\0');
  for (;;) {
    const int64_t n = in->Read(buffer.data(), buffer.size());
    if (n < 0)
      throw FileError("cannot read " + from.string() + ": " + Reason(static_cast<int>(-n)));
    if (n == 0) break;
    out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  out.Commit();
}

}  // namespace vela::host
