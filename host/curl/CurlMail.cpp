/*
 * Sends one mail over SMTP with libcurl, with the MIME message built by GMime. Both libraries are
 * loaded at run time, and their functions are reached through tables filled once. SendCurlMail
 * first checks the addresses, subject, attachment names, server name and credentials. WriteMessage
 * then writes the message into an owner-only MessageFile, which is read back through a second
 * descriptor and uploaded by libcurl. While sending, Debug records in a Transfer whether MAIL FROM
 * went out and what the server last replied; these decide whether a failure is reported as
 * kConnect or kSend.
 */
#include "host/curl/CurlMail.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "host/Error.h"
#include "host/Names.h"
#include "host/SharedLibrary.h"

namespace vela::host::curl {

namespace {

namespace fs = std::filesystem;

struct CurlMailApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

const CurlMailApi& Curl() {
  // A function-local static is built once, even when the first calls come at the same time. The
  // library object is static too, so the pointers stay valid for the program's life, and
  // curl_global_init runs once, before any handle is made.
  static const CurlMailApi api = [] {
    static const SharedLibrary lib(VELA_CURL_LIBRARY);
    CurlMailApi a{};
    lib.Find("curl_global_init", a.global_init);
    lib.Find("curl_easy_init", a.easy_init);
    lib.Find("curl_easy_cleanup", a.easy_cleanup);
    lib.Find("curl_easy_setopt", a.easy_setopt);
    lib.Find("curl_easy_perform", a.easy_perform);
    lib.Find("curl_easy_strerror", a.easy_strerror);
    lib.Find("curl_slist_append", a.slist_append);
    lib.Find("curl_slist_free_all", a.slist_free_all);
    a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

// One list of GMime function names drives both the pointer fields and their lookup, so a function
// is added in one place.
#define VELA_GMIME_FUNCTIONS(X)               \
  X(g_mime_init)                              \
  X(g_mime_message_new)                       \
  X(g_mime_message_add_mailbox)               \
  X(g_mime_message_set_subject)               \
  X(g_mime_message_set_message_id)            \
  X(g_mime_message_set_mime_part)             \
  X(g_mime_object_set_header)                 \
  X(g_mime_object_write_to_stream)            \
  X(g_mime_text_part_new_with_subtype)        \
  X(g_mime_text_part_set_text)                \
  X(g_mime_multipart_new_with_subtype)        \
  X(g_mime_multipart_add)                     \
  X(g_mime_part_new_with_type)                \
  X(g_mime_part_set_filename)                 \
  X(g_mime_part_set_content_encoding)         \
  X(g_mime_part_set_content)                  \
  X(g_mime_data_wrapper_new_with_stream)      \
  X(g_mime_stream_fs_new)                     \
  X(g_mime_stream_flush)                      \
  X(g_mime_format_options_new)                \
  X(g_mime_format_options_set_newline_format) \
  X(g_mime_format_options_free)               \
  X(g_object_unref)

struct GMimeApi {
#define VELA_GMIME_DECLARE(name) decltype(&::name) name = nullptr;
  VELA_GMIME_FUNCTIONS(VELA_GMIME_DECLARE)
#undef VELA_GMIME_DECLARE
};

const GMimeApi& GMime() {
  static const GMimeApi api = [] {
    static const SharedLibrary lib(VELA_GMIME_LIBRARY);
    GMimeApi a;
#define VELA_GMIME_FIND(name) lib.Find(#name, a.name);
    VELA_GMIME_FUNCTIONS(VELA_GMIME_FIND)
#undef VELA_GMIME_FIND
    a.g_mime_init();
    return a;
  }();
  return api;
}

// Unrefs a GObject at the end of a scope.
struct Unref {
  void operator()(void* p) const {
    if (p) GMime().g_object_unref(p);
  }
};
// Each GPtr drops one reference to its GMime object when its scope ends; a null pointer is
// skipped.
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

bool HasControl(std::string_view s) {
  for (unsigned char c : s) {
    // Bytes below 0x20, tab included, and DEL count as control bytes. Bytes from 0x80 up pass, so
    // UTF-8 text is accepted.
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The RFC 5322 date of now, in English whatever the locale.
std::string MailDate() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  // tm_gmtoff is in seconds east of UTC, and in minutes it splits into hours and minutes. For
  // example, 3600 s gives 60 and "+0100", and -16200 s gives -270 and "-0430".
  const long off = tm.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                off < 0 ? '-' : '+', (off < 0 ? -off : off) / 60, (off < 0 ? -off : off) % 60);
  return buf;
}

std::string MessageId(const std::string& sender) {
  std::random_device rd;
  char buf[40];
  // Two random 32-bit values in hex and the current time, followed by the sender's "@domain". At
  // most 37 characters plus the NUL fit in buf.
  std::snprintf(buf, sizeof buf, "%08x%08x.%ld", rd(), rd(), static_cast<long>(std::time(nullptr)));
  return std::string(buf) + sender.substr(sender.find('@'));
}

// The owner-only file the message is written into; removed at the end of the send.
class MessageFile {
 public:
  MessageFile() {
    std::string tmpl = (fs::temp_directory_path() / "vela-mail-XXXXXX").string();
    // mkstemp replaces the X's of tmpl in place, which is why the string becomes the path only
    // afterwards.
    fd_ = ::mkstemp(tmpl.data());  // mode 0600
    if (fd_ < 0) throw WriteError("the mail cannot be written: no temporary file");
    path_ = tmpl;
  }
  // Closes and unlinks, so the message file is removed when the send ends. Copying is deleted, so
  // this happens once.
  ~MessageFile() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;
  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }

 private:
  int fd_ = -1;
  fs::path path_;
};

// Writes the MIME message to the file; raises on failure.
void WriteMessage(const MailAccount& a, const std::vector<std::string>& to, const MailMessage& m,
                  const MessageFile& out) {
  const auto& g = GMime();
  // GPtr holds this function's reference to each object, and every one is released when
  // WriteMessage returns or raises.
  GPtr<GMimeMessage> msg(g.g_mime_message_new(TRUE));
  g.g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM, "", a.sender_address.c_str());
  for (const std::string& r : to) {
    g.g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_TO, "", r.c_str());
  }
  g.g_mime_message_set_subject(msg.get(), m.subject.c_str(), "utf-8");
  g.g_mime_object_set_header(reinterpret_cast<GMimeObject*>(msg.get()), "Date", MailDate().c_str(),
                             nullptr);
  g.g_mime_message_set_message_id(msg.get(), MessageId(a.sender_address).c_str());
  GPtr<GMimeTextPart> text(g.g_mime_text_part_new_with_subtype("plain"));
  g.g_mime_text_part_set_text(text.get(), m.body.c_str());
  // Without attachments the text part is the whole body. Otherwise a multipart/mixed holds the
  // text first, then one base64 part per attachment.
  if (m.attachments.empty()) {
    g.g_mime_message_set_mime_part(msg.get(), reinterpret_cast<GMimeObject*>(text.get()));
  } else {
    GPtr<GMimeMultipart> mixed(g.g_mime_multipart_new_with_subtype("mixed"));
    g.g_mime_multipart_add(mixed.get(), reinterpret_cast<GMimeObject*>(text.get()));
    for (const MailMessage::Attachment& at : m.attachments) {
      const int fd = ::open(at.file.c_str(), O_RDONLY | O_CLOEXEC);
      // An attachment that cannot be opened stops the whole message before anything is sent.
      if (fd < 0) throw ReadError("the attachment " + at.file.string() + " cannot be read");
      GPtr<GMimeStream> in(g.g_mime_stream_fs_new(fd));  // owns fd
      GPtr<GMimeDataWrapper> content(
          g.g_mime_data_wrapper_new_with_stream(in.get(), GMIME_CONTENT_ENCODING_DEFAULT));
      GPtr<GMimePart> part(g.g_mime_part_new_with_type("application", "octet-stream"));
      g.g_mime_part_set_content(part.get(), content.get());
      g.g_mime_part_set_filename(part.get(), at.name.c_str());
      g.g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
      g.g_mime_multipart_add(mixed.get(), reinterpret_cast<GMimeObject*>(part.get()));
    }
    g.g_mime_message_set_mime_part(msg.get(), reinterpret_cast<GMimeObject*>(mixed.get()));
  }
  // A copy of the descriptor is used because the GMime stream closes the one it is given, while
  // the MessageFile must stay open to be read back.
  const int fd = ::dup(out.fd());
  if (fd < 0) throw WriteError("the mail cannot be written");
  GPtr<GMimeStream> stream(g.g_mime_stream_fs_new(fd));
  GMimeFormatOptions* options = g.g_mime_format_options_new();
  // SMTP wants CR LF line ends; libcurl sends the bytes as they are.
  g.g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  const ssize_t n = g.g_mime_object_write_to_stream(reinterpret_cast<GMimeObject*>(msg.get()),
                                                    options, stream.get());
  g.g_mime_format_options_free(options);
  // A negative byte count or a failed flush means the file may be incomplete, so nothing is sent.
  if (n < 0 || g.g_mime_stream_flush(stream.get()) != 0) {
    throw WriteError("the mail cannot be written");
  }
}

// What one transfer saw: whether the sender was announced, and the server's last reply.
struct Transfer {
  FILE* in = nullptr;
  // Set by Debug once MAIL FROM is seen; a failure after that counts as a send failure.
  bool mail_from_sent = false;
  std::string last_reply;
};

// libcurl's read callback: it hands over the next bytes of the message file, and a return of 0 at
// the end of the file finishes the upload.
size_t ReadMessage(char* buf, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return std::fread(buf, size, n, t->in);
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view text(data, size);
  // Only the command's name is looked at: what follows AUTH is never kept.
  if (type == CURLINFO_HEADER_OUT && text.starts_with("MAIL FROM:")) t->mail_from_sent = true;
  if (type == CURLINFO_HEADER_IN) {
    std::string_view line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Trailing CR and LF are removed, and the reply passes through Printable with a limit of 200
    // before it can reach an error text. An empty line leaves the previous reply in place.
    if (!line.empty()) t->last_reply = Printable(line, 200);
  }
  return 0;
}

struct SlistFree {
  void operator()(curl_slist* l) const {
    if (l) Curl().slist_free_all(l);
  }
};

// Allows only letters, digits, dots and hyphens, at most 253 bytes, so the name cannot add a user,
// port, path or other URL part; bracketed IPv6 literals are refused as well.
bool PlainHost(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  for (char c : h) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

MailResult SendCurlMail(const MailAccount& a, const MailMessage& m, const std::string& secret) {
  // Checks before any connection.
  auto refused = [](std::string why) { return MailResult{MailResult::kRefused, std::move(why)}; };
  if (auto why = CheckMailAddress(a.sender_address)) return refused("sender: " + *why);
  std::vector<std::string> to = m.to;
  // The message's own recipients win; the account's recipient list is used only when the message
  // names none.
  if (to.empty()) to = SplitMailAddresses(a.recipients);
  if (to.empty()) return refused("the mail has no recipient");
  for (const std::string& r : to) {
    if (auto why = CheckMailAddress(r)) return refused("recipient: " + *why);
  }
  if (HasControl(m.subject)) return refused("the subject holds a control character");
  for (const MailMessage::Attachment& at : m.attachments) {
    if (at.name.empty() || HasControl(at.name) || at.name.find('/') != std::string::npos ||
        at.name.find('"') != std::string::npos || at.name.find('\\') != std::string::npos) {
      return refused("the attachment name " + Quoted(at.name) + " is not possible");
    }
  }
  if (!PlainHost(a.smtp_host))
    return refused("the server name " + Quoted(a.smtp_host) + " is not possible");
  if (a.user.empty() || secret.empty()) return refused("the account has no user or password");

  // Made outside the try, so a failure to create the temporary file raises out of SendCurlMail
  // instead of becoming a refusal.
  MessageFile file;
  try {
    WriteMessage(a, to, m, file);
  } catch (const Error& e) {
    return refused(e.what());
  }
  Transfer t;
  // fclose closes only the duplicate, so MessageFile still closes and unlinks its own descriptor.
  // A failed dup makes fdopen fail too.
  t.in = ::fdopen(::dup(file.fd()), "rb");
  if (!t.in) return refused("the mail cannot be read back");
  std::unique_ptr<FILE, int (*)(FILE*)> in_closer(t.in, &std::fclose);
  // The duplicate shares its offset with file.fd(), which WriteMessage left at the end of the
  // message.
  std::fseek(t.in, 0, SEEK_SET);
  // The file size tells libcurl how many bytes the upload holds.
  struct stat st {};
  ::fstat(file.fd(), &st);

  const auto& c = Curl();
  std::unique_ptr<CURL, void (*)(CURL*)> h(c.easy_init(), c.easy_cleanup);
  if (!h) return MailResult{MailResult::kConnect, "libcurl could not start"};
  // A port of 0 or less takes the default port for the TLS mode.
  const int port = a.smtp_port > 0 ? a.smtp_port : DefaultMailPort(a.tls);
  const std::string url = std::string(a.tls == MailTls::kImplicit ? "smtps://" : "smtp://") +
                          a.smtp_host + ":" + std::to_string(port);
  const std::string from = "<" + a.sender_address + ">";
  std::unique_ptr<curl_slist, SlistFree> rcpt;
  for (const std::string& r : to) {
    // slist_append returns the list head, or null while leaving the old list owned by rcpt.
    // release comes before reset, so reset does not free the head that n may still be.
    curl_slist* n = c.slist_append(rcpt.get(), ("<" + r + ">").c_str());
    if (!n) return MailResult{MailResult::kConnect, "out of memory"};
    (void)rcpt.release();
    rcpt.reset(n);
  }
  // errbuf must outlive easy_perform, which writes the text of a failure into it.
  char errbuf[CURL_ERROR_SIZE] = {};
  const long timeout = a.timeout_s > 0 ? a.timeout_s : 30;
  CURL* e = h.get();
  c.easy_setopt(e, CURLOPT_URL, url.c_str());
  c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  c.easy_setopt(e, CURLOPT_USE_SSL,
                static_cast<long>(a.tls == MailTls::kNone ? CURLUSESSL_NONE : CURLUSESSL_ALL));
  c.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  c.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!a.ca_file.empty()) c.easy_setopt(e, CURLOPT_CAINFO, a.ca_file.c_str());
  c.easy_setopt(e, CURLOPT_USERNAME, a.user.c_str());
  c.easy_setopt(e, CURLOPT_PASSWORD, secret.c_str());
  c.easy_setopt(e, CURLOPT_MAIL_FROM, from.c_str());
  c.easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt.get());
  c.easy_setopt(e, CURLOPT_UPLOAD, 1L);
  c.easy_setopt(e, CURLOPT_READFUNCTION, ReadMessage);
  c.easy_setopt(e, CURLOPT_READDATA, &t);
  c.easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
  c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
  // A transfer slower than 1 byte per second for the whole timeout is aborted, so a stalled server
  // cannot hold the send open.
  c.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  c.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeout);
  // The conversation is watched (not kept) to tell a failure before the sender from one after.
  c.easy_setopt(e, CURLOPT_VERBOSE, 1L);
  c.easy_setopt(e, CURLOPT_DEBUGFUNCTION, Debug);
  c.easy_setopt(e, CURLOPT_DEBUGDATA, &t);
  const CURLcode rc = c.easy_perform(e);
  if (rc == CURLE_OK) return {};
  // Uses libcurl's detailed text when it wrote one, else the generic text of the code. The
  // server's last reply, when there is one, is appended in parentheses.
  std::string why = errbuf[0] ? std::string(errbuf) : std::string(c.easy_strerror(rc));
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
  if (!t.last_reply.empty()) why += " (" + t.last_reply + ")";
  // A failure before MAIL FROM, such as at connect, TLS or login, is kConnect; a failure after it
  // is kSend.
  return MailResult{t.mail_from_sent ? MailResult::kSend : MailResult::kConnect, why};
}

}  // namespace vela::host::curl
