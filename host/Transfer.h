// The transfer client: one FTP, FTPS or SFTP session to a server of the connection store
// (host/Connections.h), with the operations the generators use. One client object holds one
// session and reuses it for every operation until Disconnect().
//
// Every operation returns a success flag. On failure LastFailureKind() gives the kind of the
// failed operation (the failure table below) and LastError() a text for the user and the logs:
// the kind's text followed by the cause, e.g. "Fehler beim Upload: Login denied". Neither text
// ever holds a secret. The events of SetEvents() fire as the operations succeed or fail.
//
// Remote names passed to or listed by the client are single path components: no '/', '\', NUL,
// CR or LF, not "." or "..", at most 255 bytes (CheckRemoteName). Listed entries with any other
// name are refused and reported through the log sink, never returned.
//
//   auto client = Current().NewTransferClient(connection);
//   client->SetProgress([&](int64_t done, int64_t total) { return !Abort(); });
//   if (!client->Connect() || !client->Upload(file, "export.csv"))
//     log("FTP-Upload NICHT erfolgreich: " + client->LastError());
//
// All calls come from the user-interface thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Connections.h"
#include "host/Names.h"  // Printable: a text safe for a log line

namespace vela::host {

// The kinds of failure an operation reports, with the texts the suite shows for them.
enum FailureKind : int {
  kNoFailure = -1,
  kChangeDirFailed = 0,
  kMakeDirFailed = 1,
  kDeleteFileFailed = 2,
  kRemoveDirFailed = 3,
  kListFailed = 4,
  kRenameFailed = 5,
  kUploadRestoreFailed = 6,
  kDownloadRestoreFailed = 7,
  kDownloadFailed = 8,
  kUploadFailed = 9,
  kUploadAppendFailed = 10,
  kGeneralFailure = 11,  // connecting, and anything else
};

// The user's text for a failure kind; "Allgemeiner Fehler" for any kind not in the table.
std::string FailureText(int kind);

struct RemoteEntry {
  std::string name;
  bool is_dir = false;
  int64_t size = -1;  // -1 when the listing does not tell
};

// Why name is not acceptable as a single remote path component; nullopt when it is.
std::optional<std::string> CheckRemoteName(std::string_view name);

// Parses a directory listing as FTP servers (LIST, Unix and DOS styles) and SFTP servers send it,
// one entry per line. "." and ".." are skipped; names that fail CheckRemoteName and lines that
// are no entry are put into refused (shown with unprintable bytes escaped).
std::vector<RemoteEntry> ParseListing(std::string_view text, std::vector<std::string>* refused);

class TransferClient {
 public:
  // Called while data flows; bytes_total is -1 when unknown. Returning false cancels the
  // transfer, which then fails (and leaves no file under the target name).
  using Progress = std::function<bool(int64_t bytes_done, int64_t bytes_total)>;
  // Receives the client's information lines (e.g. that an old file was deleted before a rename).
  using LogSink = std::function<void(std::string_view line)>;

  struct Events {
    std::function<void()> connected;
    std::function<void()> connection_failed;
    std::function<void(int kind)> failure;  // any failed operation other than Connect
  };

  virtual ~TransferClient() = default;

  // Selects SFTP for this client even when the connection is stored as FTP or FTPS (the
  // generators' "secure upload" setting). The port is then 22 unless the connection is stored as
  // SFTP with a port of its own. Never lowers a stored SFTP connection to FTP. Before Connect().
  virtual void SetSecure(bool secure) = 0;
  virtual bool Secure() const = 0;
  virtual void SetProgress(Progress progress) = 0;
  virtual void SetLog(LogSink sink) = 0;
  // Receives the protocol conversation for diagnosis, with passwords removed.
  virtual void SetDebug(LogSink sink) = 0;
  virtual void SetEvents(Events events) = 0;

  // Logs in and, when the connection has a remote directory, changes into it. False when either
  // fails; after a failed change of directory the session stays open (Connected()).
  virtual bool Connect() = 0;
  virtual bool Connected() const = 0;
  // Closes the session; the next operation needs Connect() again.
  virtual void Disconnect() = 0;

  // dir is absolute or relative to the current directory; ".." goes up.
  virtual bool ChangeDir(std::string_view dir) = 0;
  // The current remote directory, absolute ("/" separated).
  virtual std::string CurrentDir() const = 0;
  // The entries of the current directory (see ParseListing).
  virtual bool List(std::vector<RemoteEntry>& entries) = 0;
  // Sends local under remote_name (default: local's file name) into the current directory. The
  // data goes to a temporary name first and is renamed to remote_name when complete; a server that
  // refuses to rename over an existing file has the old file deleted first (logged). On failure
  // the temporary file is removed when the session still allows it, and remote_name is untouched.
  virtual bool Upload(const std::filesystem::path& local, std::string_view remote_name = {}) = 0;
  // Fetches remote_name of the current directory into local_folder under the same name (or
  // local_name), through a temporary file renamed into place when complete. An existing local
  // file of that name is replaced; on failure it is left as it was.
  virtual bool Download(std::string_view remote_name, const std::filesystem::path& local_folder,
                        std::string_view local_name = {}) = 0;
  // Renames within the current directory; an existing target is not replaced on every server.
  virtual bool Rename(std::string_view from, std::string_view to) = 0;
  virtual bool Delete(std::string_view name) = 0;
  virtual bool MakeDir(std::string_view name) = 0;
  virtual bool RemoveDir(std::string_view name) = 0;

  // The text and kind of the last failure; "" and kNoFailure after a success.
  virtual std::string LastError() const = 0;
  virtual int LastFailureKind() const = 0;
};

// Gives the secret that a connection's secret_ref names; raises (e.g. SecretError) when it cannot.
using SecretResolver = std::function<std::string(std::string_view ref)>;

// Makes a transfer client (not yet connected) for a connection: how a host is given its transfer
// implementation by the program that opens it.
using TransferClientFactory =
    std::function<std::unique_ptr<TransferClient>(const Connection&, SecretResolver)>;

}  // namespace vela::host
