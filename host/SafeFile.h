// Replacing a file safely: the one way the program writes a file that someone picks up or that it
// keeps (exports, archives, copies, downloads, secrets). The new content goes to a temporary file
// beside the target; Commit syncs it, closes it, renames it over the target and syncs the folder.
// The target keeps its old content until that rename, and a crash or a full disk never leaves a
// half-written target. On every failure, and when the object goes without Commit, the temporary
// file is removed.
//
//   host::SafeFile out(host::CurrentFiles(), folder / "artstamm.mde");
//   out.Write(record);          // buffered
//   out.Commit();               // the complete new file is in place, or FileError
//
// Temporary names: "." + target name + "." + the writing process's id + "-" + eight hex digits +
// ".tmp" in the target's folder, such as ".artstamm.mde.4711-3fa81c07.tmp" (a long target name is
// shortened so that the name stays within 255 bytes). The leading dot keeps it out of a
// receiver's mask ("*.mde"). The process id tells a later run whether the writer has ended:
// RemoveTemporaries removes what ended processes left and never the work of a run that is still
// going, so two runs on one folder do not delete each other's files.
//
// Failures raise host::FileError naming the file and the system's reason. After a failure the
// temporary file is gone and the object is closed: further Write or Commit calls raise too. An
// fsync is never retried: after a failed sync the data may already be lost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Files.h"

namespace vela::host {

class SafeFile {
 public:
  enum class Access {
    kDelivered,  // the mode of new files: 0666 less the umask
    kOwnerOnly,  // 0600, for files that hold secrets
  };
  static constexpr size_t kDefaultBuffer = 64 * 1024;

  // Creates the temporary file beside target. Raises FileError.
  SafeFile(Files& files, std::filesystem::path target, Access access = Access::kDelivered,
           size_t buffer_size = kDefaultBuffer);
  // Through CurrentFiles().
  explicit SafeFile(std::filesystem::path target, Access access = Access::kDelivered,
                    size_t buffer_size = kDefaultBuffer);
  // Discards the temporary file unless committed.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Appends bytes (through the buffer).
  void Write(std::string_view bytes);
  // The write position: bytes written so far, or the position Seek set.
  int64_t Tell() const { return position_ + static_cast<int64_t>(buffer_.size()); }
  // Writes what is buffered and moves the write position to offset (within what was written).
  void Seek(int64_t offset);
  // Writes what is buffered, so that the temporary file holds everything written.
  void Flush();
  // Sets the modification time the target will have; false when the file system refused (the
  // content is not affected, so this is no failure of the file). Writes what is buffered first,
  // which raises FileError as Flush does.
  bool SetModified(int64_t seconds);
  // Flush, sync, close, rename over the target, sync the folder. When the folder cannot be synced
  // the new file is in place but may not survive a crash; Commit then raises, and Committed() is
  // true.
  void Commit();
  // Commit that never replaces: when the target exists it raises FileError (EEXIST), the target
  // stays as it is and the temporary file is removed.
  void CommitNew();
  // Closes and removes the temporary file (never raises). False when the file system reported a
  // failure: the close (the data may not have reached the disk) or the removal (the file stays
  // for RemoveTemporaries). The target is not touched.
  bool Discard() noexcept;

  // Between creation and Commit, Discard or a failure.
  bool IsOpen() const { return file_ != nullptr; }
  bool Committed() const { return committed_; }
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TemporaryPath() const { return temp_; }

  // The temporary name for a target name, written by the process pid, with the given eight hex
  // digits.
  static std::string TemporaryName(std::string_view target_name, long pid, std::string_view hex8);
  // Whether a file name has the form of a temporary name (of any target).
  static bool IsTemporaryName(std::string_view name);
  // The id of the process that wrote a temporary file of that name; 0 when it is none.
  static long WriterOf(std::string_view name);
  // A file mask (host::MatchesMask) of the temporary names of one target name.
  static std::string TemporaryMask(std::string_view target_name);

 private:
  [[noreturn]] void Fail(std::string_view what, int error);
  void CommitAs(bool replace);
  void WriteOut(std::string_view bytes);

  Files& files_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::unique_ptr<WritableFile> file_;
  std::string buffer_;
  size_t buffer_size_;
  int64_t position_ = 0;  // of the file, where the buffer goes
  bool committed_ = false;
  bool temp_exists_ = false;
};

// Removes what failed runs left of the named targets in folder: temporary files of those names
// whose writing process has ended, and those of this process that no SafeFile holds any more
// (a run before in the same process). The files of other running processes stay. Returns how
// many were removed; never raises.
size_t RemoveTemporaries(Files& files, const std::filesystem::path& folder,
                         const std::vector<std::string>& target_names);

// Copies from into to through a SafeFile, reading through the file service. Raises FileError.
void CopyFile(Files& files, const std::filesystem::path& from, const std::filesystem::path& to,
              SafeFile::Access access = SafeFile::Access::kDelivered);

}  // namespace vela::host
