// The suite's mail accounts and sending with attachments. The web-shop export sends its notice
// mail and, on request, its documents through this service.
//
//   host::MailService& mail = Current().Mail();
//   std::optional<host::MailAccount> a = mail.Account("EXPORT", "WEBSHPEX");
//   host::MailMessage m{.to = {"shop@example.org"}, .subject = "ExportDaten", ...};
//   host::MailResult r = mail.Send(*a, m);     // r.phase tells where a failure happened
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

// How an account's server is reached: STARTTLS on the submission port (required, never left
// out), TLS from the first byte, or without TLS (a server on the same machine).
enum class MailTls { kStartTls, kImplicit, kNone };

// "starttls", "implicit", "none".
std::string_view MailTlsName(MailTls t);
// Parses a stored text (any case); an empty text is STARTTLS. nullopt for anything else.
std::optional<MailTls> ParseMailTls(std::string_view text);
// 587, 465, 25.
int DefaultMailPort(MailTls t);

struct MailAccount {
  std::string name;
  std::string program_key;  // "" for an account every program may use
  std::string sender_address;
  std::string smtp_host;
  int smtp_port = 0;  // 0: the TLS mode's default port
  std::string user;
  std::string secret_ref;  // resolved through the secret store, never shown
  MailTls tls = MailTls::kStartTls;
  // A CA certificate file (PEM) the server's certificate must chain to; "" for the system's.
  std::string ca_file;
  std::string recipients;  // default recipients, separated by ";" or ","
  int timeout_s = 0;       // 0: the client's default
};

// An account as a listing shows it: whether its secret is stored, never the secret.
struct MailAccountEntry {
  MailAccount account;
  bool secret_stored = false;
};

// Raises InvalidInput unless the account's name keeps the rule of names (host/Names.h) and its
// program key is empty or keeps it too.
void CheckMailAccountNames(const MailAccount& a);

// The addresses of a recipient list separated by ";" and ",", trimmed, empty parts left out.
std::vector<std::string> SplitMailAddresses(std::string_view list);
// Why text is no plain ASCII address "local@domain" (no control characters, spaces, angle
// brackets, quotes or other text around it); nullopt when it is one.
std::optional<std::string> CheckMailAddress(std::string_view text);

struct MailMessage {
  std::vector<std::string> to;  // empty: the account's recipients
  std::string subject;
  std::string body;
  // Files to attach, each under a name of its own (the name the receiver sees).
  struct Attachment {
    std::filesystem::path file;
    std::string name;
  };
  std::vector<Attachment> attachments;
};

struct MailResult {
  enum Phase {
    kSent,
    kRefused,  // refused before any connection (an address, a name, a missing secret)
    kConnect,  // connecting, TLS, login: before the server was told the sender
    kSend,     // the sender, a recipient or the message was refused, or the transfer broke
  };
  Phase phase = kSent;
  std::string error;  // the cause, never holding a secret
  bool ok() const { return phase == kSent; }
};

// Sends a message through an account with the account's resolved secret: how a suite is given
// its way of sending by the program that opens it.
using MailSender =
    std::function<MailResult(const MailAccount&, const MailMessage&, const std::string& secret)>;

class MailService {
 public:
  virtual ~MailService() = default;
  // The account of that name for the program key (falling back to the general account "").
  virtual std::optional<MailAccount> Account(std::string_view name,
                                             std::string_view program_key) = 0;
  // The accounts of the program key and the general ones, ordered by name (an account of the
  // program key hides a general one of the same name).
  virtual std::vector<MailAccountEntry> Accounts(std::string_view program_key) = 0;
  // Adds the account or replaces the one stored under the same (name, program_key). Raises
  // InvalidInput for names CheckMailAccountNames refuses.
  virtual void Save(const MailAccount& a) = 0;
  // Removes exactly (name, program_key); false when there was none.
  virtual bool Remove(std::string_view name, std::string_view program_key) = 0;
  // Sends the message. Addresses with anything but a plain address, and subjects or attachment
  // names with control characters, are refused before connecting.
  virtual MailResult Send(const MailAccount& account, const MailMessage& message) = 0;
};

}  // namespace vela::host
