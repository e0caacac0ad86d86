/*
 * Sends SOAP calls over HTTP through a libcurl loaded at run time. WriteEnvelope builds the
 * request with the XML library, and Perform runs one transfer and spools the answer into a
 * temporary file held by an Exchange. Execute then streams that file through AnswerShape to tell a
 * fault, an HTTP error, malformed XML or the wrong response element from a good answer. A good
 * answer, or a 200 answer to Get, is handed on rewound as a SoapAnswer reading the same spool,
 * which the Exchange closes when the call returns. Failures are raised as SoapError, whose message
 * is built from its kind.
 */
#include "platform/SoapTransport.h"

#include <curl/curl.h>
#include <libxml/xmlwriter.h>
#include "platform/LibXml.h"

#include <exception>
#include <mutex>

#include "host/Names.h"
#include "host/SharedLibrary.h"
#include "platform/Text.h"
#include "platform/XmlSax.h"

namespace vela::platform {

namespace {

// A fault text as an error shows it: one line, control characters escaped, at most this long.
constexpr size_t kFaultChars = 200;

// The functions of libcurl this file calls. The program does not link libcurl: it is loaded by
// its soname when the first transport is made (as the file-transfer client does).
struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loaded and initialised once per process. If loading or global initialisation throws, the static
// stays unset and the next call tries again.
const CurlApi& Curl() {
  static const CurlApi api = [] {
    static const host::SharedLibrary lib(VELA_CURL_LIBRARY);
    CurlApi a{};
    lib.Find("curl_global_init", a.global_init);
    lib.Find("curl_easy_init", a.easy_init);
    lib.Find("curl_easy_cleanup", a.easy_cleanup);
    lib.Find("curl_easy_setopt", a.easy_setopt);
    lib.Find("curl_easy_getinfo", a.easy_getinfo);
    lib.Find("curl_easy_perform", a.easy_perform);
    lib.Find("curl_easy_strerror", a.easy_strerror);
    lib.Find("curl_slist_append", a.slist_append);
    lib.Find("curl_slist_free_all", a.slist_free_all);
    // Global initialisation runs here, once, before any easy handle is made.
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw host::Error("cannot initialise the transfer library " VELA_CURL_LIBRARY);
    }
    return a;
  }();
  return api;
}

// Builds the exception's message from a prefix per kind and the detail. Example: kHttp with status
// 500 and detail "x" gives "SOAP: HTTP-Status 500: x", and an empty detail leaves off the colon
// part.
std::string KindText(SoapError::Kind kind, long status, const std::string& detail) {
  std::string s;
  switch (kind) {
    case SoapError::Kind::kSetup:
      return "SOAP: " + detail;
    case SoapError::Kind::kTransport:
      return "SOAP: keine Antwort: " + detail;
    case SoapError::Kind::kHttp:
      s = "SOAP: HTTP-Status " + std::to_string(status);
      if (!detail.empty()) s += ": " + detail;
      return s;
    case SoapError::Kind::kFault:
      return "SOAP-Fehler: " + detail;
    case SoapError::Kind::kAnswer:
      return "SOAP: unbrauchbare Antwort: " + detail;
    case SoapError::Kind::kCancelled:
      return "SOAP: abgebrochen";
  }
  // Reached only for a kind value outside the listed cases.
  return detail;
}

// A text that goes into an HTTP header: no control characters, no quote.
bool HeaderSafe(std::string_view s) {
  for (char c : s) {
    // Control bytes could split or end a header line, and a quote would close the quoted
    // SOAPAction or action value.
    if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '"') return false;
  }
  return true;
}

