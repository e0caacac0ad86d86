/*
 * Implements the helpers shared by the imports and the server download. Session connects, traces
 * and hands a connected client to Run. Run lists the starting folder through Folder, collecting
 * subfolder names only when subfolders is set, then enters each subfolder and lists it without
 * collecting further. Folder passes every file entry to File, which filters, checks the name and
 * local collisions, optionally renames, downloads, compares sizes and deletes the server copy. Run
 * resets arrived_ and File increments it, so the count covers one Run.
 */
#include "generators/imports/ImportFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/Host.h"
#include "host/SafeFile.h"

namespace vela::generators::imports {

namespace fs = std::filesystem;

// stem() and extension() take only the last path component: "a/b.tar.gz" gives "b.tar_<stamp>.gz",
// dropping the folder.
std::string GetTempFTPFileName(std::string_view name, platform::Clock::time_point now) {
  const fs::path p{std::string(name)};
  return p.stem().string() + "_" + platform::FormatLocal(now, "yyyymmddhhnnss") +
         p.extension().string();
}

void MoveReplacing(const fs::path& from, const fs::path& to) {
  host::Files& files = host::CurrentFiles();
  // The result is an errno-style code, where 0 means the rename succeeded.
  const int e = files.RenameFile(from, to);
  if (e == 0) {
    // The move is kept only when the folder's entries reach the disk.
    if (const int s = files.SyncFolder(to.parent_path()); s != 0) {
      throw host::FileError("cannot sync " + to.parent_path().string() + ": " + std::strerror(s));
    }
    return;
  }
  // Only EXDEV, a move between file systems, falls back to copying; any other error is raised.
  if (e != EXDEV) {
    throw host::FileError("cannot move " + from.string() + " to " + to.string() + ": " +
                          std::strerror(e));
  }
  host::CopyFile(files, from, to);
  // The source is removed only after CopyFile returns; a source already gone (ENOENT) still counts
  // as moved.
  if (const int r = files.RemoveFile(from); r != 0 && r != ENOENT) {
    throw host::FileError("moved " + from.string() + " to " + to.string() +
                          ", but cannot remove it: " + std::strerror(r));
  }
}

std::vector<fs::path> RegularFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The error_code forms never throw: an unreadable dir or a failed step ends the loop with what
  // was gathered.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    // symlink_status does not follow links, so a link to a regular file is skipped, as is an entry
    // whose status cannot be read.
    if (it->symlink_status(sec).type() != fs::file_type::regular) continue;
    if (host::SafeFile::IsTemporaryName(it->path().filename().string())) continue;
    out.push_back(it->path());
  }
  // Directory iteration order is unspecified, so sorting gives the same order on every run.
  std::sort(out.begin(), out.end());
  return out;
}

// ---- the download ----

void TFtpDownload::Trace(std::string_view step, std::string_view text) {
  std::string line = "(";
  line += step;
  line += ") ";
  line += host::Printable(text, 300);
  host::Current().Errors().Add(host::LogLevel::Trace, o_.operation, "", line);
}

int TFtpDownload::Session(host::TransferClient& client, const host::Connection& c,
                          const std::function<bool()>& connect_event) {
  host::ErrorLog& log = host::Current().Errors();
  const bool verbunden = client.Connect();
  log.Add(host::LogLevel::Trace, o_.operation, "",
          "(connect) " + c.name + (connect_event() ? "" : ": " + client.LastError()));
  if (connect_event() && !c.remote_dir.empty()) {
    log.Add(host::LogLevel::Trace, o_.operation, "",
            "(changedir) " + c.remote_dir + (verbunden ? "" : ": " + client.LastError()));
  }
  // If the connect event never came, nothing is reported, nothing is downloaded and the result is
  // 0.
  if (connect_event() && !verbunden) o_.failure(client.LastFailureKind(), client.LastError());
  int arrived = 0;
  if (connect_event() && verbunden && !o_.aborted()) arrived = Run(client);
  // Disconnects whenever the client is still connected, also after an abort or a failed run.
  if (client.Connected()) {
    client.Disconnect();
    log.Add(host::LogLevel::Trace, o_.operation, "", "(disconnect) " + c.name);
  }
  return arrived;
}

