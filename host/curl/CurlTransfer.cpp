/*
 * Provides FTP, FTPS and SFTP transfer clients on libcurl, which is loaded at run time into a
 * table of function pointers and initialised once per process. A CurlClient keeps one easy handle
 * per session. Connect resolves the secret, opens the server's start folder and records it as the
 * current directory. Every later request calls Prepare to reset the options while the connection
 * stays open, then Perform with a URL built from base_ and an absolute, checked path. File
 * commands run as quote commands on a request with no body, uploads land under a hidden temporary
 * name and are renamed into place, and downloads go through SafeFile; every failure records a kind
 * and a scrubbed text that Succeed clears again.
 */
#include "host/curl/CurlTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>

#include "host/SafeFile.h"
#include "host/Secrets.h"
#include "host/SharedLibrary.h"
#include "platform/Digest.h"

namespace vela::host::curl {

namespace {

// Used wherever conn_.timeout_s is zero or negative: for the connect time-out, the FTP response
// time-out and the low-speed time.
constexpr int kDefaultTimeoutS = 60;
// Cap for a directory listing held in memory: FetchListing's write callback returns 0 once the
// text would pass 64 MiB, and libcurl ends that request with a write error instead of growing the
// string further.
constexpr size_t kMaxListing = 64 * 1024 * 1024;

// The functions of libcurl this file calls. The program does not link libcurl (it and the
// libraries it brings cost every start of the runner): it is loaded by its soname when the first
// transfer client is made.
struct CurlApi {
  // Each pointer takes its type from the header's declaration through decltype, so every call
  // through the table is checked against libcurl's real signature.
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_escape) easy_escape;
  decltype(&::curl_free) free;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Both statics are built once and thread-safely on first use; the library object is static as
// well, so the symbols found in it stay valid for the rest of the program.
const CurlApi& Curl() {
  static const CurlApi api = [] {
    static const SharedLibrary lib(VELA_CURL_LIBRARY);
    CurlApi a{};
    lib.Find("curl_global_init", a.global_init);
    lib.Find("curl_easy_init", a.easy_init);
    lib.Find("curl_easy_cleanup", a.easy_cleanup);
    lib.Find("curl_easy_reset", a.easy_reset);
    lib.Find("curl_easy_setopt", a.easy_setopt);
    lib.Find("curl_easy_getinfo", a.easy_getinfo);
    lib.Find("curl_easy_perform", a.easy_perform);
    lib.Find("curl_easy_strerror", a.easy_strerror);
    lib.Find("curl_easy_escape", a.easy_escape);
    lib.Find("curl_free", a.free);
    lib.Find("curl_slist_append", a.slist_append);
    lib.Find("curl_slist_free_all", a.slist_free_all);
    return a;
  }();
  return api;
}

// call_once marks the flag as done only when the lambda returns normally, so after a failed
// global_init the exception reaches this caller and the next call tries again.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (Curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw Error("cannot initialise the transfer library " VELA_CURL_LIBRARY);
    }
  });
}

// Owns one descriptor and closes it on destruction; Close sets fd_ to -1, so a second Close or the
// destructor afterwards does nothing.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Close() {
    int rc = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// A host name, IPv4 or IPv6 address as it may stand in a URL; anything else could change what
// the URL means and is refused.
std::optional<std::string> UrlHost(const std::string& host) {
  // An empty host has nothing to put into a URL and is refused.
  if (host.empty()) return std::nullopt;
  // Any ':' marks an IPv6 address, which then allows colons and comes back bracketed ("::1" gives
  // "[::1]"); characters such as '/', '@' or '?' end the check with nullopt.
  bool v6 = host.find(':') != std::string::npos;
  for (char c : host) {
    bool ok =
        std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || (v6 && c == ':');
    if (!ok) return std::nullopt;
  }
  return v6 ? "[" + host + "]" : host;
}

// Each character takes the low four bits of one random_device value, so n = 8 gives eight hex
// digits.
std::string RandomHex(size_t n) {
  static const char* kHex = "0123456789abcdef";
  std::random_device rd;
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kHex[rd() & 15];
  return s;
}

// A temporary name beside name that a receiver's file mask ("*.csv") does not match.
std::string TempNameFor(std::string_view name) {
  // The name is cut to 235 characters so the result stays within 250 (dot, name, dot, 8 hex
  // digits, ".part"); "data.csv" becomes something like ".data.csv.3f0a9c1e.part", which the
  // leading dot and the suffix keep out of "*.csv".
  std::string base(name.substr(0, 255 - 20));
  return "." + base + "." + RandomHex(8) + ".part";
}