bool HttpUrl(std::string_view url) {
  return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

// Reads an answer's shape while it streams: the envelope, the Body's first element, and the text
// of a fault (SOAP 1.1 "faultstring", SOAP 1.2 "Reason"/"Text").
class AnswerShape : public xml::SaxHandler {
 public:
  // depth_ counts open elements: 1 is the root, 2 its children, 3 the children of Body. The Body
  // flag holds only when the root was Envelope.
  void StartElement(std::string_view name, std::string_view,
                    std::span<const xml::Attribute>) override {
    ++depth_;
    if (depth_ == 1) envelope_ = name == "Envelope";
    if (depth_ == 2) in_body_ = envelope_ && name == "Body";
    // response_.empty() keeps only the first element inside Body, so later siblings never replace
    // it.
    if (depth_ == 3 && in_body_ && response_.empty()) {
      response_ = std::string(name);
      in_fault_ = name == "Fault";
    }
    // Fault text is taken from a faultstring or Text element at any depth below the Fault, for
    // example Fault/Reason/Text at depth 5.
    if (in_fault_ && depth_ >= 4 && (name == "faultstring" || name == "Text")) {
      fault_text_depth_ = depth_;
    }
  }
  void Characters(std::string_view text) override {
    // Text is gathered only while directly inside the marked element, and nothing more is added
    // once 4096 bytes have been reached.
    if (fault_text_depth_ == depth_ && fault_.size() < 4096) fault_ += text;
  }
  void EndElement(std::string_view) override {
    // The marks are cleared at the depth where they were set, before depth_ drops.
    if (depth_ == fault_text_depth_) fault_text_depth_ = -1;
    if (depth_ == 3) in_fault_ = false;
    if (depth_ == 2) in_body_ = false;
    --depth_;
  }

  bool envelope() const { return envelope_; }
  const std::string& response() const { return response_; }
  bool fault() const { return response_ == "Fault"; }
  std::string FaultText() const {
    const std::string_view t = Trim(fault_);
    // Blank fault text shows as "(ohne Text)", and the rest is limited to kFaultChars.
    return host::Printable(t.empty() ? std::string_view("(ohne Text)") : t, kFaultChars);
  }

 private:
  int depth_ = 0;
  bool envelope_ = false;
  bool in_body_ = false;
  bool in_fault_ = false;
  int fault_text_depth_ = -1;
  std::string response_;
  std::string fault_;
};

// These deleters release curl objects through the loaded library, because the program links no
// curl symbols.
struct SlistFree {
  void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};
struct EasyFree {
  void operator()(CURL* h) const { Curl().easy_cleanup(h); }
};

}  // namespace

SoapError::SoapError(Kind kind, long http_status, std::string detail)
    : std::runtime_error(KindText(kind, http_status, detail)),
      kind_(kind),
      http_status_(http_status),
      detail_(std::move(detail)) {}

// Reads from the spool at its current position. The file belongs to the Exchange, which closes it
// when Execute or Get returns.
size_t SoapAnswer::Read(char* buffer, size_t size) {
  return std::fread(buffer, 1, size, spool_);
}

void SoapAnswer::Rewind() {
  std::rewind(spool_);
}

