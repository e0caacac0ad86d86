// The suite's folders and file operations. Folders are known by name ("MDEData", "statemp",
// "STAHILF", "PROGRAM", "LOG") or by the suite's folder-kind number; each is a subfolder of the
// suite's home with exactly that name unless the suite's folder table names another path, and is
// created on first use. File operations report success as a flag and never raise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

class Files {
 public:
  virtual ~Files() = default;
  // The folder's path, created when missing. Raises when it cannot be created.
  virtual std::filesystem::path Folder(std::string_view name) = 0;
  virtual std::filesystem::path FolderByKind(int kind) = 0;

  virtual bool Exists(const std::filesystem::path& p) = 0;
  // Size in bytes, or -1 when the file does not exist.
  virtual int64_t Size(const std::filesystem::path& p) = 0;
  // Copies a file; the target is replaced when overwrite is set, else an existing one fails.
  virtual bool Copy(const std::filesystem::path& from, const std::filesystem::path& to,
                    bool overwrite) = 0;
  // Renames, replacing an existing target atomically.
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Deletes a file; deleting a missing file succeeds.
  virtual bool Delete(const std::filesystem::path& p) = 0;
  // Regular files of dir (not descending) whose names match any of the masks ("*.mde", "a?c.*"),
  // in name order. Masks compare without regard to ASCII case, as the suite's file search does.
  virtual std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                                    const std::vector<std::string>& masks) = 0;
};

// Whether name matches a file mask of '*' and '?' wildcards, ignoring ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The file system as it is.
class LocalFiles : public Files {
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
  bool Exists(const std::filesystem::path& p) override;
  int64_t Size(const std::filesystem::path& p) override;
  bool Copy(const std::filesystem::path& from, const std::filesystem::path& to,
            bool overwrite) override;
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Delete(const std::filesystem::path& p) override;
  std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                            const std::vector<std::string>& masks) override;

 private:
  std::filesystem::path home_;
  std::vector<FolderEntry> table_;
};

}  // namespace vela::host
