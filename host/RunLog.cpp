/*
 * Appends lines to a run's log file and flushes after each one, so the file shows how far a run
 * got. The file is opened for appending, and its size at opening becomes the start offset. Offset
 * seeks to the end, so it reports the size including lines from other writers. Error lines mark
 * the run's error state before they are written.
 */
#include "host/RunLog.h"

#include <algorithm>
#include <iostream>

#include "host/Logs.h"
#include "platform/Text.h"

namespace vela::host {

namespace {
constexpr std::string_view kSeparator =
    "--------------------------------------------------------------------------------";

std::string Stamp() {
  return platform::FormatLocal("dd.mm.yyyy hh:nn:ss");
}
}  // namespace

RunLogFile::RunLogFile(std::filesystem::path path) : path_(std::move(path)) {
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  file_ = std::fopen(path_.c_str(), "ae");
  if (!file_) {
    try {
      std::cerr << "cannot open run log " << path_ << '\n';
    } catch (...) {
    }
  }
  // Offset gives -1 for a file that did not open, and max keeps the start at 0 in that case.
  start_ = std::max<int64_t>(Offset(), 0);
}

int64_t RunLogFile::Offset() const noexcept {
  if (!file_) return -1;
  // Appending: the end of the file, also after other writers.
  if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
  return static_cast<int64_t>(std::ftell(file_));
}

// Leaves path_ empty and file_ null, so writes return at once and Clear does nothing.
RunLogFile::RunLogFile() = default;

RunLogFile::~RunLogFile() {
  if (file_) std::fclose(file_);
}

void RunLogFile::Write(std::string_view text) noexcept {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void RunLogFile::Line(std::string_view text) noexcept {
  Write(text);
}

void RunLogFile::ErrorLine(std::string_view text) noexcept {
  ErrorState::Note();
  try {
    Write("FEHLER: " + std::string(text));
  } catch (...) {
  }
}

void RunLogFile::Separator() noexcept {
  Write(kSeparator);
}

void RunLogFile::Header(std::string_view name) noexcept {
  try {
    Separator();
    Write(Stamp() + "  " + std::string(name));
    Separator();
  } catch (...) {
  }
}

void RunLogFile::Clear() noexcept {
  if (path_.empty()) return;
  if (file_) std::fclose(file_);
  // Opening with "w" empties the file. It is then reopened for appending, so later lines still go
  // to the end even when others write.
  file_ = std::fopen(path_.c_str(), "we");
  if (file_) {
    std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "ae");
  }
  start_ = 0;
}

}  // namespace vela::host
