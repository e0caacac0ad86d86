// Test support: OpenSSH's sshd on a free loopback port serving SFTP only, with an ed25519 host
// key, an ed25519 client key and a system user of its own (password or key login).
//
//   SftpServer sftp;
//   Connection c = sftp.ConnectionFor();  // host key pinned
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

class SftpServer {
 public:
  explicit SftpServer(std::string password = "Sftp-Geheim#0815") : password_(std::move(password)) {
    auto d = dir_.path();
    ::chmod(d.c_str(), 0711);
    user_ = std::make_unique<SystemUser>(d / "home", password_);
    for (const char* key : {"hostkey", "clientkey"}) {
      // Each key lands at d/hostkey or d/clientkey, with its public half beside it as .pub; a
      // failure stops the construction.
      if (RunTool({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                   (d / key).string()}) != 0)
        throw std::runtime_error("ssh-keygen failed");
    }
    // The client key's public half is the only authorized key, so ClientKey() can log in without
    // the password.
    std::filesystem::copy_file(d / "clientkey.pub", d / "authorized_keys");
    std::string listed;
    RunTool({"/usr/bin/ssh-keygen", "-l", "-f", (d / "hostkey.pub").string()}, {}, &listed);
    size_t at = listed.find("SHA256:");
    if (at == std::string::npos) throw std::runtime_error("no host key fingerprint: " + listed);
    // Takes the text from "SHA256:" up to the next space, so the key length before it and the
    // comment after it fall away.
    fingerprint_ = listed.substr(at, listed.find(' ', at) - at);
    std::filesystem::create_directories("/run/sshd");
    // Attempts 0, 1 and 2 each take a new free port; after the third failure the wait's exception
    // is rethrown.
    for (int attempt = 0;; ++attempt) {
      port_ = FreePort();
      // Rewritten on each attempt, because the port is part of the config.
      WriteConfig();
      server_ = std::make_unique<Child>(std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f",
                                                                 (d / "sshd_config").string()},
                                        d / "sshd.log");
      try {
        server_->WaitForPort(port_);
        return;
      } catch (const std::exception&) {
        server_.reset();
        if (attempt == 2) throw;
      }
    }
  }
  // sshd ends before the user and the folder it serves are removed.
  ~SftpServer() { server_.reset(); }

  int port() const { return port_; }
  const std::string& user() const { return user_->name(); }
  const std::string& password() const { return password_; }
  const std::filesystem::path& home() const { return user_->home(); }
  // "SHA256:..." of the server's host key.
  const std::string& fingerprint() const { return fingerprint_; }
  std::filesystem::path ClientKey() const { return dir_.path() / "clientkey"; }
  Child& process() { return *server_; }

  host::Connection ConnectionFor() const {
    host::Connection c;
    c.name = "TESTSFTP";
    c.protocol = host::Protocol::Sftp;
    c.host = "127.0.0.1";
    c.port = port_;
    c.user = user_->name();
    c.timeout_s = 20;
    c.host_key = fingerprint_;
    return c;
  }

 private:
  void WriteConfig() {
    auto d = dir_.path();
    std::ofstream f(d / "sshd_config");
    // ForceCommand allows SFTP only, and AllowUsers admits only the test user; StrictModes no lets
    // sshd accept the keys in the temporary folder.
    f << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << (d / "hostkey").string()
      << "\nPidFile none\nStrictModes no\nUsePAM no\nPasswordAuthentication yes\n"
      << "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\nAuthorizedKeysFile "
      << (d / "authorized_keys").string() << "\nAllowUsers " << user_->name()
      << "\nSubsystem sftp internal-sftp\nForceCommand internal-sftp\n";
  }

  std::string password_;
  TempDir dir_;
  // Set in the constructor body and destroyed before dir_, which holds its home.
  std::unique_ptr<SystemUser> user_;
  std::string fingerprint_;
  int port_ = 0;
  std::unique_ptr<Child> server_;
};

}  // namespace vela::testing
