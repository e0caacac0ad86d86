// A generator's own run log file in the suite's log folder: blocks of a separator line, a header
// with the generator's name, the lines, a separator. Writing never raises; lines are appended and
// flushed so that the file tells how far a run got.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vela::host {

class RunLogFile {
 public:
  // Opens (creating) the log file; a file that cannot be opened makes every write a no-op and is
  // reported once on standard error.
  explicit RunLogFile(std::filesystem::path path);
  // A silent log for a run that keeps none: lines go nowhere, error lines still count as errors of
  // the run.
  RunLogFile();
  ~RunLogFile();
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;

  void Line(std::string_view text) noexcept;
  // "FEHLER: " + text; an error of the run (host::ErrorState), whether or not the file takes it.
  void ErrorLine(std::string_view text) noexcept;
  void Separator() noexcept;
  // Separator, a line with the time stamp and name, separator.
  void Header(std::string_view name) noexcept;
  // Empties the file.
  void Clear() noexcept;
  const std::filesystem::path& Path() const { return path_; }
  // Where this object began to write: the file's size when it was opened (0 after Clear).
  int64_t StartOffset() const { return start_; }
  // The file's size now; -1 when it could not be opened.
  int64_t Offset() const noexcept;

 private:
  void Write(std::string_view text) noexcept;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  int64_t start_ = 0;
};

}  // namespace vela::host
