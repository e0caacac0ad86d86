// The mail service on the suite database's table "mail_accounts", with the account's secret from
// the secret store and the sending given by the program that opens the suite.
#pragma once

#include <functional>
#include <string>

#include "host/Mail.h"
#include "host/Secrets.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

class SqliteMailService : public MailService {
 public:
  SqliteMailService(Database& db, SecretStore& secrets, MailSender sender)
      : db_(db), secrets_(secrets), sender_(std::move(sender)) {}
  std::optional<MailAccount> Account(std::string_view name, std::string_view program_key) override;
  std::vector<MailAccountEntry> Accounts(std::string_view program_key) override;
  void Save(const MailAccount& a) override;
  bool Remove(std::string_view name, std::string_view program_key) override;
  MailResult Send(const MailAccount& account, const MailMessage& message) override;

 private:
  Database& db_;
  SecretStore& secrets_;
  MailSender sender_;
};

}  // namespace vela::host::sqlite