// Example for operation GetPrice with parameter id=7 in SOAP 1.1: an XML declaration, then
// soap:Envelope with the envelope namespace and the xsi and xsd prefixes, soap:Body, and then
// <GetPrice xmlns="ns"><id>7</id></GetPrice>.
std::string WriteEnvelope(SoapVersion version, const std::string& name_space,
                          const SoapCall& call) {
  const bool v12 = version == SoapVersion::k12;
  const xmlChar* prefix = BAD_CAST(v12 ? "soap12" : "soap");
  const xmlChar* env_ns = BAD_CAST(v12 ? "http://www.w3.org/2003/05/soap-envelope"
                                       : "http://schemas.xmlsoap.org/soap/envelope/");
  // The unique_ptrs free the buffer and the writer on every throwing path below. The writer is
  // declared second, so it is freed first.
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(LibXml().xmlBufferCreate(),
                                                              LibXml().xmlBufferFree);
  if (!buffer) throw SoapError(SoapError::Kind::kSetup, 0, "kein Speicher für die Anfrage");
  xmlTextWriterPtr w = LibXml().xmlNewTextWriterMemory(buffer.get(), 0);
  if (!w) throw SoapError(SoapError::Kind::kSetup, 0, "kein Speicher für die Anfrage");
  std::unique_ptr<xmlTextWriter, decltype(&xmlFreeTextWriter)> writer(w,
                                                                      LibXml().xmlFreeTextWriter);
  // Any negative result from the writer aborts the request as a setup error.
  auto ok = [](int rc) {
    if (rc < 0)
      throw SoapError(SoapError::Kind::kSetup, 0, "die Anfrage ließ sich nicht schreiben");
  };
  // Values go in unescaped, and the writer escapes them, so an & in a parameter comes out as
  // &amp;.
  auto x = [](const std::string& s) { return BAD_CAST(s.c_str()); };
  ok(LibXml().xmlTextWriterStartDocument(w, "1.0", "utf-8", nullptr));
  ok(LibXml().xmlTextWriterStartElementNS(w, prefix, BAD_CAST "Envelope", env_ns));
  ok(LibXml().xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:xsi",
                                          BAD_CAST "http://www.w3.org/2001/XMLSchema-instance"));
  ok(LibXml().xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:xsd",
                                          BAD_CAST "http://www.w3.org/2001/XMLSchema"));
  ok(LibXml().xmlTextWriterStartElementNS(w, prefix, BAD_CAST "Body", nullptr));
  ok(LibXml().xmlTextWriterStartElement(w, x(call.operation)));
  ok(LibXml().xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns", x(name_space)));
  for (const SoapParam& p : call.params)
    ok(LibXml().xmlTextWriterWriteElement(w, x(p.name), x(p.value)));
  ok(LibXml().xmlTextWriterEndDocument(w));  // closes every open element
  writer.reset();                            // flushes into the buffer
  // The length comes from the buffer rather than from a terminating zero.
  return std::string(reinterpret_cast<const char*>(LibXml().xmlBufferContent(buffer.get())),
                     static_cast<size_t>(LibXml().xmlBufferLength(buffer.get())));
}

// One request's state as libcurl's callbacks see it.
struct SoapTransport::Exchange {
  SoapTransport* self = nullptr;
  std::FILE* spool = nullptr;
  // The number of answer bytes spooled so far, checked against kMaxAnswer.
  int64_t bytes = 0;
  bool oversize = false;
  bool spool_failed = false;
  bool cancelled = false;
  // An exception from OnProgress must not pass through libcurl, so it is kept here and Perform
  // rethrows it after the transfer.
  std::exception_ptr progress_error;

  ~Exchange() {
    if (spool) std::fclose(spool);
  }

  // Returning fewer bytes than offered makes libcurl abort the transfer, and the flags tell
  // Perform why.
  static size_t OnWrite(char* data, size_t size, size_t n, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    const size_t len = size * n;
    // The limit is checked before writing, so the spool never holds more than kMaxAnswer bytes.
    if (x.bytes + static_cast<int64_t>(len) > kMaxAnswer) {
      x.oversize = true;
      return 0;
    }
    if (std::fwrite(data, 1, len, x.spool) != len) {
      x.spool_failed = true;
      return 0;
    }
    x.bytes += static_cast<int64_t>(len);
    return len;
  }

  // A non-zero return aborts the transfer. False from OnProgress counts as a cancel, and a throw
  // is kept for rethrowing.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& x = *static_cast<Exchange*>(user);
    if (!x.self->OnProgress) return 0;
    try {
      if (!x.self->OnProgress()) {
        x.cancelled = true;
        return 1;
      }
    } catch (...) {
      x.progress_error = std::current_exception();
      return 1;
    }
    return 0;
  }
};

// Loads and initialises libcurl now, so a missing library is raised when the transport is made,
// not at the first call.
SoapTransport::SoapTransport() {
  (void)Curl();
}

SoapTransport::~SoapTransport() = default;

