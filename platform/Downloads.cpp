/*
 * Keeps the process's table of offered files, a mutex-guarded map from random hexadecimal id to
 * file. Also holds a link control that offers a file and writes its id and name into its state.
 */
#include "platform/Downloads.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace vela::platform {

namespace {

std::string RandomId() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may give fewer bytes than asked or be interrupted, so it is called until all 16
  // bytes are filled; other errors throw.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("keine Zufallszahlen für die Kennung eines Downloads");
    }
    got += static_cast<size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id += digits[b >> 4];
    id += digits[b & 15];
  }
  return id;
}

}  // namespace

std::string TDownloadTable::Offer(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  // A linear scan by path, so offering the same path again returns its old id instead of adding
  // one.
  for (const auto& [id, d] : by_id_) {
    if (d.path == file) return id;
  }
  std::string id = RandomId();
  by_id_[id] = TDownload{file, file.filename().string()};
  return id;
}

std::optional<TDownload> TDownloadTable::Find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  return it->second;
}

TDownloadTable& Downloads() {
  static TDownloadTable table;
  return table;
}

std::string AsciiFileName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (out.size() == 120) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  // Leading dots go after the 120-character cut, so "..hidden" becomes "hidden" and a name of dots
  // only ends empty.
  const size_t first = out.find_first_not_of('.');
  out.erase(0, first == std::string::npos ? out.size() : first);
  return out.empty() ? "download" : out;
}

void TDownloadLink::SetFile(const std::filesystem::path& file) {
  id_ = Downloads().Offer(file);
  file_name_ = file.filename().string();
  if (Caption().empty()) SetCaption(file_name_);
}

void TDownloadLink::WriteState(Json& out) const {
  if (id_.empty()) return;
  out["download"] = id_;
  out["fileName"] = file_name_;
}

}  // namespace vela::platform