// A path for an SFTP quote command: in double quotes, with '"' and '\' escaped.
std::string SftpQuoted(const std::string& path) {
  // Example: a"b\c becomes "a\"b\\c" with the surrounding quotes, so a space or quote in a path
  // cannot split the command's arguments.
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Base64 without the trailing "=", as OpenSSH prints fingerprints.
std::string Base64NoPad(std::string_view data) {
  // Bits come in eight at a time and leave as six-bit groups; leftover bits are shifted left and
  // padded with zeros. One byte gives two characters and 32 bytes give 43, with no '='. At most 12
  // live bits sit in bits, so dropping high bits off the uint32 does no harm.
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : data) {
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kDigits[(bits >> count) & 0x3F];
    }
  }
  if (count > 0) out += kDigits[(bits << (6 - count)) & 0x3F];
  return out;
}

// Returns "SHA256:" and the unpadded Base64 of the key's digest; a DigestError becomes this file's
// Error, so callers catch one type.
std::string Sha256Fingerprint(const char* key, size_t len) {
  try {
    return "SHA256:" + Base64NoPad(platform::Digest::Of(platform::Digest::Algorithm::kSha256,
                                                        std::string_view(key, len)));
  } catch (const platform::DigestError& e) {
    throw Error(std::string("cannot compute the key's SHA256 fingerprint: ") + e.what());
  }
}

// One client per Connection; the handle, secret and current directory are session state that
// Connect sets up and Disconnect drops.
class CurlClient : public TransferClient {
 public:
  CurlClient(Connection c, SecretResolver secrets)
      : conn_(std::move(c)), secrets_(std::move(secrets)) {
    GlobalInit();
  }
  ~CurlClient() override { Disconnect(); }

  void SetSecure(bool secure) override { secure_ = secure; }
  // Reports the protocol actually used: SetSecure(true) turns an FTP or FTPS connection into SFTP.
  bool Secure() const override { return Effective() == Protocol::Sftp; }
  void SetProgress(Progress p) override { progress_ = std::move(p); }
  void SetLog(LogSink sink) override { log_ = std::move(sink); }
  void SetDebug(LogSink sink) override { debug_ = std::move(sink); }
  void SetEvents(Events e) override { events_ = std::move(e); }

  bool Connect() override;
  bool Connected() const override { return handle_ != nullptr; }
  void Disconnect() override;
  bool ChangeDir(std::string_view dir) override;
  std::string CurrentDir() const override { return cwd_; }
  bool List(std::vector<RemoteEntry>& entries) override;
  bool Upload(const std::filesystem::path& local, std::string_view remote_name) override;
  bool Download(std::string_view remote_name, const std::filesystem::path& local_folder,
                std::string_view local_name) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Delete(std::string_view name) override;
  bool MakeDir(std::string_view name) override;
  bool RemoveDir(std::string_view name) override;
  std::string LastError() const override { return last_error_; }
  int LastFailureKind() const override { return last_kind_; }

 private:
  enum class Cmd { Rename, Delete, MakeDir, RemoveDir };

  Protocol Effective() const {
    // secure_ forces SFTP whatever conn_.protocol says; otherwise the configured protocol stands.
    return secure_ || conn_.protocol == Protocol::Sftp ? Protocol::Sftp : conn_.protocol;
  }
  bool Sftp() const { return Effective() == Protocol::Sftp; }

  // Resets the handle's options (keeping its live connection) and sets those of every request.
  void Prepare();
  CURLcode Perform(const std::string& url);
  std::string Detail(CURLcode rc);
  std::string Scrub(std::string text) const;
  bool Succeed() {
    last_error_.clear();
    last_kind_ = kNoFailure;
    return true;
  }
  bool Fail(int kind, const std::string& detail);
  void Log(const std::string& line) {
    if (log_) log_(line);
  }
  bool RequireSession(int kind) {
    return handle_ ? true : Fail(kind, "keine Verbindung (Connect fehlt)");
  }

  // cwd_ never ends in '/' except at the root (Connect trims it), so "/" + "a" gives "/a" and
  // "/in" + "a" gives "/in/a".
  std::string Abs(std::string_view name) const {
    return cwd_ == "/" ? "/" + std::string(name) : cwd_ + "/" + std::string(name);
  }
  // The URL of the directory dir (absolute), with a trailing '/', or of name within it.
  std::string Url(const std::string& dir, std::string_view name = {}) const;
  // Resolves dir against the current directory; nullopt (with why) for an unusable part.
  std::optional<std::string> Resolve(std::string_view dir, std::string* why) const;
  CURLcode Quote(const std::vector<std::string>& commands);
  std::string Command(Cmd cmd, const std::string& a, const std::string& b = {}) const;
  CURLcode FetchListing(const std::string& dir, std::string* text);
  // Renames tmp to name; when the server refuses because name exists, deletes name and renames
  // again (logged).
  bool RenameIntoPlace(const std::string& tmp, const std::string& name, std::string* detail);
  void RemoveQuietly(const std::string& name);

