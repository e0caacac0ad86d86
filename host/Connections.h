// The suite's connection store: named FTP, FTPS (explicit TLS) and SFTP connections, as the
// suite's connection dialog manages them. A connection names its secret (password or key
// passphrase) only by reference; the secret itself lives in the SecretStore (host/Secrets.h).
// The stored fields are those of the interchange family `connections` (docs/suite-data.md).
//
//   auto c = Current().Connections().Find("KWAFTPDFÜ", "WEBSHPEX");
//   if (c) auto client = Current().NewTransferClient(*c);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

enum class Protocol { Ftp, Ftps, Sftp };

// "ftp", "ftps", "sftp".
std::string_view ProtocolName(Protocol p);
// Parses a stored protocol text (any case); an empty text is FTP. nullopt for anything else.
std::optional<Protocol> ParseProtocol(std::string_view text);
// 21 for FTP and FTPS (explicit TLS starts on the plain port), 22 for SFTP.
int DefaultPort(Protocol p);

struct Connection {
  std::string name;
  std::string program_key;  // "" for a connection every program may use
  Protocol protocol = Protocol::Ftp;
  std::string host;
  int port = 0;  // 0: the protocol's default port
  std::string user;
  std::string secret_ref;  // e.g. "secret:connections/MDEFTP"; "" when no secret is needed
  std::string remote_dir;  // changed into after connecting when not empty
  bool passive = true;
  int timeout_s = 0;  // 0: the client's default
  // SFTP: the server's host key as "SHA256:<base64>" (as ssh-keygen -l prints it). A client
  // refuses to talk SFTP to a server whose key is not this one, and refuses without one.
  std::string host_key;
  // FTPS: a CA certificate file (PEM) that the server's certificate must chain to, for a server
  // with a private or self-signed certificate; "" uses the system's trusted authorities.
  std::string ca_file;
  // SFTP: a private key file for public-key login (owner-readable only); the secret is then the
  // key's passphrase, if any.
  std::string key_file;
};

// Raises InvalidInput unless the connection's name keeps the rule of names (host/Names.h) and its
// program key is empty or keeps it too. Names are kept as given (not upper-cased); they become
// parts of the secret's key (host/Secrets.h), so they never hold a "/".
void CheckConnectionNames(const Connection& c);

// All calls come from the user-interface thread. A failing read of the store raises ReadError
// (also for a stored connection that cannot be understood), a failing write WriteError.
class ConnectionStore {
 public:
  virtual ~ConnectionStore() = default;
  // The connection stored under (name, program_key); when program_key is not empty and has no
  // such connection, the general one (name, ""). nullopt when neither exists.
  virtual std::optional<Connection> Find(std::string_view name,
                                         std::string_view program_key = {}) = 0;
  // Every connection, ordered by name and program key.
  virtual std::vector<Connection> List() = 0;
  // Adds the connection or replaces the one stored under the same (name, program_key). Raises
  // InvalidInput for names CheckConnectionNames refuses.
  virtual void Save(const Connection& c) = 0;
  // Removes exactly (name, program_key); false when there was none.
  virtual bool Remove(std::string_view name, std::string_view program_key = {}) = 0;
};

}  // namespace vela::host
