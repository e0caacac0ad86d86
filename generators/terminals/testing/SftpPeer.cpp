// Test support for the browser tests: starts the SFTP server fixture (sshd on loopback with a
// system user of its own), prints what a client needs as one JSON line, and stops the server
// when standard input closes.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "host/testing/SftpServer.h"

int main() {
  try {
    vela::testing::SftpServer sftp;
    nlohmann::json out = {{"port", sftp.port()},
                          {"user", sftp.user()},
                          {"password", sftp.password()},
                          {"fingerprint", sftp.fingerprint()},
                          {"home", sftp.home().string()}};
    std::cout << out.dump() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "sftp peer: " << e.what() << std::endl;
    return 1;
  }
}
