// The SOAP transport against a loopback fake of the service (Python's http.server): the request
// as the server sees it, the answer handed on byte for byte, and every way a call fails as its
// typed error.
#include "platform/SoapTransport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/testing/SoapFake.h"

namespace vela::platform {
namespace {

using ::testing::HasSubstr;
using testing::SoapFake;

// Namespace of every test call; the expectations below show the SOAP action as this text followed
// directly by the operation name.
constexpr const char* kNs = "urn:vela-test:rim/";

const SoapCall kCall{"GetBrands", {{"assNumberDZB", "4711"}, {"linLogoWidth", "200"}}};

// Builds an answer that passes the checks for op: a SOAP 1.1 envelope whose first Body element is
// op + "Response". The CR LF after the prolog lets the byte-for-byte check see whether line ends
// are kept.
std::string Answer(const std::string& op, const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
         op + "Response xmlns=\"urn:vela-test:rim/\">" + inner + "</" + op +
         "Response></soap:Body></soap:Envelope>";
}

// A fault whose faultstring holds an escaped "&gt;"; the 500 case expects it read back as ">".
const std::string kFault =
    "<?xml version=\"1.0\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
    "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request. ---&gt; "
    "Die Verbandsnummer ist unbekannt.\n</faultstring></soap:Fault></soap:Body></soap:Envelope>";

// Compares whole strings, so any change to prefixes, namespace declarations, order or the final
// newline shows up.
TEST(SoapEnvelope, IsWrittenForBothVersions) {
  EXPECT_EQ(WriteEnvelope(SoapVersion::k11, kNs, kCall),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<GetBrands xmlns=\"urn:vela-test:rim/\"><assNumberDZB>4711</assNumberDZB>"
            "<linLogoWidth>200</linLogoWidth></GetBrands></soap:Body></soap:Envelope>\n");
  // SOAP 1.2 switches the prefix to soap12 and the envelope namespace; the value checks that <, &,
  // > and the double quote are escaped in text.
  EXPECT_EQ(WriteEnvelope(SoapVersion::k12, kNs, {"GetDistricts", {{"x", "<&>\""}}}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
            "<GetDistricts xmlns=\"urn:vela-test:rim/\"><x>&lt;&amp;&gt;&quot;</x></GetDistricts>"
            "</soap12:Body></soap12:Envelope>\n");
}

// Drains an answer through Read until it returns 0.
std::string ReadAll(SoapAnswer& a) {
  std::string s;
  char buf[7];  // small on purpose: the answer comes in pieces
  for (size_t n; (n = a.Read(buf, sizeof buf)) > 0;) s.append(buf, n);
  return s;
}

// Runs four times, HTTP and HTTPS each with both versions, each against a fresh fake so Requests()
// holds only this call.
TEST(SoapTransport, PostsTheEnvelopeAndHandsTheAnswerOnUnchanged) {
  for (SoapFake::Mode mode : {SoapFake::kHttp, SoapFake::kHttps}) {
    for (SoapVersion version : {SoapVersion::k11, SoapVersion::k12}) {
      SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(static_cast<int>(version)));
      SoapFake fake(SOAP_FAKE, mode);
      // The "soap:" in text and the escaped ampersand survive only if the answer is handed on as
      // received, not parsed and written again.
      const std::string answer = Answer("GetBrands", "<x>soap: bleibt &amp; so</x>");
      fake.Put("a.xml", answer);
      fake.Script(R"({"GetBrands": {"file": "a.xml"}})");
      SoapTransport rio;
      rio.SetURL(fake.Origin() + "/xml/WebServices.asmx");
      rio.SetVersion(version);
      // Over HTTPS the fake's own CA file is needed; the failure test expects the system's store
      // to refuse the fake's certificate.
      if (mode == SoapFake::kHttps) rio.SetCAFile(fake.CaFile());
      std::string method, got;
      int calls = 0;
      rio.OnAfterExecute = [&](const std::string& m, SoapAnswer& a) {
        ++calls;
        method = m;
        got = ReadAll(a);
        // Size must equal the byte count the fake sent.
        EXPECT_EQ(a.Size(), static_cast<int64_t>(answer.size()));
      };
      // Execute returns only after the event has run, so calls, method and got are final here.
      rio.Execute(kNs, kCall);
      EXPECT_EQ(calls, 1);
      EXPECT_EQ(method, "GetBrands");
      EXPECT_EQ(got, answer);
      const auto requests = fake.Requests();
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0]["method"], "POST");
      EXPECT_EQ(requests[0]["path"], "/xml/WebServices.asmx");
      // The server must see exactly what WriteEnvelope produces for the same version, namespace
      // and call.
      EXPECT_EQ(requests[0]["body"], WriteEnvelope(version, kNs, kCall));
      // SOAP 1.1 sends the action quoted in a SOAPAction header; SOAP 1.2 sends no such header and
      // puts the action into the content type.
      if (version == SoapVersion::k11) {
        EXPECT_EQ(requests[0]["soapaction"], "\"urn:vela-test:rim/GetBrands\"");
        EXPECT_EQ(requests[0]["content_type"], "text/xml; charset=utf-8");
      } else {
        EXPECT_TRUE(requests[0]["soapaction"].is_null());
        EXPECT_EQ(requests[0]["content_type"],
                  "application/soap+xml; charset=utf-8; action=\"urn:vela-test:rim/GetBrands\"");
      }
    }
  }
}

