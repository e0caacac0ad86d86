#include "host/Files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace vela::host {

namespace fs = std::filesystem;

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-tracking point: linear in practice.
  size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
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

LocalFiles::LocalFiles(fs::path home, std::vector<FolderEntry> table)
    : home_(std::move(home)), table_(std::move(table)) {}

fs::path LocalFiles::Folder(std::string_view name) {
  fs::path p = home_ / std::string(name);
  for (const auto& e : table_) {
    if (e.name == name) {
      p = e.path.is_absolute() ? e.path : home_ / e.path;
      break;
    }
  }
  fs::create_directories(p);
  return p;
}

fs::path LocalFiles::FolderByKind(int kind) {
  for (const auto& e : table_) {
    if (e.kind == kind) return Folder(e.name);
  }
  return Folder(kind == 17 ? std::string("MDEData") : "KIND" + std::to_string(kind));
}

bool LocalFiles::Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

int64_t LocalFiles::Size(const fs::path& p) {
  std::error_code ec;
  auto s = fs::file_size(p, ec);
  return ec ? -1 : static_cast<int64_t>(s);
}

bool LocalFiles::Copy(const fs::path& from, const fs::path& to, bool overwrite) {
  std::error_code ec;
  auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  return fs::copy_file(from, to, opt, ec) && !ec;
}

bool LocalFiles::Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

bool LocalFiles::Delete(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
  return !ec;
}

std::vector<fs::path> LocalFiles::Search(const fs::path& dir,
                                         const std::vector<std::string>& masks) {
  std::vector<fs::path> out;
  std::error_code ec;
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

}  // namespace vela::host
