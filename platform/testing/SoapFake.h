// Test support: the SOAP service fake (soap_fake.py, Python's http.server under Debian's
// /usr/bin/python3) on a free loopback port, over HTTP or HTTPS with a certificate of its own for
// 127.0.0.1; stopped by its PID at the end. The test writes the answers (Script) and reads the
// requests the fake recorded (Requests).
//
//   SoapFake fake(SOAP_FAKE, SoapFake::kHttps);
//   fake.Put("brands.xml", answer);
//   fake.Script(R"({"GetBrands": {"file": "brands.xml"}})");
//   ... call fake.Origin() + "/xml/WebServices.asmx", trusting fake.CaFile() ...
//   EXPECT_EQ(fake.Requests()[0]["soapaction"], "\"urn:x/GetBrands\"");
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/Peers.h"
#include "host/testing/TempSuite.h"

namespace vela::testing {

class SoapFake {
 public:
  enum Mode { kHttp, kHttps };

  SoapFake(const std::filesystem::path& script, Mode mode) : mode_(mode), port_(FreePort()) {
    const auto d = dir_.path();
    std::vector<std::string> argv{"/usr/bin/python3", script.string(), d.string(),
                                  std::to_string(port_)};
    if (mode == kHttps) {
      const int rc =
          RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                   (d / "key.pem").string(), "-out", (d / "cert.pem").string(), "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
      if (rc != 0) throw std::runtime_error("openssl could not make the test certificate");
      argv.push_back((d / "cert.pem").string());
      argv.push_back((d / "key.pem").string());
    }
    child_ = std::make_unique<Child>(argv, d / "fake.log");
    child_->WaitForPort(port_);
  }

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string Origin() const {
    return std::string(mode_ == kHttps ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_);
  }
  std::filesystem::path CaFile() const { return dir_.path() / "cert.pem"; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  pid_t pid() const { return child_->pid(); }

  // A file the answers may name.
  void Put(const std::string& name, std::string_view bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  // The rules (see soap_fake.py), as JSON.
  void Script(const std::string& json) const { Put("script.json", json); }

  // The requests recorded so far, oldest first.
  std::vector<nlohmann::json> Requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_.path() / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
  }
  void ClearRequests() const { std::filesystem::remove(dir_.path() / "requests.jsonl"); }
  std::string Log() const { return child_->Log(); }

 private:
  TempDir dir_;
  Mode mode_;
  int port_;
  std::unique_ptr<Child> child_;
};

}  // namespace vela::testing