// Runs a GET, or a POST of body when body is given, and spools the answer into x. It returns the
// HTTP status with the spool rewound. It raises SoapError when no status is obtained, or rethrows
// what OnProgress raised.
long SoapTransport::Perform(const std::string& url, const std::string* body,
                            const std::vector<std::string>& headers, Exchange& x) {
  using Kind = SoapError::Kind;
  // The URL goes to libcurl as a C string. It is limited to http and https both here and by
  // CURLOPT_PROTOCOLS_STR.
  if (!HttpUrl(url) || !HeaderSafe(url)) {
    throw SoapError(Kind::kSetup, 0, "keine HTTP- oder HTTPS-Adresse: " + host::Quoted(url));
  }
  const CurlApi& c = Curl();
  x.self = this;
  // From here x owns the spool, so it is closed on every exit, thrown or not.
  x.spool = std::tmpfile();
  if (!x.spool) throw SoapError(Kind::kSetup, 0, "keine Zwischendatei für die Antwort");
  std::unique_ptr<CURL, EasyFree> h(c.easy_init());
  if (!h) throw SoapError(Kind::kSetup, 0, "keine Verbindung möglich (curl)");
  std::unique_ptr<curl_slist, SlistFree> list;
  for (const std::string& line : headers) {
    // slist_append returns the list's head, which after the first line is the pointer already
    // owned. That pointer is released before reset so reset does not free it. On a null result the
    // old list stays owned and is freed.
    curl_slist* next = c.slist_append(list.get(), line.c_str());
    if (!next) throw SoapError(Kind::kSetup, 0, "kein Speicher für die Anfrage");
    (void)list.release();
    list.reset(next);
  }
  // libcurl writes its error message into this buffer, so it must outlive easy_perform.
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* e = h.get();
  c.easy_setopt(e, CURLOPT_URL, url.c_str());
  c.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed, so a 3xx answer comes back as its status.
  c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  // A transfer slower than 1 byte per second for kStallTimeoutS seconds is aborted as stalled, and
  // call_timeout_s_ caps the whole call.
  c.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  c.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallTimeoutS);
  c.easy_setopt(e, CURLOPT_TIMEOUT, call_timeout_s_);
  // Both the peer certificate and the host name are checked, and ca_file_, when set, names the CA
  // bundle.
  c.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  c.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_file_.empty()) c.easy_setopt(e, CURLOPT_CAINFO, ca_file_.c_str());
  // An announced size over the limit is refused at once, and OnWrite enforces the limit for
  // answers that announce none.
  c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswer));
  c.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::OnWrite);
  c.easy_setopt(e, CURLOPT_WRITEDATA, &x);
  // Progress must be switched on, or the transfer-info callback is never called.
  c.easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  c.easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Exchange::OnProgress);
  c.easy_setopt(e, CURLOPT_XFERINFODATA, &x);
  c.easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  c.easy_setopt(e, CURLOPT_HTTPHEADER, list.get());
  if (body) {
    c.easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl uses this pointer without copying the data, and the caller's body outlives
    // easy_perform.
    c.easy_setopt(e, CURLOPT_POSTFIELDS, body->data());
    // The size is given explicitly, so the body is not measured up to a zero byte.
    c.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  } else {
    c.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  const CURLcode rc = c.easy_perform(e);
  // A callback's exception, a cancel, oversize and a spool failure each also make libcurl fail, so
  // they are checked before its code to report the real cause.
  if (x.progress_error) std::rethrow_exception(x.progress_error);
  if (x.cancelled) throw SoapError(Kind::kCancelled, 0, "abgebrochen");
  if (x.oversize || rc == CURLE_FILESIZE_EXCEEDED) {
    // kMaxAnswer >> 20 gives whole MiB, rounded down.
    throw SoapError(Kind::kAnswer, 0,
                    "die Antwort ist größer als " + std::to_string(kMaxAnswer >> 20) + " MiB");
  }
  if (x.spool_failed) throw SoapError(Kind::kTransport, 0, "die Antwort ließ sich nicht puffern");
  if (rc != CURLE_OK) {
    // errbuf holds libcurl's more specific message when it was filled.
    std::string text = errbuf[0] ? errbuf : c.easy_strerror(rc);
    throw SoapError(Kind::kTransport, 0, host::Printable(text, kFaultChars));
  }
  long status = 0;
  c.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  std::fflush(x.spool);
  // Callers read the spool from its first byte.
  std::rewind(x.spool);
  return status;
}

