// The suite's folders and file operations. Folders are known by name ("MDEData", "statemp",
// "STAHILF", "PROGRAM", "LOG") or by the suite's folder-kind number; each is a subfolder of the
// suite's home with exactly that name unless the suite's folder table names another path, and is
// created on first use.
//
// Every file the program delivers or keeps is written through host::SafeFile (host/SafeFile.h),
// which is built on the low-level operations below. They are virtual so that a wrapper can fail
// any of them (host/testing/FaultyFiles.h); each reports 0 or an errno value and never raises.
// The convenience operations (Copy, Rename, Delete) report success as a flag.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

// A file being written. Each operation returns 0 or an errno value. The destructor closes a file
// that is still open and drops the error.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of bytes at the current position (short writes and EINTR are continued inside).
  virtual int Write(std::string_view bytes) = 0;
  // Moves the position to offset bytes from the start (formats that patch a header they wrote).
  virtual int Seek(int64_t offset) = 0;
  // Forces the file's data to the disk (fsync). A failed sync is final: the data may be lost, so
  // the caller gives the file up and never calls Sync again.
  virtual int Sync() = 0;
  // Sets the modification time (seconds since the epoch).
  virtual int SetModified(int64_t seconds) = 0;
  // Closes the file; nothing may be called after it but the destructor.
  virtual int Close() = 0;
};

// A file being read.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to size bytes: the count read (0 at the end), or -errno.
  virtual int64_t Read(char* buffer, size_t size) = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  // The folder's path, created when missing. Raises when it cannot be created.
  virtual std::filesystem::path Folder(std::string_view name) = 0;
  virtual std::filesystem::path FolderByKind(int kind) = 0;

  virtual bool Exists(const std::filesystem::path& p) = 0;
  // Size in bytes, or -1 when the file does not exist.
  virtual int64_t Size(const std::filesystem::path& p) = 0;
  // Regular files of dir (not descending) whose names match any of the masks ("*.mde", "a?c.*"),
  // in name order. Masks compare without regard to ASCII case, as the suite's file search does.
  virtual std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                                    const std::vector<std::string>& masks) = 0;

  // ---- low-level operations (0 or an errno value) ----

  // Creates the file name (one path component) in folder, failing with EEXIST when anything of
  // that name is there, a symbolic link included (O_CREAT | O_EXCL | O_NOFOLLOW). owner_only:
  // mode 0600 whatever the umask; else 0666 less the process's umask, as new files get.
  virtual int CreateExclusive(const std::filesystem::path& folder, std::string_view name,
                              bool owner_only, std::unique_ptr<WritableFile>& file) = 0;
  virtual int OpenForReading(const std::filesystem::path& p,
                             std::unique_ptr<ReadableFile>& file) = 0;
  // Renames within a file system, replacing an existing target atomically.
  virtual int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Renames within a file system without ever replacing: EEXIST when the target is there, also
  // one that appears while the rename runs.
  virtual int RenameNoReplace(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
  // Removes a file; ENOENT when there is none.
  virtual int RemoveFile(const std::filesystem::path& p) = 0;
  // Makes the folder's entries durable (fsync of the folder), after a rename into it.
  virtual int SyncFolder(const std::filesystem::path& folder) = 0;

  // ---- convenience operations ----

  // Copies a file through SafeFile: the target appears complete or not at all, synced, with the
  // mode of new files. With overwrite false an existing target fails the copy (checked before
  // the copy, so not against a writer that creates it meanwhile).
  bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);
  // RenameFile as a flag.
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Deletes a file; deleting a missing file succeeds.
  bool Delete(const std::filesystem::path& p);
};

// Whether name matches a file mask of '*' and '?' wildcards, ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The file system as it is, without the suite's folders (Folder and FolderByKind raise
// std::logic_error). For code that runs without a suite, such as the secret store's own tests.
class SystemFiles : public Files {
 public:
  std::filesystem::path Folder(std::string_view name) override;
  std::filesystem::path FolderByKind(int kind) override;
  bool Exists(const std::filesystem::path& p) override;
  int64_t Size(const std::filesystem::path& p) override;
  std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                            const std::vector<std::string>& masks) override;
  int CreateExclusive(const std::filesystem::path& folder, std::string_view name, bool owner_only,
                      std::unique_ptr<WritableFile>& file) override;
  int OpenForReading(const std::filesystem::path& p, std::unique_ptr<ReadableFile>& file) override;
  int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int RemoveFile(const std::filesystem::path& p) override;
  int SyncFolder(const std::filesystem::path& folder) override;
};

// The suite's file system: SystemFiles with the suite's folders.
class LocalFiles : public SystemFiles {
 public:
  // home: the suite's home folder; folder_paths: the folder table (name -> path, kind -> name).
  struct FolderEntry {
    std::string name;
    int kind = 0;
    std::filesystem::path path;
  };
  LocalFiles(std::filesystem::path home, std::vector<FolderEntry> table);

  std::filesystem::path Folder(std::string_view name) override;
  std::filesystem::path FolderByKind(int kind) override;

 private:
  std::filesystem::path home_;
  std::vector<FolderEntry> table_;
};

// The file service that code without a Files& of its own writes through: the installed host's,
// or a SystemFiles when no host is installed.
Files& CurrentFiles();

}  // namespace vela::host