int TFtpDownload::Run(host::TransferClient& client) {
  arrived_ = 0;
  client.SetLog([op = o_.operation + " (download)"](std::string_view line) {
    host::Current().Errors().Add(host::LogLevel::Warning, op, "", line);
  });
  // Each subfolder path is built from the starting folder, so a failed ChangeDir does not spoil
  // the next one: base "/" and dir "x" give "/x", base "/in" gives "/in/x".
  const std::string base = client.CurrentDir();
  std::vector<std::string> dirs;
  Folder(client, o_.subfolders ? &dirs : nullptr);
  for (const std::string& dir : dirs) {
    if (o_.aborted()) break;
    const std::string path = (base == "/" ? std::string() : base) + "/" + dir;
    const bool changed = client.ChangeDir(path);
    Trace("changedir", path + (changed ? "" : ": " + client.LastError()));
    // A subfolder that cannot be entered is reported and skipped; the others are still processed.
    if (!changed) {
      o_.failure(client.LastFailureKind(), client.LastError());
      continue;
    }
    Folder(client, nullptr);
  }
  return arrived_;
}

void TFtpDownload::Folder(host::TransferClient& client, std::vector<std::string>* dirs) {
  std::vector<host::RemoteEntry> entries;
  const bool listed = client.List(entries);
  Trace("list", client.CurrentDir() + (listed ? "" : ": " + client.LastError()));
  if (!listed) {
    o_.failure(client.LastFailureKind(), client.LastError());
    return;
  }
  for (const host::RemoteEntry& e : entries) {
    if (o_.aborted()) return;
    if (e.is_dir) {
      // "." and ".." are left out so the walk never enters the same or the parent folder.
      if (dirs && e.name != "." && e.name != "..") dirs->push_back(e.name);
      continue;
    }
    File(client, e);
  }
}

void TFtpDownload::File(host::TransferClient& client, const host::RemoteEntry& entry) {
  const std::string& name = entry.name;
  // Files the filter rejects are not logged.
  if (o_.accept && !o_.accept(name)) return;
  const std::string op = o_.operation + " (download)";
  host::ErrorLog& log = host::Current().Errors();
  if (auto bad = host::CheckRemoteName(name)) {
    log.Add(host::LogLevel::Warning, op, "", "Name abgelehnt: " + host::Quoted(name) + " " + *bad);
    return;
  }
  const fs::path local = o_.local_folder / name;
  std::error_code ec;
  // Any existing entry, including a folder, a dangling link or one whose status cannot be read,
  // keeps the server file untouched.
  if (fs::symlink_status(local, ec).type() != fs::file_type::not_found) {
    log.Add(host::LogLevel::Warning, op, "",
            local.string() + " gibt es schon; die Datei bleibt auf dem Server");
    return;
  }
  std::string remote = name;
  if (o_.protected_mode) {
    remote = o_.temp_name ? o_.temp_name(name) : GetTempFTPFileName(name);
    const bool renamed = client.Rename(name, remote);
    Trace("rename", name + " -> " + remote + (renamed ? "" : ": " + client.LastError()));
    // When the rename fails, the file is skipped and keeps its name on the server.
    if (!renamed) {
      o_.failure(client.LastFailureKind(), client.LastError());
      return;
    }
  }
  const bool ok = client.Download(remote, o_.local_folder, name);
  Trace("download", remote + (ok ? "" : ": " + client.LastError()));
  if (!ok) {
    o_.failure(client.LastFailureKind(), client.LastError());
    // The server file keeps its own name for the next run.
    if (o_.protected_mode) {
      const bool back = client.Rename(remote, name);
      Trace("rename", remote + " -> " + name + (back ? "" : ": " + client.LastError()));
    }
    return;
  }
  // The file is counted and reported before the size checks, so a file that stays on the server
  // still counts and stays locally.
  ++arrived_;
  o_.arrived(local);
  // A server copy that stays keeps its own name for the next run.
  auto zurueck = [&] {
    if (!o_.protected_mode) return;
    const bool back = client.Rename(remote, name);
    Trace("rename", remote + " -> " + name + (back ? "" : ": " + client.LastError()));
  };
  const int64_t size = host::CurrentFiles().Size(local);
  if (entry.size == 0 || size == 0) {
    Trace("delete", remote + ": leer, bleibt auf dem Server");
    zurueck();
    return;
  }
  // A negative listed size means the server gave none. Listed 1200 but received 1100 gives a
  // warning, the server copy is renamed back in protected mode, and the local copy stays.
  if (entry.size < 0 || size != entry.size) {
    log.Add(host::LogLevel::Warning, op, "",
            name + ": " + std::to_string(size) + " Byte empfangen, gelistet " +
                (entry.size < 0 ? std::string("ohne Größe") : std::to_string(entry.size)) +
                "; die Datei bleibt auf dem Server");
    zurueck();
    return;
  }
  // Reached only when the listed and local sizes are equal and nonzero; in protected mode the
  // temporary name is deleted.
  const bool deleted = client.Delete(remote);
  Trace("delete", remote + (deleted ? "" : ": " + client.LastError()));
  if (!deleted) o_.failure(client.LastFailureKind(), client.LastError());
}

}  // namespace vela::generators::imports