// One HTTPS fake serves every case, with its GetBrands rule replaced each time; each case must end
// in SoapError of the listed kind without calling OnAfterExecute.
TEST(SoapTransport, EveryFailureIsATypedErrorAndTheEventIsNotCalled) {
  using Kind = SoapError::Kind;
  SoapFake fake(SOAP_FAKE, SoapFake::kHttps);
  SoapFake other(SOAP_FAKE, SoapFake::kHttps);  // its certificate is a stranger to fake
  fake.Put("ok.xml", Answer("GetBrands", "<x/>"));
  fake.Put("fault.xml", kFault);
  fake.Put("categories.xml", Answer("GetCategories", "<x/>"));
  // Declares an external entity; the answer must be refused for its DOCTYPE.
  fake.Put("doctype.xml",
           "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM "
           "\"file:///etc/passwd\">]><Envelope><Body><GetBrandsResponse>&x;"
           "</GetBrandsResponse></Body></Envelope>");
  // A case holds the fake's rule, the expected kind, and the status, where 0 skips that check. It
  // also gives a text the detail must contain (empty matches any), which CA file to set, and the
  // call timeout in seconds.
  struct Case {
    const char* what;
    std::string rule;
    Kind kind;
    long status;
    std::string detail;
    std::string ca = "own";  // own, other, none
    long timeout = 30;
  };
  const std::string ok = R"({"file": "ok.xml"})";
  // The oversize stream is 134217829 bytes, 101 more than kMaxAnswer's 134217728 (128 << 20). The
  // slow case waits 5 s against a 1 s call timeout. The 302 is reported as kHttp rather than
  // followed.
  const Case cases[] = {
      {"fault 500", R"({"status": 500, "file": "fault.xml"})", Kind::kHttp, 500,
       "Server was unable to process request. ---> Die Verbandsnummer ist unbekannt."},
      {"fault 200", R"({"file": "fault.xml"})", Kind::kFault, 0, "Die Verbandsnummer"},
      {"404", R"({"status": 404, "text": "<html>nicht da</html>", "type": "text/html"})",
       Kind::kHttp, 404, ""},
      {"redirect", R"({"redirect": "http://127.0.0.1:1/anderswo"})", Kind::kHttp, 302, ""},
      {"slow", R"({"delay": 5, "file": "ok.xml"})", Kind::kTransport, 0, "timed out", "own", 1},
      {"truncated", R"({"file": "ok.xml", "truncate": true})", Kind::kTransport, 0, ""},
      {"malformed", R"({"text": "<Envelope><Body><GetBrandsResponse></Body></Envelope>"})",
       Kind::kAnswer, 0, "kein gültiges XML: Zeile 1"},
      {"other response", R"({"file": "categories.xml"})", Kind::kAnswer, 0,
       "erwartet GetBrandsResponse, erhalten \"GetCategoriesResponse\""},
      {"no envelope", R"({"text": "<GetBrandsResponse/>"})", Kind::kAnswer, 0,
       "kein SOAP-Umschlag"},
      {"doctype", R"({"file": "doctype.xml"})", Kind::kAnswer, 0, "DOCTYPE"},
      {"oversize", R"({"stream": 134217829})", Kind::kAnswer, 0, "größer als 128 MiB"},
      {"wrong CA", ok, Kind::kTransport, 0, "certificate", "other"},
      {"no CA (system store)", ok, Kind::kTransport, 0, "certificate", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wraps the rule in a script keyed by operation name, the same shape as in the test above.
    fake.Script(R"({"GetBrands": )" + c.rule + "}");
    SoapTransport rio;
    rio.SetURL(fake.Origin() + "/xml/WebServices.asmx");
    // "none" sets no CA file, so the system's store is used and must refuse the fake's
    // certificate.
    if (c.ca == "own") rio.SetCAFile(fake.CaFile());
    if (c.ca == "other") rio.SetCAFile(other.CaFile());
    rio.SetCallTimeout(c.timeout);
    bool called = false;
    rio.OnAfterExecute = [&](const std::string&, SoapAnswer&) { called = true; };
    try {
      rio.Execute(kNs, kCall);
      ADD_FAILURE() << "no error";
    } catch (const SoapError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
      if (c.status) {
        EXPECT_EQ(e.http_status(), c.status);
      }
      EXPECT_THAT(e.detail(), HasSubstr(c.detail)) << e.what();
    }
    // The event must not run even for answers that came with status 200 and then failed a later
    // check.
    EXPECT_FALSE(called);
  }
  // The redirect was not followed: one request per case went out, all to the service's path.
  for (const auto& r : fake.Requests()) EXPECT_EQ(r["path"], "/xml/WebServices.asmx");
}

// Schemes other than HTTP and HTTPS, an empty address and one carrying CR LF must all be refused
// as kSetup.
TEST(SoapTransport, OnlyHttpAddressesAreUsed) {
  for (const char* url :
       {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "gopher://x", "http://127.0.0.1/\r\nX: y"}) {
    SCOPED_TRACE(url);
    SoapTransport rio;
    rio.SetURL(url);
    try {
      rio.Execute(kNs, kCall);
      ADD_FAILURE() << "no error";
    } catch (const SoapError& e) {
      EXPECT_EQ(e.kind(), SoapError::Kind::kSetup) << e.what();
    }
  }
  // The namespace carries a quote and CR LF into the action text. Only SoapError itself is
  // checked, since the call to port 1 may fail either during setup or while connecting.
  SoapTransport rio;
  rio.SetURL("http://127.0.0.1:1/");
  EXPECT_THROW(rio.Execute("urn:x\"\r\nX-Evil: 1", kCall), SoapError);
}

// The fake holds the answer for 20 s. OnProgress lets the call run until the fake has logged the
// request, then answers false, so the call must end as kCancelled.
TEST(SoapTransport, ProgressRunsDuringTheCallAndCancelsIt) {
  SoapFake fake(SOAP_FAKE, SoapFake::kHttp);
  fake.Put("ok.xml", Answer("GetBrands", "<x/>"));
  fake.Script(R"({"GetBrands": {"delay": 20, "file": "ok.xml"}})");
  SoapTransport rio;
  rio.SetURL(fake.Origin() + "/xml/WebServices.asmx");
  int rounds = 0;
  rio.OnProgress = [&] {
    ++rounds;
    return fake.Requests().empty();  // cancel once the server has the request
  };
  const auto t0 = std::chrono::steady_clock::now();
  try {
    rio.Execute(kNs, kCall);
    ADD_FAILURE() << "no error";
  } catch (const SoapError& e) {
    EXPECT_EQ(e.kind(), SoapError::Kind::kCancelled) << e.what();
  }
  // At least one progress round ran, and the 10 s bound shows the cancel did not wait for the 20 s
  // answer.
  EXPECT_GT(rounds, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

}  // namespace
}  // namespace vela::platform
