// What the picture and parcel-number imports share: the time-stamped names of archived and
// protected files, moving a local file in one step, the files of a local folder that an import may
// take, and the download of a server folder into the intermediate folder.
//
//   imports::TFtpDownload dl({.operation = "TBildImport.Verarbeiten_Download",
//                             .local_folder = zwischen, .subfolders = true});
//   dl.Run(*client);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Transfer.h"
#include "platform/Text.h"

namespace vela::generators::imports {

// The name without its extension + "_" + the time as "yyyymmddhhnnss" + the extension
// ("bild.jpg" at 2024-03-01 12:00:05 gives "bild_20240301120005.jpg").
std::string GetTempFTPFileName(std::string_view name,
                               platform::Clock::time_point now = platform::Now());

// Moves a file in one step, replacing an existing target (never deleting it first); between file
// systems the file is copied through host::SafeFile and the source removed afterwards. Raises
// host::FileError.
void MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The regular files directly in dir, sorted by name: no folders, no symbolic links and no
// temporary files of a writer (host::SafeFile). Nothing when dir cannot be read.
std::vector<std::filesystem::path> RegularFiles(const std::filesystem::path& dir);

// Downloads the files of the connection's remote folder (and, when asked, of its direct
// subfolders) into a local folder, each under its own name. A server copy is deleted only after
// its download succeeded and the local file has the listed size, and never when that size is 0.
// Names a server lists are single path components (host::CheckRemoteName); others are logged
// and skipped. A file whose name is in the local folder already stays on the server. Each step
// leaves a trace entry "(<step>) …" under the operation; failures go to the failure handler.
class TFtpDownload {
 public:
  struct Options {
    std::string operation;  // "TBildImport.Verarbeiten_Download"
    std::filesystem::path local_folder;
    bool subfolders = false;  // the direct subfolders of the remote folder too
    // Protected mode: the server file first gets the name GetTempFTPFileName of its name, and
    // that name is downloaded (under the original local name) and deleted.
    bool protected_mode = false;
    // The temporary name of a server file in protected mode (the import's: GetTempFTPFileName).
    std::function<std::string(std::string_view name)> temp_name{};
    // Which listed files are taken (none: every file); the others stay on the server untouched.
    std::function<bool(std::string_view name)> accept{};
    std::function<bool()> aborted = [] { return false; };
    // After each file that arrived.
    std::function<void(const std::filesystem::path& local)> arrived = [](const auto&) {};
    // A failed operation: its failure kind (host/Transfer.h) and text.
    std::function<void(int kind, const std::string& text)> failure = [](int, const std::string&) {};
  };

  explicit TFtpDownload(Options options) : o_(std::move(options)) {}

  // On a connected client. Returns the number of files that arrived.
  int Run(host::TransferClient& client);

  // One whole session on a client that is not yet connected to c: connects (trace
  // "(connect) <name>[: <error>]"); once the client's connect event came (connect_event())
  // traces the change into the remote folder, hands a failed connect to the failure handler and,
  // unless aborted, downloads (Run); disconnects with "(disconnect) <name>". Returns the number of
  // files that arrived.
  int Session(host::TransferClient& client, const host::Connection& c,
              const std::function<bool()>& connect_event);

 private:
  void Trace(std::string_view step, std::string_view text);
  // The files of the client's current folder; the folders it lists go into dirs when given.
  void Folder(host::TransferClient& client, std::vector<std::string>* dirs);
  void File(host::TransferClient& client, const host::RemoteEntry& entry);

  Options o_;
  int arrived_ = 0;
};

}  // namespace vela::generators::imports
