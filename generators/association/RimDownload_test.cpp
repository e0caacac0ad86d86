// The association import's download against the loopback SOAP fake (Python's http.server, HTTP
// and HTTPS): what is asked, what is stored and booked, and every failed call leaving the old
// ".rim" alone, no temporary file and an error entry; a cancel of the scheduled run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "generators/association/RimImport.h"
#include "generators/association/testing/RimAntworten.h"
#include "platform/testing/SoapFake.h"
#include "shell/testing/GeneratorFixture.h"

// Declared for posix_spawn, which hands the test's own environment to the spawned program.
extern char** environ;

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Kategorie;
using testing::Kategorien;
using testing::Marke;
using testing::Marken;
using testing::SoapFake;

// The namespace the settings give the service. The expected SOAPAction is this string followed by
// the method name, in double quotes.
constexpr const char* kNs = "urn:vela-test:rim/";

class RimDownloadTest : public testing::GeneratorFixture {
 protected:
  // Imports main group 1 and the code-list row rim_association/ANWRSchuh = 4711, which the import
  // sends as assNumberDZB. One case of NoCallWithoutWhatTheCallNeeds deletes that row to reach the
  // missing-number error.
  void SetUp() override {
    Import(R"({"main_groups": [{"key": "1", "name": "Schuhe"}],
               "code_lists": [{"list": "rim_association", "code": 4711, "name": "ANWRSchuh"}]})");
    // Every test downloads into this folder, and the assertions list its files.
    dir_ = suite.dir() / "download";
    fs::create_directories(dir_);
  }
  // The service's settings, as the suite's interchange file brings them.
  void Dienst(const SoapFake& fake, const std::string& ca = {}, const std::string& timeout = "20") {
    // Builds one host setting row under program RIMIMPORT, section WEBSERVICE.
    auto eintrag = [](const char* key, const std::string& value) {
      return nlohmann::json{
          {"program", "RIMIMPORT"}, {"section", "WEBSERVICE"}, {"key", key}, {"value", value}};
    };
    // An empty ca gives CAFile an empty value, which the HTTP pass uses. The timeout is given in
    // seconds as text.
    Import(nlohmann::json{{"host_settings",
                           {eintrag("Endpoint", fake.Origin()), eintrag("Namespace", kNs),
                            eintrag("CAFile", ca), eintrag("TimeoutS", timeout)}}}
               .dump());
  }
  // Writes the import's WEB configuration: download into dir_, no local data, IMPORTART K or M,
  // association ANWRSchuh and main group 1.
  void Konfiguration(const std::string& art) {
    SetConfig(TRIMImport::Class(), "WEB",
              {"FTPZWISCHEN=" + dir_.string(), "RIMDATENLOKAL=N", "IMPORTART=" + art,
               "VERBAND=ANWRSchuh", "HAUPTGRUPPE=1"});
  }
  // Runs the program as a batch import of RIMIMPORT with configuration "web". It waits up to five
  // seconds for the logs to reach the host before returning the exit status: 0 on success, 1 in
  // the failure cases below.
  int Lauf() {
    const int status = RunBatch({"-IMPORT", "-N:RIMIMPORT", "-L:web"});
    H().FlushLogs(std::chrono::seconds(5));
    return status;
  }
  // Counts goods groups whose system key is RIMKAT; each match adds the bool's value 1.
  size_t Gruppen() {
    size_t n = 0;
    auto rd = H().Data().GoodsGroups();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) n += rd->Current().system_key == "RIMKAT";
    return n;
  }
  fs::path dir_;
};