  static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow);
  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);

  Connection conn_;
  SecretResolver secrets_;
  bool secure_ = false;
  Progress progress_;
  LogSink log_, debug_;
  Events events_;

  // Non-null exactly while a session is up, which RequireSession checks before every operation.
  CURL* handle_ = nullptr;
  std::string secret_;
  std::string base_;  // scheme://host:port
  std::string cwd_ = "/";
  // Registered with libcurl in every Prepare and emptied first, so Detail only sees the text of
  // the latest request.
  char errbuf_[CURL_ERROR_SIZE] = {};
  bool transferring_ = false;  // progress is reported for uploads and downloads only
  bool uploading_ = false;
  int64_t upload_total_ = -1;
  bool cancelled_ = false;

  std::string last_error_;
  int last_kind_ = kNoFailure;
};

// Records the kind and a scrubbed text, tells the failure event, and returns false so callers can
// write "return Fail(...)".
bool CurlClient::Fail(int kind, const std::string& detail) {
  last_kind_ = kind;
  last_error_ = FailureText(kind) + ": " + Scrub(detail);
  if (events_.failure) events_.failure(kind);
  return false;
}

// Each copy of the session secret becomes "****" before Printable runs, so the password cannot
// reach error texts or debug lines through a server echo.
std::string CurlClient::Scrub(std::string text) const {
  if (!secret_.empty()) {
    for (size_t at; (at = text.find(secret_)) != std::string::npos;)
      text.replace(at, secret_.size(), "****");
  }
  return Printable(text);
}

// A cancel by the progress sink wins over libcurl's message; otherwise errbuf_ is preferred to the
// generic code text, and for FTP the last reply code is appended, e.g. " (Serverantwort 550)".
std::string CurlClient::Detail(CURLcode rc) {
  if (cancelled_) return "abgebrochen";
  std::string d = errbuf_[0] ? errbuf_ : Curl().easy_strerror(rc);
  long code = 0;
  if (handle_ && Curl().easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK &&
      code > 0 && !Sftp())
    d += " (Serverantwort " + std::to_string(code) + ")";
  return d;
}

// Each non-empty segment is escaped on its own, so '/' only ever separates segments. FTP "/in/a b"
// with name "x.csv" gives base_ + "/%2Fin/a%20b/x.csv"; SFTP "/in" gives base_ + "/in/"; the FTP
// root gives base_ + "/%2F/".
std::string CurlClient::Url(const std::string& dir, std::string_view name) const {
  std::string path;
  size_t start = 1;
  bool first = true;
  while (start <= dir.size()) {
    size_t slash = dir.find('/', start);
    std::string part =
        dir.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      // libcurl's escaped copy is freed right after use; a null result adds nothing to the path.
      char* esc = Curl().easy_escape(handle_, part.data(), static_cast<int>(part.size()));
      if (!Sftp() && first) path += "%2F";
      path += esc ? esc : "";
      path += '/';
      Curl().free(esc);
      first = false;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // FTP: the leading "%2F" makes the path absolute (CWD /a/b), not relative to the login folder.
  if (!Sftp() && first) path = "%2F/";
  std::string url = base_ + "/" + path;
  if (!name.empty()) {
    char* esc = Curl().easy_escape(handle_, name.data(), static_cast<int>(name.size()));
    url += esc ? esc : "";
    Curl().free(esc);
  }
  return url;
}

void CurlClient::Prepare() {
  // Reset drops every option of the previous request (NOBODY, UPLOAD, QUOTE, callbacks), so each
  // method sets only its own after calling Prepare; the flags are cleared so a cancel or upload
  // size does not carry over.
  Curl().easy_reset(handle_);
  errbuf_[0] = '\0';
  cancelled_ = false;
  transferring_ = false;
  uploading_ = false;
  upload_total_ = -1;
  CURL* h = handle_;
  Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf_);
  Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, Sftp() ? "sftp" : "ftp");
  Curl().easy_setopt(h, CURLOPT_USERNAME, conn_.user.c_str());
  // Example: timeout_s 0 gives 60 seconds for connecting, for the FTP reply wait and for the stall
  // limit.
  long timeout = conn_.timeout_s > 0 ? conn_.timeout_s : kDefaultTimeoutS;
  Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout);
  // A transfer that moves nothing for the time-out is given up; a long one is not.
  Curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeout);
  if (Sftp()) {
    // Keeps the text after the last ':', so "SHA256:abc" passes "abc"; Connect has already
    // required the "SHA256:" prefix.
    std::string pin = conn_.host_key.substr(conn_.host_key.rfind(':') + 1);
    Curl().easy_setopt(h, CURLOPT_SSH_HOST_PUBLIC_KEY_SHA256, pin.c_str());
    // With a key file only public-key login is offered and the secret unlocks the key; without one
    // the secret is the password for password or keyboard-interactive login.
    if (!conn_.key_file.empty()) {
      Curl().easy_setopt(h, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
      Curl().easy_setopt(h, CURLOPT_SSH_PRIVATE_KEYFILE, conn_.key_file.c_str());
      if (!secret_.empty()) Curl().easy_setopt(h, CURLOPT_KEYPASSWD, secret_.c_str());
    } else {
      Curl().easy_setopt(h, CURLOPT_SSH_AUTH_TYPES,
                         static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
      Curl().easy_setopt(h, CURLOPT_PASSWORD, secret_.c_str());
    }
  } else {
    Curl().easy_setopt(h, CURLOPT_PASSWORD, secret_.c_str());
    Curl().easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // One CWD to the whole path instead of one per segment, which fits the absolute "%2F" paths
    // built by Url.
    Curl().easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Active mode when passive is off; "-" leaves the choice of local address to libcurl.
    if (!conn_.passive) Curl().easy_setopt(h, CURLOPT_FTPPORT, "-");
    if (conn_.protocol == Protocol::Ftps) {
      // CURLUSESSL_ALL makes the request fail when the server does not agree to TLS on control and
      // data, instead of going on in plain text.
      Curl().easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
      if (!conn_.ca_file.empty()) Curl().easy_setopt(h, CURLOPT_CAINFO, conn_.ca_file.c_str());
    }
  }
  // The callback runs on every request, but OnProgress only reports when transferring_ is set.
  Curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlClient::OnProgress);
  Curl().easy_setopt(h, CURLOPT_XFERINFODATA, this);
  // Verbose output is turned on only when a debug sink was given, and it always goes through
  // OnDebug's filtering.
  if (debug_) {
    Curl().easy_setopt(h, CURLOPT_VERBOSE, 1L);
    Curl().easy_setopt(h, CURLOPT_DEBUGFUNCTION, &CurlClient::OnDebug);
    Curl().easy_setopt(h, CURLOPT_DEBUGDATA, this);
  }
}

