// Test support: vsftpd on a free loopback port, for plain FTP or FTP with explicit TLS, with a
// system user of its own whose home is the server's file area. The TLS certificate is
// self-signed for 127.0.0.1; clients trust it through CaFile(), never by switching checks off.
//
//   FtpServer ftp(FtpServer::kTls);
//   Connection c = ftp.ConnectionFor();  // protocol, host, port, user, CA file
//   ... secret: ftp.password() ...
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/Connections.h"
#include "host/testing/Peers.h"
#include "host/testing/TempSuite.h"

namespace vela::testing {

class FtpServer {
 public:
  enum Mode { kPlain, kTls };

  explicit FtpServer(Mode mode, std::string password = "Ftp-Geheim#4711")
      : mode_(mode), password_(std::move(password)) {
    ::chmod(dir_.path().c_str(), 0711);  // the session runs as the user and must reach its home
    std::filesystem::create_directories(dir_.path() / "empty");
    user_ = std::make_unique<SystemUser>(dir_.path() / "home", password_);
    if (mode_ == kTls) MakeCertificate();
    // A port taken between choosing and binding makes vsftpd exit: choose again.
    for (int attempt = 0;; ++attempt) {
      port_ = FreePort();
      WriteConfig();
      server_ = std::make_unique<Child>(
          std::vector<std::string>{"/usr/sbin/vsftpd", (dir_.path() / "vsftpd.conf").string()},
          dir_.path() / "vsftpd.log",
          std::vector<std::string>{"OPENSSL_CONF=" + (dir_.path() / "openssl.cnf").string()});
      try {
        server_->WaitForPort(port_);
        return;
      } catch (const std::exception&) {
        server_.reset();
        if (attempt == 2) throw;
      }
    }
  }
  ~FtpServer() { server_.reset(); }  // stop the server before its user goes

  int port() const { return port_; }
  const std::string& user() const { return user_->name(); }
  const std::string& password() const { return password_; }
  // The user's home: the folder a login starts in, readable here to check what arrived.
  const std::filesystem::path& home() const { return user_->home(); }
  uid_t uid() const { return user_->uid(); }
  std::filesystem::path CaFile() const { return dir_.path() / "cert.pem"; }
  Child& process() { return *server_; }

  // A connection to this server (secret_ref left empty for the caller).
  host::Connection ConnectionFor() const {
    host::Connection c;
    c.name = "TESTFTP";
    c.protocol = mode_ == kTls ? host::Protocol::Ftps : host::Protocol::Ftp;
    c.host = "127.0.0.1";
    c.port = port_;
    c.user = user_->name();
    c.timeout_s = 20;
    if (mode_ == kTls) c.ca_file = CaFile().string();
    return c;
  }

 private:
  void MakeCertificate() {
    auto d = dir_.path();
    int rc =
        RunTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                 (d / "key.pem").string(), "-out", (d / "cert.pem").string(), "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (rc != 0) throw std::runtime_error("openssl could not make the test certificate");
  }

  void WriteConfig() {
    auto d = dir_.path();
    int pasv = 20000 + (port_ * 7) % 40000;
    std::ofstream f(d / "vsftpd.conf");
    f << "listen=YES\nbackground=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_
      << "\nlocal_enable=YES\nwrite_enable=YES\nanonymous_enable=NO\nlocal_umask=022\n"
      << "pasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port=" << pasv
      << "\npasv_max_port=" << pasv + 20 << "\nsecure_chroot_dir=" << (d / "empty").string()
      << "\nseccomp_sandbox=NO\nforce_dot_files=YES\nvsftpd_log_file=" << (d / "xfer.log").string()
      << "\n";
    // This vsftpd often ends TLS 1.3 uploads with "426 Failure writing network stream"; its own
    // settings cannot cap the version, OpenSSL's configuration for its process can.
    std::ofstream(d / "openssl.cnf")
        << "openssl_conf = openssl_init\n[openssl_init]\nssl_conf = ssl_sect\n[ssl_sect]\n"
        << "system_default = system_default_sect\n[system_default_sect]\n"
        << "MaxProtocol = TLSv1.2\n";
    if (mode_ == kTls) {
      f << "ssl_enable=YES\nrequire_ssl_reuse=NO\nforce_local_logins_ssl=YES\n"
        << "force_local_data_ssl=YES\nrsa_cert_file=" << (d / "cert.pem").string()
        << "\nrsa_private_key_file=" << (d / "key.pem").string() << "\n";
    }
  }

  Mode mode_;
  std::string password_;
  TempDir dir_;
  std::unique_ptr<SystemUser> user_;
  int port_ = 0;
  std::unique_ptr<Child> server_;
};

}  // namespace vela::testing