TEST_F(RimDownloadTest, StoresTheAnswerWithoutPrefixesAndBooksIt) {
  // Runs over HTTP and then over HTTPS with the fake's own CA. The folder is emptied at the end of
  // each pass, so the second pass starts without .ERL files.
  for (SoapFake::Mode mode : {SoapFake::kHttp, SoapFake::kHttps}) {
    SCOPED_TRACE(mode);
    SoapFake fake(SOAP_FAKE, mode);
    Dienst(fake, mode == SoapFake::kHttps ? fake.CaFile().string() : "");
    // "soap: Damen" is element text, not a name, so it must reach the stored file unchanged even
    // though names lose their "soap:" prefix.
    const std::string rows = Kategorie(1, 1, -1, "soap: Damen") + Kategorie(2, 2, 1, "Pumps");
    fake.Put("k.xml", Kategorien(rows, true));
    // "diffgr:Lauf" is brand text and must stay as sent.
    fake.Put("m.xml", Marken(Marke(7, "diffgr:Lauf", "Text"), true));
    fake.Script(R"({"GetCategories": {"file": "k.xml"}, "GetBrands": {"file": "m.xml"}})");

    Konfiguration("K");
    // On failure, prints the warnings and errors so the cause is visible.
    ASSERT_EQ(Lauf(), 0) << ::testing::PrintToString(ErrorLines(host::LogLevel::Warning));
    // Stored: the names without prefixes (attribute names too), the texts as sent.
    std::string gespeichert = Kategorien(rows, false);
    // Kategorien(rows, false) still has "diffgr:id=" attributes. Erasing the 7 characters
    // "diffgr:" leaves "id=", matching the filter's removal of attribute prefixes.
    for (size_t at; (at = gespeichert.find("diffgr:id=")) != std::string::npos;)
      gespeichert.erase(at, 7);
    // After a successful run the .rim is renamed to .ERL, so the stored answer is checked under
    // that name.
    EXPECT_TRUE(testing::FileHolds(dir_ / "Kategorien_ANWRSchuh.ERL", gespeichert));
    // Both categories are booked, the second under the first.
    EXPECT_EQ(Gruppen(), 2u);
    Konfiguration("M");
    ASSERT_EQ(Lauf(), 0);
    EXPECT_TRUE(testing::FileHolds(dir_ / "Marken_ANWRSchuh.ERL",
                                   Marken(Marke(7, "diffgr:Lauf", "Text"), false)));
    // Only the two .ERL files remain: no .rim is left and no temporary file of the safe write.
    EXPECT_THAT(testing::FileNames(dir_),
                ElementsAre("Kategorien_ANWRSchuh.ERL", "Marken_ANWRSchuh.ERL"));

    const auto requests = fake.Requests();
    // Each run makes exactly one call.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["path"], "/xml/WebServices.asmx");
    EXPECT_EQ(requests[0]["soapaction"], "\"urn:vela-test:rim/GetCategories\"");
    // Every image dimension is 200, as Verarbeiten_Download passes it.
    EXPECT_THAT(requests[0]["body"].get<std::string>(),
                HasSubstr("<assNumberDZB>4711</assNumberDZB><catSymbolWidth>200</catSymbolWidth>"
                          "<catSymbolMaxHeight>200</catSymbolMaxHeight><catImageWidth>200"
                          "</catImageWidth><catImageMaxHeight>200</catImageMaxHeight>"));
    EXPECT_EQ(requests[1]["soapaction"], "\"urn:vela-test:rim/GetBrands\"");
    EXPECT_THAT(requests[1]["body"].get<std::string>(),
                HasSubstr("<assNumberDZB>4711</assNumberDZB><linLogoWidth>200</linLogoWidth>"
                          "<linLogoMaxHeight>200</linLogoMaxHeight>"));
    // Emptied so the HTTPS pass sees only its own files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// Watches a file for being opened (a canary an answer's entity points at).
class Canary {
 public:
  // The file is written before the watch starts, so writing it is not reported. The descriptor is
  // nonblocking, so Touched() returns at once.
  explicit Canary(const fs::path& file) {
    testing::WriteFile(file, "GEHEIM-canary-text");
    fd_ = inotify_init1(IN_NONBLOCK);
    wd_ = inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~Canary() { ::close(fd_); }
  // Any queued event means the file was opened or read after the watch began. On the nonblocking
  // descriptor, read returns -1 when nothing is queued, which counts as untouched.
  bool Touched() const {
    char buf[4096];
    return ::read(fd_, buf, sizeof buf) > 0;
  }
  // Both the inotify instance and the watch must exist, or an untouched result would prove
  // nothing.
  bool Watching() const { return fd_ >= 0 && wd_ >= 0; }

 private:
  int fd_ = -1, wd_ = -1;
};

TEST_F(RimDownloadTest, AFailedCallLeavesTheOldFileAndReadsNothing) {
  SoapFake fake(SOAP_FAKE, SoapFake::kHttps);
  // Started only to supply a CA file that does not sign the first server's certificate.
  SoapFake other(SOAP_FAKE, SoapFake::kHttps);  // its certificate is not the server's
  const Canary canary(suite.dir() / "canary.txt");
  ASSERT_TRUE(canary.Watching());
  // The old .rim content that each case writes before its run and expects unchanged afterwards.
  const std::string alt = Kategorien(Kategorie(1, 1, -1, "Alt"), false);
  const std::string fault =
      "<?xml version=\"1.0\"?><soap:Envelope "
      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
      "<faultcode>soap:Server</faultcode><faultstring>Die Verbandsnummer ist unbekannt."
      "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  const std::string gut = Kategorien(Kategorie(1, 2, -1, "Neu"), true);
  fake.Put("fault.xml", fault);
  fake.Put("gut.xml", gut);
  // An answer whose DOCTYPE declares an external entity pointing at the canary; the run must fail
  // without opening that file.
  fake.Put("doctype.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file://" +
                              (suite.dir() / "canary.txt").string() + "\">]>" + gut);
  fake.Put("marken.xml", Marken("", true));
  // Each case scripts one GetCategories answer and names a substring that the single error entry
  // of the run must contain.
  const struct {
    const char* name;
    std::string rule;
    std::string ca;
    const char* error;
  } cases[] = {
      {"fault 500", R"({"status": 500, "file": "fault.xml"})", "",
       "Die Verbandsnummer ist unbekannt."},
      {"fault 200", R"({"status": 200, "file": "fault.xml"})", "",
       "Die Verbandsnummer ist unbekannt."},
      {"404", R"({"status": 404, "text": "nicht da"})", "", "404"},
      {"redirect", R"({"redirect": "https://127.0.0.1:1/x"})", "", "302"},
      {"truncated", R"({"file": "gut.xml", "truncate": true})", "", "Verarbeiten_Download"},
      {"malformed", R"({"text": "<a><b></a>"})", "", "kein gültiges XML"},
      {"doctype", R"({"file": "doctype.xml"})", "", "kein gültiges XML"},
      {"other answer", R"({"file": "marken.xml"})", "", "erwartet GetCategoriesResponse"},
      {"oversize", R"({"stream": 134217800})", "", "MiB"},
      {"wrong CA", R"({"file": "gut.xml"})", other.CaFile().string(), "Verarbeiten_Download"},
      // Slower than the call may last ("TimeoutS" 1).
      {"slow", R"({"file": "gut.xml", "delay": 3})", "", "timed out"},
  };
  // IMPORTART K for every case, since only GetCategories is scripted.
  Konfiguration("K");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case except "wrong CA" trusts the fake's own CA. Only "slow" gets a one-second
    // timeout, so its three-second delay fails the call.
    Dienst(fake, c.ca.empty() ? fake.CaFile().string() : c.ca,
           std::string(c.name) == "slow" ? "1" : "20");
    fake.Script(std::string(R"({"GetCategories": )") + c.rule + "}");
    // Rewritten before every case, so each case starts from the same old file.
    testing::WriteFile(dir_ / "Kategorien_ANWRSchuh.rim", alt);
    // Only error entries after this mark are read, so earlier cases do not count.
    const auto mark = Mark();
    EXPECT_EQ(Lauf(), 1);
    EXPECT_TRUE(testing::FileHolds(dir_ / "Kategorien_ANWRSchuh.rim", alt));
    EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.rim"));
    // Nothing is booked from a failed download.
    EXPECT_EQ(Gruppen(), 0u);
    EXPECT_THAT(
        ErrorLines(host::LogLevel::Error, mark),
        ElementsAre(AllOf(HasSubstr("TRIMImport.Verarbeiten_Download"), HasSubstr(c.error))));
  }
  // Checked once after all cases: no case opened or read the canary.
  EXPECT_FALSE(canary.Touched());
  // There are eleven cases but ten requests, because the wrong-CA handshake fails before a request
  // reaches the fake.
  EXPECT_EQ(fake.Requests().size(), std::size(cases) - 1);  // the wrong CA never got through
}

// In each case one thing the call needs is missing. An error is expected before any request, so
// the fake sees none and no file appears.
TEST_F(RimDownloadTest, NoCallWithoutWhatTheCallNeeds) {
  SoapFake fake(SOAP_FAKE, SoapFake::kHttp);
  fake.Put("k.xml", Kategorien("", true));
  fake.Script(R"({"GetCategories": {"file": "k.xml"}})");
  const struct {
    const char* name;
    const char *endpoint, *ns;
    bool nummer;
    const char* error;
  } cases[] = {
      {"no endpoint", "", kNs, true, "Endpoint"},
      {"endpoint with a path", "/x", kNs, true, "Schema"},
      {"no namespace", nullptr, "", true, "Namespace"},
      {"no association number", nullptr, kNs, false, "Verbandsnummer"},
  };
  Konfiguration("K");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set directly on the host settings, so each case changes only the value it is about.
    auto& s = H().Settings();
    // A null endpoint means the fake's origin. "/x" means the origin plus a path, which is refused
    // with an error that names the scheme.
    s.Set("RIMIMPORT", "WEBSERVICE", "Endpoint",
          c.endpoint ? (std::string(c.endpoint) == "/x" ? fake.Origin() + "/x" : c.endpoint)
                     : fake.Origin());
    s.Set("RIMIMPORT", "WEBSERVICE", "Namespace", c.ns);
    // Removes the code-list row, so ANWRSchuh has no number. It is the last case, so the earlier
    // cases still had the row.
    if (!c.nummer) {
      // Deleted through the sqlite3 tool on the suite's database file.
      ASSERT_EQ(testing::RunTool({"/usr/bin/sqlite3", (suite.home() / "suite.db").string(),
                                  "DELETE FROM code_lists WHERE list = 'rim_association'"}),
                0);
    }
    const auto mark = Mark();
    EXPECT_EQ(Lauf(), 1);
    EXPECT_THAT(
        ErrorLines(host::LogLevel::Error, mark),
        ElementsAre(AllOf(HasSubstr("TRIMImport.Verarbeiten_Download"), HasSubstr(c.error))));
  }
  EXPECT_THAT(fake.Requests(), IsEmpty());
  EXPECT_THAT(testing::FileNames(dir_), IsEmpty());
}

// Runs the program as a separate process, so SIGTERM reaches it while the fake holds the answer
// back for 20 seconds.
TEST_F(RimDownloadTest, AStopRequestDuringTheCallCancelsTheRun) {
  SoapFake fake(SOAP_FAKE, SoapFake::kHttp);
  Dienst(fake);
  fake.Put("k.xml", Kategorien(Kategorie(1, 1, -1, "A"), true));
  fake.Script(R"({"GetCategories": {"file": "k.xml", "delay": 20}})");
  Konfiguration("K");
  const std::vector<std::string> args = {DATENEXPORT, "-IMPORT", "-N:RIMIMPORT", "-L:web"};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Started without waiting; the loop below waits until the call has reached the fake.
  ASSERT_EQ(posix_spawn(&pid, DATENEXPORT, nullptr, nullptr, argv.data(), environ), 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Polls every 50 ms for up to 15 seconds until the fake has seen the call.
  while (fake.Requests().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(fake.Requests().size(), 1u);
  const auto begun = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // 3 is the status expected for a cancelled run, different from 1 for a failed one.
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The run must end within 10 seconds, well before the fake's 20-second delay ends, so the stop
  // reached the call that was still waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
  // A cancelled download leaves neither a .rim nor a temporary file.
  EXPECT_THAT(testing::FileNames(dir_), IsEmpty());
}

}  // namespace
}  // namespace vela::generators