// The URL is set last, after Prepare and the caller's own options.
CURLcode CurlClient::Perform(const std::string& url) {
  Curl().easy_setopt(handle_, CURLOPT_URL, url.c_str());
  return Curl().easy_perform(handle_);
}

// Upload progress uses the size from fstat, since ultotal is ignored; download progress passes
// dltotal, or -1 when the server gave no size. A sink answering false sets cancelled_, and the
// non-zero return makes libcurl abort.
int CurlClient::OnProgress(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                           curl_off_t ulnow) {
  auto* self = static_cast<CurlClient*>(p);
  if (!self->progress_ || !self->transferring_) return 0;
  bool go = self->uploading_
                ? self->progress_(ulnow, self->upload_total_)
                : self->progress_(dlnow, dltotal > 0 ? static_cast<int64_t>(dltotal) : -1);
  if (!go) self->cancelled_ = true;
  return go ? 0 : 1;
}

// Hands the conversation to the debug sink line by line: FTP's PASS command loses its argument,
// and the secret is removed wherever else it might appear. Data is not passed on.
int CurlClient::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* p) {
  auto* self = static_cast<CurlClient*>(p);
  // Only info text and command or reply lines pass; file contents and listings never reach the
  // debug sink.
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  std::string_view text(data, size);
  const char* dir = type == CURLINFO_HEADER_OUT ? "> " : type == CURLINFO_HEADER_IN ? "< " : "* ";
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string line(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any line starting with PASS, in any case, is replaced whole, so the password is hidden even
    // in a form Scrub would not match.
    if (line.size() >= 4 && strncasecmp(line.c_str(), "PASS", 4) == 0) line = "PASS ****";
    self->debug_(dir + self->Scrub(line));
  }
  return 0;
}

