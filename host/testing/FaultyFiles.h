// Test support: a file service that fails chosen calls of the real one. It counts the calls of
// the chosen low-level operations (host/Files.h) and fails the n-th of them, once or from then on,
// with the errno a real disk gives (ENOSPC for creating and writing, EIO for the rest), so a test
// can walk n = 1, 2, … through every file operation of a run until a run passes untouched.
//
//   FaultyFiles faulty(suite.host().FileSys());
//   faulty.FailNth(kAllFileOps, 3);            // the third call fails, the others pass
//   ... run ...
//   if (faulty.Failures() == 0) { /* the run made fewer than three calls */ }
//
// A failed call does not happen (nothing is written, renamed or removed), except Close, which
// closes the real file and then reports the failure, as close(2) does.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/Files.h"

namespace vela::testing {

enum FileOp : unsigned {
  kCreate = 1u << 0,
  kWrite = 1u << 1,
  kSeek = 1u << 2,
  kSync = 1u << 3,
  kSetModified = 1u << 4,
  kClose = 1u << 5,
  kOpenRead = 1u << 6,
  kRead = 1u << 7,
  kRename = 1u << 8,
  kRemove = 1u << 9,
  kSyncFolder = 1u << 10,
};
inline constexpr unsigned kAllFileOps = (1u << 11) - 1;

inline const char* FileOpName(FileOp op) {
  switch (op) {
    case kCreate:
      return "create";
    case kWrite:
      return "write";
    case kSeek:
      return "seek";
    case kSync:
      return "sync";
    case kSetModified:
      return "set-modified";
    case kClose:
      return "close";
    case kOpenRead:
      return "open";
    case kRead:
      return "read";
    case kRename:
      return "rename";
    case kRemove:
      return "remove";
    case kSyncFolder:
      return "sync-folder";
  }
  return "?";
}

// The errno a real disk gives for the operation.
inline int UsualError(FileOp op) {
  return op == kCreate || op == kWrite ? ENOSPC : EIO;
}

class FaultyFiles : public host::Files {
 public:
  explicit FaultyFiles(host::Files& real) : real_(real) {}

  // From now on the n-th call (counted from 1) of the operations in ops fails, with error or the
  // operation's usual errno when error is 0; with persistent, every later call of them fails too.
  // Counting starts anew; n = 0 fails nothing.
  void FailNth(unsigned ops, int64_t n, bool persistent = false, int error = 0) {
    ops_ = ops;
    nth_ = n;
    persistent_ = persistent;
    error_ = error;
    calls_ = 0;
    failures_ = 0;
    failed_.clear();
  }
  // No further failures; the counts stay.
  void Heal() { nth_ = 0; }

  // Calls of the chosen operations since FailNth, the failed ones included.
  int64_t Calls() const { return calls_; }
  // Calls of one operation since construction.
  int64_t Calls(FileOp op) const { return per_op_[Index(op)]; }
  // Failures injected since FailNth, and what they hit ("write /x/.a.mde.1f2e3d4c.tmp").
  int64_t Failures() const { return failures_; }
  const std::vector<std::string>& Failed() const { return failed_; }

  // ---- the file service ----

  std::filesystem::path Folder(std::string_view name) override { return real_.Folder(name); }
  std::filesystem::path FolderByKind(int kind) override { return real_.FolderByKind(kind); }
  bool Exists(const std::filesystem::path& p) override { return real_.Exists(p); }
  int64_t Size(const std::filesystem::path& p) override { return real_.Size(p); }
  std::vector<std::filesystem::path> Search(const std::filesystem::path& dir,
                                            const std::vector<std::string>& masks) override {
    return real_.Search(dir, masks);
  }

