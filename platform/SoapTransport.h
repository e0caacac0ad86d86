// A SOAP client's HTTP transport on libcurl: it writes the request envelope with libxml2's
// xmlTextWriter, POSTs it, checks the answer and hands an accepted answer, byte for byte, to the
// after-execute event before the call returns.
//
//   platform::SoapTransport rio;
//   rio.SetURL("https://rim.example.org:443/xml/WebServices.asmx");
//   rio.OnAfterExecute = [](const std::string& method, platform::SoapAnswer& answer) {
//     char buf[4096];
//     for (size_t n; (n = answer.Read(buf, sizeof buf)) > 0;) store(buf, n);
//   };
//   rio.Execute("http://example.org/ns/", {"GetBrands", {{"assNumberDZB", "4711"}}});
//
// SOAP 1.1 sends "Content-Type: text/xml" with the header "SOAPAction" (namespace + operation in
// quotes); SOAP 1.2 sends "application/soap+xml" with the action as a parameter of the content
// type. An answer is accepted when the status is 200, the answer is well-formed XML (read with
// platform/XmlSax.h: no DOCTYPE, no entities, no network), the first element of its Body is
// operation + "Response", and it stays within the size limit (128 MiB). Anything else raises
// SoapError and the event is not called.
//
// The transport speaks HTTP and HTTPS only, verifies the server's certificate (against the CA
// file when one is set, else the system's), follows no redirect, gives up on a connection after
// 30 s, on an answer that stalls for 60 s and on a call that lasts longer than the call timeout
// (300 s unless set). OnProgress is called while the call runs (about once a second at least);
// when it answers false the call is cancelled (SoapError kind kCancelled). Request bodies are
// never logged. libcurl is loaded when the first transport is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vela::platform {

enum class SoapVersion { k11, k12 };

// One parameter of a call: its element name and its value as text (numbers in decimal).
struct SoapParam {
  std::string name;
  std::string value;
};

struct SoapCall {
  std::string operation;
  std::vector<SoapParam> params;  // in the operation's order
};

// A failed call. kind says which part failed; http_status is 0 when no answer came; detail is
// the curl text, the fault text (shortened) or what was wrong with the answer.
class SoapError : public std::runtime_error {
 public:
  enum class Kind {
    kSetup,      // the transport could not be set up (no URL, a URL it refuses)
    kTransport,  // no answer: connection, TLS, timeout (curl's text)
    kHttp,       // an answer with a status other than 200 (a fault text when it carried one)
    kFault,      // status 200 with a SOAP fault
    kAnswer,     // an answer that is not well-formed, too large or not the expected response
    kCancelled,  // OnProgress answered false
  };
  SoapError(Kind kind, long http_status, std::string detail);
  Kind kind() const { return kind_; }
  long http_status() const { return http_status_; }
  const std::string& detail() const { return detail_; }

 private:
  Kind kind_;
  long http_status_;
  std::string detail_;
};

// An accepted answer as it came, readable from its start.
class SoapAnswer {
 public:
  explicit SoapAnswer(std::FILE* spool, int64_t size) : spool_(spool), size_(size) {}
  int64_t Size() const { return size_; }
  // Reads up to size bytes; 0 at the end.
  size_t Read(char* buffer, size_t size);
  // Back to the first byte.
  void Rewind();

 private:
  std::FILE* spool_;
  int64_t size_;
};

// The request envelope of a call, written by xmlTextWriter: the operation element in the
// namespace, one child per parameter.
std::string WriteEnvelope(SoapVersion version, const std::string& name_space, const SoapCall& call);

class SoapTransport {
 public:
  static constexpr int64_t kMaxAnswer = int64_t{128} << 20;
  static constexpr long kConnectTimeoutS = 30;
  static constexpr long kStallTimeoutS = 60;
  static constexpr long kDefaultCallTimeoutS = 300;

  SoapTransport();
  ~SoapTransport();
  SoapTransport(const SoapTransport&) = delete;
  SoapTransport& operator=(const SoapTransport&) = delete;

  const std::string& URL() const { return url_; }
  void SetURL(std::string url) { url_ = std::move(url); }
  SoapVersion Version() const { return version_; }
  void SetVersion(SoapVersion v) { version_ = v; }
  // The CA certificates to verify the server against (PEM); empty: the system's.
  void SetCAFile(std::filesystem::path file) { ca_file_ = std::move(file); }
  void SetCallTimeout(long seconds) { call_timeout_s_ = seconds; }
  long CallTimeout() const { return call_timeout_s_; }

  // Called with the method (operation) name and the accepted answer.
  std::function<void(const std::string& method, SoapAnswer& answer)> OnAfterExecute;
  // Called while a call runs; false cancels it.
  std::function<bool()> OnProgress;

  // POSTs the call to URL() and checks the answer (see above). Raises SoapError.
  void Execute(const std::string& name_space, const SoapCall& call);
  // GETs a document (the service description) and hands it to read when the status is 200 and
  // it stays within the size limit; raises SoapError otherwise.
  void Get(const std::string& url, const std::function<void(SoapAnswer&)>& read);

 private:
  struct Exchange;
  // Runs one request; the answer is in the spool file afterwards.
  long Perform(const std::string& url, const std::string* body,
               const std::vector<std::string>& headers, Exchange& x);

  std::string url_;
  SoapVersion version_ = SoapVersion::k11;
  std::filesystem::path ca_file_;
  long call_timeout_s_ = kDefaultCallTimeoutS;
};

}  // namespace vela::platform
