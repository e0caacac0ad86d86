// The suite's mail accounts and sending with attachments. The web-shop export sends its notice
// mail and, on request, its documents through this service.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

struct MailAccount {
  std::string name;
  std::string program_key;
  std::string sender_address;
  std::string smtp_host;
  int smtp_port = 0;
  std::string user;
  std::string secret_ref;  // resolved through the secret store, never shown
  bool use_tls = true;
  std::string recipients;  // default recipients, ";"-separated
};

struct MailMessage {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::vector<std::filesystem::path> attachments;
};

class MailService {
 public:
  virtual ~MailService() = default;
  // The account of that name for the program key (falling back to the general account "").
  virtual std::optional<MailAccount> Account(std::string_view name,
                                             std::string_view program_key) = 0;
  // Sends the message; false with the reason in error. Addresses and subjects with line breaks
  // are refused.
  virtual bool Send(const MailAccount& account, const MailMessage& message, std::string& error) = 0;
};

}  // namespace vela::host