  int CreateExclusive(const std::filesystem::path& folder, std::string_view name, bool owner_only,
                      std::unique_ptr<host::WritableFile>& file) override {
    file.reset();
    if (int e = Fault(kCreate, (folder / name).string())) return e;
    std::unique_ptr<host::WritableFile> real;
    const int e = real_.CreateExclusive(folder, name, owner_only, real);
    if (e == 0) file = std::make_unique<Writable>(*this, std::move(real), (folder / name).string());
    return e;
  }
  int OpenForReading(const std::filesystem::path& p,
                     std::unique_ptr<host::ReadableFile>& file) override {
    file.reset();
    if (int e = Fault(kOpenRead, p.string())) return e;
    std::unique_ptr<host::ReadableFile> real;
    const int e = real_.OpenForReading(p, real);
    if (e == 0) file = std::make_unique<Readable>(*this, std::move(real), p.string());
    return e;
  }
  int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (int e = Fault(kRename, from.string() + " -> " + to.string())) return e;
    return real_.RenameFile(from, to);
  }
  int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (int e = Fault(kRename, from.string() + " -> " + to.string())) return e;
    return real_.RenameNoReplace(from, to);
  }
  int RemoveFile(const std::filesystem::path& p) override {
    if (int e = Fault(kRemove, p.string())) return e;
    return real_.RemoveFile(p);
  }
  int SyncFolder(const std::filesystem::path& folder) override {
    if (int e = Fault(kSyncFolder, folder.string())) return e;
    return real_.SyncFolder(folder);
  }

 private:
  static size_t Index(FileOp op) {
    size_t i = 0;
    while ((1u << i) != op) ++i;
    return i;
  }

  // Counts the call; the errno to fail it with, or 0.
  int Fault(FileOp op, const std::string& what) {
    ++per_op_[Index(op)];
    if (!(ops_ & op)) return 0;
    ++calls_;
    if (nth_ <= 0 || calls_ < nth_ || (calls_ > nth_ && !persistent_)) return 0;
    ++failures_;
    failed_.push_back(std::string(FileOpName(op)) + " " + what);
    return error_ ? error_ : UsualError(op);
  }

  class Writable : public host::WritableFile {
   public:
    Writable(FaultyFiles& owner, std::unique_ptr<host::WritableFile> real, std::string name)
        : owner_(owner), real_(std::move(real)), name_(std::move(name)) {}
    int Write(std::string_view bytes) override {
      if (int e = owner_.Fault(kWrite, name_)) return e;
      return real_->Write(bytes);
    }
    int Seek(int64_t offset) override {
      if (int e = owner_.Fault(kSeek, name_)) return e;
      return real_->Seek(offset);
    }
    int Sync() override {
      if (int e = owner_.Fault(kSync, name_)) return e;
      return real_->Sync();
    }
    int SetModified(int64_t seconds) override {
      if (int e = owner_.Fault(kSetModified, name_)) return e;
      return real_->SetModified(seconds);
    }
    int Close() override {
      const int injected = owner_.Fault(kClose, name_);
      const int e = real_->Close();
      return injected ? injected : e;
    }

   private:
    FaultyFiles& owner_;
    std::unique_ptr<host::WritableFile> real_;
    std::string name_;
  };

  class Readable : public host::ReadableFile {
   public:
    Readable(FaultyFiles& owner, std::unique_ptr<host::ReadableFile> real, std::string name)
        : owner_(owner), real_(std::move(real)), name_(std::move(name)) {}
    int64_t Read(char* buffer, size_t size) override {
      if (int e = owner_.Fault(kRead, name_)) return -e;
      return real_->Read(buffer, size);
    }

   private:
    FaultyFiles& owner_;
    std::unique_ptr<host::ReadableFile> real_;
    std::string name_;
  };

  host::Files& real_;
  unsigned ops_ = 0;
  int64_t nth_ = 0;
  bool persistent_ = false;
  int error_ = 0;
  int64_t calls_ = 0;
  int64_t failures_ = 0;
  int64_t per_op_[11] = {};
  std::vector<std::string> failed_;
};

}  // namespace vela::testing
