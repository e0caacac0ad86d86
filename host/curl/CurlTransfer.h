// The transfer client on libcurl (host/Transfer.h): FTP, FTP with explicit TLS and SFTP.
//
// Trust: FTPS requires TLS on the control and data connections and verifies the server's
// certificate and name (against the connection's CA file when it has one); SFTP talks only to a
// server whose host key matches the connection's pinned SHA256 fingerprint and refuses a
// connection without one. Credentials reach libcurl through its options, never inside a URL.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/Connections.h"
#include "host/Error.h"
#include "host/Transfer.h"

namespace vela::host::curl {

// Gives the secret a connection's secret_ref names; raises (e.g. SecretError) when it cannot.
using SecretResolver = std::function<std::string(std::string_view ref)>;

std::unique_ptr<TransferClient> NewCurlTransferClient(Connection connection,
                                                      SecretResolver secrets);

// Connects to the SSH server at host:port only to read its host key, and returns the key's
// fingerprint as "SHA256:<base64>" (the form ssh-keygen -l prints). Nothing is authenticated.
// Raises host::Error with the reason when no key could be read (InvalidInput for a host name that
// cannot be one).
std::string FetchSshHostKey(const std::string& host, int port, int timeout_s);

}  // namespace vela::host::curl
