/*
 * Keeps mail accounts in the table mail_accounts, one row per name and program key, where the
 * program key '' marks a general account that every program can fall back to. Account and Accounts
 * read rows through Read and prefer the asking program's own row over the general one of the same
 * name. Save checks the names and the sender address, then inserts or overwrites the row of that
 * exact pair, and Remove deletes only that exact pair. Send reads the password from the secret
 * store only when sending and hands account, message and password to the sender given when the
 * service was built.
 */
#include "host/sqlite/SqliteMail.h"

#include "host/Error.h"

namespace vela::host::sqlite {

namespace {

// The column order must match the indices in Read. COALESCE reads a NULL port or timeout as 0 and
// a NULL TLS mode, CA file or recipient list as ''.
constexpr const char* kColumns =
    "name, program_key, sender_address, smtp_host, COALESCE(smtp_port,0), \"user\", secret_ref, "
    "COALESCE(tls,''), COALESCE(ca_file,''), COALESCE(recipients,''), COALESCE(timeout_s,0)";

MailAccount Read(const Statement& st) {
  MailAccount a;
  a.name = st.Text(0);
  a.program_key = st.Text(1);
  a.sender_address = st.Text(2);
  a.smtp_host = st.Text(3);
  a.smtp_port = static_cast<int>(st.Int(4));
  a.user = st.Text(5);
  a.secret_ref = st.Text(6);
  const auto tls = ParseMailTls(st.Text(7));
  // A TLS mode this program does not know is refused rather than guessed at.
  if (!tls) {
    throw ReadError("mail account \"" + a.name + "\" has the unknown TLS mode \"" + st.Text(7) +
                    "\"");
  }
  a.tls = *tls;
  a.ca_file = st.Text(8);
  a.recipients = st.Text(9);
  a.timeout_s = static_cast<int>(st.Int(10));
  return a;
}

}  // namespace

std::optional<MailAccount> SqliteMailService::Account(std::string_view name,
                                                      std::string_view program_key) {
  // In ORDER BY, program_key = '' is 0 for the program's own row and 1 for the general one, so
  // LIMIT 1 keeps the program's own row. Example: rows ('smtp', 'shop') and ('smtp', '') asked for
  // with program 'shop' give the 'shop' row; with no 'shop' row the general one is returned.
  Statement st = db_.Prepare(std::string("SELECT ") + kColumns +
                             " FROM mail_accounts WHERE name = ? AND program_key IN (?, '') "
                             "ORDER BY program_key = '' LIMIT 1");
  st.Bind(1, name).Bind(2, program_key);
  if (!st.Step()) return std::nullopt;
  return Read(st);
}

std::vector<MailAccountEntry> SqliteMailService::Accounts(std::string_view program_key) {
  // Per name the program's own account before the general one.
  Statement st = db_.Prepare(std::string("SELECT ") + kColumns +
                             " FROM mail_accounts WHERE program_key IN (?, '') "
                             "ORDER BY name, program_key = ''");
  st.Bind(1, program_key);
  std::vector<MailAccountEntry> out;
  while (st.Step()) {
    // Read throws for an unknown TLS mode, so one such row ends the whole listing with that error.
    MailAccount a = Read(st);
    // Rows come sorted by name with the program's own row first, so a repeated name is the general
    // account that the program's own one overrides, and it is skipped.
    if (!out.empty() && out.back().account.name == a.name) continue;
    MailAccountEntry e;
    try {
      // Marked as stored only when there is a reference and it resolves to a non-empty secret; a
      // throwing resolve counts as not stored, so one unreadable secret does not fail the listing.
      e.secret_stored = !a.secret_ref.empty() && !secrets_.Resolve(a.secret_ref).empty();
    } catch (const std::exception&) {
      e.secret_stored = false;
    }
    e.account = std::move(a);
    out.push_back(std::move(e));
  }
  return out;
}

void SqliteMailService::Save(const MailAccount& a) {
  CheckMailAccountNames(a);
  if (auto why = CheckMailAddress(a.sender_address)) throw InvalidInput("sender: " + *why);
  Statement st = db_.Prepare(
      "INSERT INTO mail_accounts (name, program_key, sender_address, smtp_host, "
      "smtp_port, \"user\", secret_ref, tls, ca_file, recipients, timeout_s) "
      "VALUES (?,?,?,?,?,?,?,?,?,?,?) "
      "ON CONFLICT (name, program_key) DO UPDATE SET sender_address = excluded.sender_address, "
      "smtp_host = excluded.smtp_host, smtp_port = excluded.smtp_port, \"user\" = "
      "excluded.\"user\", "
      "secret_ref = excluded.secret_ref, tls = excluded.tls, ca_file = excluded.ca_file, "
      "recipients = excluded.recipients, timeout_s = excluded.timeout_s");
  st.Bind(1, a.name).Bind(2, a.program_key).Bind(3, a.sender_address).Bind(4, a.smtp_host);
  // A port or timeout of 0 or less is stored as NULL, which kColumns reads back as 0.
  if (a.smtp_port > 0) {
    st.Bind(5, a.smtp_port);
  } else {
    st.BindNull(5);
  }
  st.Bind(6, a.user).Bind(7, a.secret_ref).Bind(8, MailTlsName(a.tls)).Bind(9, a.ca_file);
  st.Bind(10, a.recipients);
  if (a.timeout_s > 0) {
    st.Bind(11, a.timeout_s);
  } else {
    st.BindNull(11);
  }
  st.Run();
}

bool SqliteMailService::Remove(std::string_view name, std::string_view program_key) {
  Statement st = db_.Prepare("DELETE FROM mail_accounts WHERE name = ? AND program_key = ?");
  st.Bind(1, name).Bind(2, program_key);
  st.Run();
  // Changes counts the rows of the last statement; false when no row had exactly this name and
  // program key. Naming a program never removes the general account of that name.
  return db_.Changes() > 0;
}

MailResult SqliteMailService::Send(const MailAccount& account, const MailMessage& message) {
  // Without a sender the call is refused before the secret store is touched.
  if (!sender_) return {MailResult::kRefused, "this suite was opened without a mail sender"};
  std::string secret;
  try {
    // A failing resolve becomes a refused result carrying its message, not an exception to the
    // caller.
    secret = secrets_.Resolve(account.secret_ref);
  } catch (const std::exception& e) {
    return {MailResult::kRefused,
            std::string("the account's password cannot be read: ") + e.what()};
  }
  return sender_(account, message, secret);
}

}  // namespace vela::host::sqlite
