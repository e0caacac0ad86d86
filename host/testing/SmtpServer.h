// Test support: a mail server (Python's aiosmtpd) on a free loopback port, plain, with STARTTLS
// or with TLS from the first byte, that requires the login of one user and keeps every mail it
// accepts as a file. Its certificate is self-signed for 127.0.0.1; clients trust it through
// CaFile(), never by switching checks off. A recipient "abgelehnt@..." is refused.
//
//   SmtpServer smtp(SmtpServer::kStartTls);
//   host::MailAccount a = smtp.AccountFor("absender@example.org");   // secret: smtp.password()
//   ... smtp.Mails() ...                                             // the .eml files, in order
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/Mail.h"
#include "host/testing/Peers.h"
#include "host/testing/TempSuite.h"

namespace vela::testing {

class SmtpServer {
 public:
  enum Mode { kPlain, kStartTls, kImplicit };

  explicit SmtpServer(Mode mode, std::string password = "Smtp-Geheim#2718")
      : mode_(mode), password_(std::move(password)) {
    const auto d = dir_.path();
    std::filesystem::create_directories(d / "mails");
    if (RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                 (d / "key.pem").string(), "-out", (d / "cert.pem").string(), "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) != 0) {
      throw std::runtime_error("openssl could not make the test certificate");
    }
    const char* modes[] = {"plain", "starttls", "implicit"};
    for (int attempt = 0;; ++attempt) {
      port_ = FreePort();
      server_ = std::make_unique<Child>(
          std::vector<std::string>{
              "/usr/bin/python3", SMTP_SERVER_SCRIPT, "--port", std::to_string(port_), "--mode",
              modes[mode_], "--cert", (d / "cert.pem").string(), "--key", (d / "key.pem").string(),
              "--user", user_, "--password", password_, "--out", (d / "mails").string()},
          d / "smtp.log");
      try {
        server_->WaitForPort(port_);
        return;
      } catch (const std::exception&) {
        server_.reset();
        if (attempt == 2) throw;
      }
    }
  }
  ~SmtpServer() { server_.reset(); }

  int port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  std::filesystem::path CaFile() const { return dir_.path() / "cert.pem"; }
  Child& process() { return *server_; }

  // An account for this server (secret_ref left empty for the caller).
  host::MailAccount AccountFor(const std::string& sender) const {
    host::MailAccount a;
    a.name = "TESTMAIL";
    a.sender_address = sender;
    a.smtp_host = "127.0.0.1";
    a.smtp_port = port_;
    a.user = user_;
    a.tls = mode_ == kPlain      ? host::MailTls::kNone
            : mode_ == kStartTls ? host::MailTls::kStartTls
                                 : host::MailTls::kImplicit;
    if (mode_ != kPlain) a.ca_file = CaFile().string();
    a.timeout_s = 10;
    return a;
  }

  // The accepted mails' files (N.eml, with N.json beside each), in the order they came.
  std::vector<std::filesystem::path> Mails() const {
    std::vector<std::filesystem::path> out;
    for (int n = 1;; ++n) {
      const auto p = dir_.path() / "mails" / (std::to_string(n) + ".eml");
      if (!std::filesystem::exists(p)) break;
      out.push_back(p);
    }
    return out;
  }

 private:
  Mode mode_;
  std::string password_;
  std::string user_ = "versand";
  TempDir dir_;
  int port_ = 0;
  std::unique_ptr<Child> server_;
};

}  // namespace vela::testing