// A new Connect drops any earlier session first, so calling it twice is a reconnect.
bool CurlClient::Connect() {
  Disconnect();
  // The configured port only applies while the effective protocol is the configured one: an FTP
  // account on 2121 switched to SFTP by SetSecure uses DefaultPort(Sftp).
  int port =
      Effective() == conn_.protocol && conn_.port > 0 ? conn_.port : DefaultPort(Effective());
  // Connection failures use kGeneralFailure and the connection_failed event instead of Fail, and
  // they free the handle and wipe the secret.
  auto fail = [&](const std::string& detail) {
    last_kind_ = kGeneralFailure;
    last_error_ = FailureText(kGeneralFailure) + ": " +
                  Scrub("Verbindung zu " + conn_.host + ":" + std::to_string(port) +
                        " nicht möglich: " + detail);
    Disconnect();
    if (events_.connection_failed) events_.connection_failed();
    return false;
  };
  auto host = UrlHost(conn_.host);
  if (!host) return fail("ungültiger Servername");
  // SFTP never connects without a pinned key in "SHA256:..." form, the form FetchSshHostKey
  // returns.
  if (Sftp() && conn_.host_key.rfind("SHA256:", 0) != 0)
    return fail("für SFTP ist kein Host-Schlüssel des Servers hinterlegt (SHA256:...)");
  try {
    // A secret that cannot be resolved, or a key file that is not owner-only, throws; both become
    // connection failures before any network traffic.
    if (!conn_.secret_ref.empty()) secret_ = secrets_(conn_.secret_ref);
    if (Sftp() && !conn_.key_file.empty()) CheckOwnerOnly(conn_.key_file);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  handle_ = Curl().easy_init();
  if (!handle_) return fail("libcurl konnte nicht initialisiert werden");
  base_ = std::string(Sftp() ? "sftp://" : "ftp://") + *host + ":" + std::to_string(port);
  Prepare();
  // A request with no body on the start folder logs in and opens it without transferring anything;
  // for SFTP "/~/" is the login's home directory.
  Curl().easy_setopt(handle_, CURLOPT_NOBODY, 1L);
  CURLcode rc = Perform(base_ + (Sftp() ? "/~/" : "/"));
  if (rc != CURLE_OK) return fail(Detail(rc));
  char* entry = nullptr;
  // Falls back to "/" when libcurl reports no absolute entry path; trailing slashes go, so
  // "/home/u/" becomes "/home/u" for Abs.
  Curl().easy_getinfo(handle_, CURLINFO_FTP_ENTRY_PATH, &entry);
  cwd_ = entry && entry[0] == '/' ? entry : "/";
  while (cwd_.size() > 1 && cwd_.back() == '/') cwd_.pop_back();
  if (events_.connected) events_.connected();
  // The connected event has already fired; the result of ChangeDir to the configured folder is the
  // result of Connect.
  if (!conn_.remote_dir.empty()) return ChangeDir(conn_.remote_dir);
  return Succeed();
}

// The secret is overwritten with zeros before it is cleared; with no handle this only wipes, so a
// second call does nothing.
void CurlClient::Disconnect() {
  if (handle_) Curl().easy_cleanup(handle_);
  handle_ = nullptr;
  std::fill(secret_.begin(), secret_.end(), '\0');
  secret_.clear();
}

// A relative dir starts from the segments of cwd_; ".." drops one (never above the root), "." and
// empty segments are skipped, and every other one must pass CheckRemoteName. cwd "/home/u" with
// "../x/./y" gives "/home/x/y"; "/a//b/" gives "/a/b"; "" gives cwd_.
std::optional<std::string> CurlClient::Resolve(std::string_view dir, std::string* why) const {
  std::vector<std::string> parts;
  if (dir.empty() || dir[0] != '/') {
    std::string_view cur = cwd_;
    size_t s = 1;
    while (s < cur.size()) {
      size_t e = cur.find('/', s);
      parts.emplace_back(cur.substr(s, e == std::string_view::npos ? e : e - s));
      if (e == std::string_view::npos) break;
      s = e + 1;
    }
  }
  size_t s = 0;
  while (s <= dir.size()) {
    size_t e = dir.find('/', s);
    std::string_view part = dir.substr(s, e == std::string_view::npos ? e : e - s);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      if (auto bad = CheckRemoteName(part)) {
        *why = "\"" + std::string(part) + "\" " + *bad;
        return std::nullopt;
      }
      parts.emplace_back(part);
    }
    if (e == std::string_view::npos) break;
    s = e + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Appends the listing of dir to *text through the size-capped callback.
CURLcode CurlClient::FetchListing(const std::string& dir, std::string* text) {
  Prepare();
  Curl().easy_setopt(
      handle_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* p) -> size_t {
        auto* s = static_cast<std::string*>(p);
        if (s->size() + n > kMaxListing) return 0;
        s->append(data, n);
        return n;
      });
  Curl().easy_setopt(handle_, CURLOPT_WRITEDATA, text);
  return Perform(Url(dir));
}

bool CurlClient::ChangeDir(std::string_view dir) {
  if (!RequireSession(kChangeDirFailed)) return false;
  std::string why;
  auto target = Resolve(dir, &why);
  if (!target) return Fail(kChangeDirFailed, why);
  CURLcode rc;
  // For FTP a request with no body on the directory URL makes libcurl change into it, and that
  // fails when the directory is not there.
  if (Sftp()) {
    // SFTP has no "change directory": reading the listing proves the directory is there.
    std::string discard;
    rc = FetchListing(*target, &discard);
  } else {
    Prepare();
    Curl().easy_setopt(handle_, CURLOPT_NOBODY, 1L);
    rc = Perform(Url(*target));
  }
  if (rc != CURLE_OK) return Fail(kChangeDirFailed, *target + ": " + Detail(rc));
  // cwd_ changes only after the server has confirmed the directory.
  cwd_ = *target;
  return Succeed();
}

bool CurlClient::List(std::vector<RemoteEntry>& entries) {
  entries.clear();
  if (!RequireSession(kListFailed)) return false;
  std::string text;
  CURLcode rc = FetchListing(cwd_, &text);
  if (rc != CURLE_OK) return Fail(kListFailed, cwd_ + ": " + Detail(rc));
  std::vector<std::string> refused;
  // Entries the parser refuses are logged and left out; they do not make List fail.
  entries = ParseListing(text, &refused);
  for (const auto& r : refused)
    Log("Eintrag im Verzeichnis " + Printable(cwd_) + " abgelehnt: " + r);
  return Succeed();
}

// SFTP takes quoted paths in its own command words; FTP gets raw commands with the path unquoted,
// and its rename needs RNFR and RNTO as two commands.
std::string CurlClient::Command(Cmd cmd, const std::string& a, const std::string& b) const {
  if (Sftp()) {
    switch (cmd) {
      case Cmd::Rename:
        return "rename " + SftpQuoted(a) + " " + SftpQuoted(b);
      case Cmd::Delete:
        return "rm " + SftpQuoted(a);
      case Cmd::MakeDir:
        return "mkdir " + SftpQuoted(a);
      case Cmd::RemoveDir:
        return "rmdir " + SftpQuoted(a);
    }
  }
  switch (cmd) {
    case Cmd::Rename:
      return "RNFR " + a;  // followed by RNTO, see Rename
    case Cmd::Delete:
      return "DELE " + a;
    case Cmd::MakeDir:
      return "MKD " + a;
    case Cmd::RemoveDir:
      return "RMD " + a;
  }
  return {};
}

// Runs protocol commands on the session. Their arguments are absolute paths built from checked
// names, so no CR or LF can reach the server's command line.
CURLcode CurlClient::Quote(const std::vector<std::string>& commands) {
  // The commands run on a request for cwd_ with no body, so nothing is transferred; QUOTE is unset
  // before the list is freed, so the handle never points at freed memory.
  Prepare();
  curl_slist* list = nullptr;
  for (const auto& c : commands) list = Curl().slist_append(list, c.c_str());
  Curl().easy_setopt(handle_, CURLOPT_QUOTE, list);
  Curl().easy_setopt(handle_, CURLOPT_NOBODY, 1L);
  CURLcode rc = Perform(Url(cwd_));
  Curl().easy_setopt(handle_, CURLOPT_QUOTE, nullptr);
  Curl().slist_free_all(list);
  return rc;
}

bool CurlClient::Rename(std::string_view from, std::string_view to) {
  if (!RequireSession(kRenameFailed)) return false;
  for (auto n : {from, to})
    if (auto bad = CheckRemoteName(n))
      return Fail(kRenameFailed, "\"" + std::string(n) + "\" " + *bad);
  // Both names are single checked names made absolute against cwd_; FTP adds the RNTO half of the
  // pair.
  std::vector<std::string> cmds = {Command(Cmd::Rename, Abs(from), Abs(to))};
  if (!Sftp()) cmds.push_back("RNTO " + Abs(to));
  CURLcode rc = Quote(cmds);
  if (rc != CURLE_OK)
    return Fail(kRenameFailed, std::string(from) + " -> " + std::string(to) + ": " + Detail(rc));
  return Succeed();
}

bool CurlClient::Delete(std::string_view name) {
  if (!RequireSession(kDeleteFileFailed)) return false;
  if (auto bad = CheckRemoteName(name))
    return Fail(kDeleteFileFailed, "\"" + std::string(name) + "\" " + *bad);
  CURLcode rc = Quote({Command(Cmd::Delete, Abs(name))});
  if (rc != CURLE_OK) return Fail(kDeleteFileFailed, std::string(name) + ": " + Detail(rc));
  return Succeed();
}

bool CurlClient::MakeDir(std::string_view name) {
  if (!RequireSession(kMakeDirFailed)) return false;
  if (auto bad = CheckRemoteName(name))
    return Fail(kMakeDirFailed, "\"" + std::string(name) + "\" " + *bad);
  CURLcode rc = Quote({Command(Cmd::MakeDir, Abs(name))});
  if (rc != CURLE_OK) return Fail(kMakeDirFailed, std::string(name) + ": " + Detail(rc));
  return Succeed();
}

bool CurlClient::RemoveDir(std::string_view name) {
  if (!RequireSession(kRemoveDirFailed)) return false;
  if (auto bad = CheckRemoteName(name))
    return Fail(kRemoveDirFailed, "\"" + std::string(name) + "\" " + *bad);
  CURLcode rc = Quote({Command(Cmd::RemoveDir, Abs(name))});
  if (rc != CURLE_OK) return Fail(kRemoveDirFailed, std::string(name) + ": " + Detail(rc));
  return Succeed();
}

// A failed delete is only logged, so the caller's own failure text is the one it reports.
void CurlClient::RemoveQuietly(const std::string& name) {
  CURLcode rc = Quote({Command(Cmd::Delete, Abs(name))});
  if (rc != CURLE_OK)
    Log("Temporäre Datei " + Printable(Abs(name)) +
        " konnte nicht gelöscht werden: " + Scrub(Detail(rc)));
}

// The first rename error goes into *detail. The retry only happens when the listing of cwd_ shows
// the target exists, and then only after deleting it; a failed delete adds its reason, and a
// failed second rename replaces the text.
bool CurlClient::RenameIntoPlace(const std::string& tmp, const std::string& name,
                                 std::string* detail) {
  auto rename = [&] {
    std::vector<std::string> cmds = {Command(Cmd::Rename, Abs(tmp), Abs(name))};
    if (!Sftp()) cmds.push_back("RNTO " + Abs(name));
    return Quote(cmds);
  };
  CURLcode rc = rename();
  if (rc == CURLE_OK) return true;
  *detail = "Umbenennen " + tmp + " -> " + name + ": " + Detail(rc);
  // Some servers (SFTP servers among them) do not rename over an existing file.
  std::string text;
  if (FetchListing(cwd_, &text) != CURLE_OK) return false;
  bool exists = false;
  // An exact name match in the current directory's listing decides whether the target is there.
  for (const auto& e : ParseListing(text, nullptr)) exists = exists || e.name == name;
  if (!exists) return false;
  rc = Quote({Command(Cmd::Delete, Abs(name))});
  if (rc != CURLE_OK) {
    *detail += "; Löschen der alten Datei: " + Detail(rc);
    return false;
  }
  Log("Vorhandene Datei " + Printable(Abs(name)) +
      " auf dem Server gelöscht, da der Server sie beim Umbenennen nicht ersetzt");
  rc = rename();
  if (rc != CURLE_OK) {
    *detail = "Umbenennen " + tmp + " -> " + name + ": " + Detail(rc);
    return false;
  }
  return true;
}

// Sends the file under a hidden temporary name and renames it to the real one afterwards, so a
// receiver watching the folder never sees a partial file; a failure at either step deletes the
// temporary file.
bool CurlClient::Upload(const std::filesystem::path& local, std::string_view remote_name) {
  if (!RequireSession(kUploadFailed)) return false;
  // An empty remote_name means the local file's own name.
  std::string name = remote_name.empty() ? local.filename().string() : std::string(remote_name);
  if (auto bad = CheckRemoteName(name))
    return Fail(kUploadFailed, "\"" + std::string(name) + "\" " + *bad);
  // fstat runs on the descriptor that is then read, and only a regular file passes, so a directory
  // or device is refused before any request.
  Fd in(::open(local.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(kUploadFailed, local.string() + ": " +
                                   (in.get() < 0 ? std::strerror(errno) : "keine lesbare Datei"));
  std::string tmp = TempNameFor(name);
  Prepare();
  // uploading_ makes OnProgress report ulnow against the file size.
  transferring_ = uploading_ = true;
  upload_total_ = st.st_size;
  Curl().easy_setopt(handle_, CURLOPT_UPLOAD, 1L);
  Curl().easy_setopt(handle_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
  // Reads straight from the descriptor, retrying on EINTR; 0 at end of file ends the upload, and a
  // read error aborts it.
  Curl().easy_setopt(
      handle_, CURLOPT_READFUNCTION, +[](char* buf, size_t sz, size_t n, void* p) -> size_t {
        int fd = *static_cast<int*>(p);
        while (true) {
          ssize_t r = ::read(fd, buf, sz * n);
          if (r < 0 && errno == EINTR) continue;
          return r < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(r);
        }
      });
  // READDATA points at this local, which lives until Perform has returned.
  int fd = in.get();
  Curl().easy_setopt(handle_, CURLOPT_READDATA, &fd);
  CURLcode rc = Perform(Url(cwd_, tmp));
  if (rc != CURLE_OK) {
    std::string detail = name + ": " + Detail(rc);
    RemoveQuietly(tmp);
    return Fail(kUploadFailed, detail);
  }
  std::string detail;
  if (!RenameIntoPlace(tmp, name, &detail)) {
    RemoveQuietly(tmp);
    return Fail(kUploadFailed, detail);
  }
  return Succeed();
}

bool CurlClient::Download(std::string_view remote_name, const std::filesystem::path& local_folder,
                          std::string_view local_name) {
  if (!RequireSession(kDownloadFailed)) return false;
  // The local name defaults to the remote one; both pass CheckRemoteName before a file is created.
  std::string target(local_name.empty() ? remote_name : local_name);
  for (std::string_view n : {remote_name, std::string_view(target)})
    if (auto bad = CheckRemoteName(n))
      return Fail(kDownloadFailed, "\"" + std::string(n) + "\" " + *bad);
  // The file appears under its name only when it arrived whole (host/SafeFile.h).
  std::optional<SafeFile> out;
  try {
    // A SafeFile that cannot be set up in the folder makes the download fail before any request.
    out.emplace(CurrentFiles(), local_folder / target);
  } catch (const std::exception& e) {
    return Fail(kDownloadFailed, e.what());
  }
  struct Sink {
    SafeFile* file;
    int64_t written = 0;
    std::string error;
  } sink{&*out, 0, {}};
  Prepare();
  transferring_ = true;
  // Asks the server for the modification time, which is applied before Commit.
  Curl().easy_setopt(handle_, CURLOPT_FILETIME, 1L);
  Curl().easy_setopt(
      handle_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* p) -> size_t {
        auto* s = static_cast<Sink*>(p);
        try {
          s->file->Write(std::string_view(data, n));
        } catch (const std::exception& e) {
          s->error = e.what();
          return 0;  // libcurl ends the transfer with a write error
        }
        s->written += static_cast<int64_t>(n);
        return n;
      });
  Curl().easy_setopt(handle_, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = Perform(Url(cwd_, remote_name));
  std::string detail;
  // A write error is reported first, since libcurl's own code for it only says the write failed;
  // then libcurl's failure; then a short file, e.g. "900 von 1000 Byte empfangen" when the
  // reported size differs.
  if (!sink.error.empty()) {
    detail = sink.error;
  } else if (rc != CURLE_OK) {
    detail = std::string(remote_name) + ": " + Detail(rc);
  } else {
    curl_off_t expected = -1;
    Curl().easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (expected >= 0 && expected != sink.written)
      detail = std::string(remote_name) + ": " + std::to_string(sink.written) + " von " +
               std::to_string(expected) + " Byte empfangen";
  }
  if (detail.empty()) {
    curl_off_t mtime = -1;
    Curl().easy_getinfo(handle_, CURLINFO_FILETIME_T, &mtime);
    try {
      // The server's time is a courtesy; a file system that refuses it keeps the file.
      if (mtime >= 0) out->SetModified(static_cast<int64_t>(mtime));
      out->Commit();
    } catch (const std::exception& e) {
      detail = e.what();
    }
  }
  if (!detail.empty()) {
    // Destroying the SafeFile without Commit leaves no file under the target name.
    out.reset();
    return Fail(kDownloadFailed, detail);
  }
  return Succeed();
}

}  // namespace

// The only way to get a CurlClient: it returns it behind the TransferClient interface, and
// libcurl's global setup runs in its constructor.
std::unique_ptr<TransferClient> NewCurlTransferClient(Connection connection,
                                                      SecretResolver secrets) {
  return std::make_unique<CurlClient>(std::move(connection), std::move(secrets));
}

// Uses its own handle outside any session. A port of 0 or less means 22, and a time-out of 0 or
// less means 30 seconds.
std::string FetchSshHostKey(const std::string& host, int port, int timeout_s) {
  GlobalInit();
  auto url_host = UrlHost(host);
  if (!url_host) throw InvalidInput("invalid host name \"" + Printable(host) + "\"");
  CURL* h = Curl().easy_init();
  if (!h) throw Error("libcurl could not be initialised");
  struct Seen {
    std::string fingerprint;
    std::string error;
  } seen;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string url = "sftp://" + *url_host + ":" + std::to_string(port > 0 ? port : 22) + "/";
  Curl().easy_setopt(h, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "sftp");
  Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout_s > 0 ? timeout_s : 30));
  // A fixed user name, since the host-key callback ends the session before any login.
  Curl().easy_setopt(h, CURLOPT_USERNAME, "hostkey-probe");
  Curl().easy_setopt(h, CURLOPT_SSH_HOSTKEYDATA, &seen);
  // Records the key and ends the session before any login.
  Curl().easy_setopt(
      h, CURLOPT_SSH_HOSTKEYFUNCTION, +[](void* p, int, const char* key, size_t len) -> int {
        auto* s = static_cast<Seen*>(p);
        try {
          s->fingerprint = Sha256Fingerprint(key, len);
        } catch (const std::exception& e) {
          s->error = e.what();
        }
        return CURLKHMATCH_MISMATCH;
      });
  CURLcode rc = Curl().easy_perform(h);
  Curl().easy_cleanup(h);
  // The error text prefers a digest failure, then libcurl's error buffer, then the generic text
  // for rc.
  if (!seen.fingerprint.empty()) return seen.fingerprint;
  throw Error("no host key read from " + host + ": " +
              (!seen.error.empty() ? seen.error
               : errbuf[0]         ? std::string(errbuf)
                                   : std::string(Curl().easy_strerror(rc))));
}

}  // namespace vela::host::curl