// Posts one call and checks the answer. It returns normally only for status 200 with well-formed
// XML whose Envelope Body starts with the operation name plus "Response", for example
// GetPriceResponse for GetPrice.
void SoapTransport::Execute(const std::string& name_space, const SoapCall& call) {
  using Kind = SoapError::Kind;
  if (url_.empty()) throw SoapError(Kind::kSetup, 0, "keine Adresse des Dienstes");
  // The action is the namespace and the operation joined with nothing between them, for example
  // "urn:shop/" + "GetPrice" gives "urn:shop/GetPrice".
  const std::string action = name_space + call.operation;
  if (!HeaderSafe(action)) throw SoapError(Kind::kSetup, 0, "ungültiger Namensraum");
  const std::string envelope = WriteEnvelope(version_, name_space, call);
  // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for the
  // server to agree.
  std::vector<std::string> headers{"Expect:"};
  // SOAP 1.2 carries the action inside Content-Type, and SOAP 1.1 sends it in its own SOAPAction
  // header.
  if (version_ == SoapVersion::k12) {
    headers.push_back("Content-Type: application/soap+xml; charset=utf-8; action=\"" + action +
                      "\"");
  } else {
    headers.push_back("Content-Type: text/xml; charset=utf-8");
    headers.push_back("SOAPAction: \"" + action + "\"");
  }
  Exchange x;
  const long status = Perform(url_, &envelope, headers, x);

  AnswerShape shape;
  std::string malformed;
  // The answer is parsed even when the status is not 200, so that a fault inside an error response
  // can be reported.
  try {
    xml::Parse(
        call.operation + "-Antwort",
        [&](char* buffer, size_t size) { return std::fread(buffer, 1, size, x.spool); }, shape);
  } catch (const xml::XmlError& e) {
    // A parse error does not end the call yet, because the status decides first how it is
    // reported.
    malformed = "Zeile " + std::to_string(e.line()) + ", Spalte " + std::to_string(e.column()) +
                ": " + host::Printable(e.reason(), kFaultChars);
  }
  // A status other than 200 is reported before anything else, with the fault text added only when
  // the answer parsed and is a fault.
  if (status != 200) {
    throw SoapError(Kind::kHttp, status,
                    malformed.empty() && shape.fault() ? shape.FaultText() : std::string());
  }
  if (!malformed.empty()) throw SoapError(Kind::kAnswer, status, "kein gültiges XML: " + malformed);
  if (shape.fault()) throw SoapError(Kind::kFault, status, shape.FaultText());
  const std::string expected = call.operation + "Response";
  // Without an Envelope the error says so. Otherwise it quotes the first Body element that was
  // found, which is empty when there was none.
  if (!shape.envelope() || shape.response() != expected) {
    throw SoapError(Kind::kAnswer, status,
                    "erwartet " + expected + ", erhalten " +
                        host::Quoted(shape.envelope() ? shape.response() : "kein SOAP-Umschlag"));
  }
  if (OnAfterExecute) {
    // The parser has read the spool to its end, so it is rewound before the callback reads it.
    SoapAnswer answer(x.spool, x.bytes);
    answer.Rewind();
    OnAfterExecute(call.operation, answer);
  }
}

// Fetches url with a plain GET, sending no extra headers and making no SOAP checks, and passes the
// answer to read only on status 200.
void SoapTransport::Get(const std::string& url, const std::function<void(SoapAnswer&)>& read) {
  Exchange x;
  const long status = Perform(url, nullptr, {}, x);
  if (status != 200) throw SoapError(SoapError::Kind::kHttp, status, {});
  SoapAnswer answer(x.spool, x.bytes);
  answer.Rewind();
  read(answer);
}

}  // namespace vela::platform
