/*
 * Implements the vela-suite "connection" and "mail-account" subcommands, which add, list, show and
 * remove transfer connections and mail accounts in the default suite's stores. Options are pulled
 * out of the argument vector by Take and TakeFlag, so whatever is left must be the single record
 * name. Add validates everything before touching the suite, stores the secret first and then the
 * record, and removes the secret again if saving the record throws. A bad command line raises
 * Usage, which the two entry points turn into the usage text and exit status 2; any other
 * std::exception gives its message and status 1.
 */
#include "tools/ConnectionCommands.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "host/curl/CurlTransfer.h"
#include "platform/Text.h"

namespace vela::tools {

// Printed after "usage: vela-suite " whenever the connection command raises Usage.
const char* const kConnectionUsage =
    "connection add NAME --protocol ftp|ftps|sftp --host HOST [--port PORT] --user USER\n"
    "           [--remote-dir DIR] [--passive|--active] [--timeout SECONDS] [--program-key KEY]\n"
    "           [--host-key SHA256:...] [--accept-host-key] [--ca-file CA.pem] [--key-file KEY]\n"
    "           [--secret-env VARIABLE]\n"
    "       connection list\n"
    "       connection show NAME [--program-key KEY]\n"
    "       connection remove NAME [--program-key KEY]\n"
    "The password is read from standard input (one line) unless --secret-env names an environment\n"
    "variable holding it. With --key-file (SFTP) the secret is the key's passphrase and is only\n"
    "taken from --secret-env. Without --host-key, an SFTP server's host key is fetched and shown,\n"
    "and stored when you confirm it (or with --accept-host-key).";

// Printed after "usage: vela-suite " whenever the mail-account command raises Usage.
const char* const kMailAccountUsage =
    "mail-account add NAME --sender ADDRESS --host HOST [--port PORT] --user USER\n"
    "           [--tls starttls|implicit|none] [--ca-file CA.pem] [--recipients LIST]\n"
    "           [--timeout SECONDS] [--program-key KEY] [--secret-env VARIABLE]\n"
    "       mail-account list [--program-key KEY]\n"
    "       mail-account show NAME [--program-key KEY]\n"
    "       mail-account remove NAME [--program-key KEY]\n"
    "The password is read from standard input (one line) unless --secret-env names an environment\n"
    "variable holding it. --tls starttls (port 587) requires STARTTLS, implicit (465) speaks TLS\n"
    "from the start, none (25) sends in plain text. Recipients are separated by \";\" or \",\".";

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A separate type so the entry points can tell command-line mistakes (status 2, with usage text)
// from failures while working (status 1).
class Usage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns and removes the first occurrence of the option and its value; the value is whatever
// follows, even if it starts with "--". A repeated option stays behind: with "--port 21 --port 22"
// this returns "21" and leaves "--port 22", which the leftover check then rejects as an unknown
// option.
std::optional<std::string> Take(Args& a, const std::string& name) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != name) continue;
    if (i + 1 >= a.size()) throw Usage(name + " needs a value");
    std::string v = a[i + 1];
    a.erase(a.begin() + static_cast<long>(i), a.begin() + static_cast<long>(i) + 2);
    return v;
  }
  return std::nullopt;
}

// Removes only the first occurrence, so a repeated flag is left for the unknown-option check.
bool TakeFlag(Args& a, const std::string& name) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == name) {
      a.erase(a.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

// The range check is done on the 64-bit value before narrowing, so a huge number is rejected
// instead of wrapping. For example, " 21" with 1 to 65535 gives 21, while "70000" fails the upper
// bound.
int Number(const std::string& text, const char* what, int lo, int hi) {
  // Blanks may lead, as they always could; nothing may follow the digits.
  const std::optional<int64_t> n = platform::TryParseInt(platform::TrimLeft(text));
  // Only a placeholder: when parsing failed, !n already rejects the input.
  const int64_t v = n.value_or(0);
  if (!n || v < lo || v > hi)
    throw Usage(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi));
  return static_cast<int>(v);
}

// Rejects bytes below 0x20 and DEL; bytes from 0x80 upward pass, so UTF-8 text is accepted.
void CheckText(const std::string& text, const char* what) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw Usage(std::string(what) + " must not contain control characters");
}

// For example, name "shop" under program key "P1" gives "connections/P1/shop", and without a key
// "connections/shop". Removal rebuilds this key to decide whether the secret belongs to the
// record.
std::string SecretKey(const host::Connection& c) {
  return "connections/" + (c.program_key.empty() ? c.name : c.program_key + "/" + c.name);
}

// One line from in; on a terminal the typed text is not echoed.
std::optional<std::string> ReadSecretLine(std::istream& in, std::ostream& err,
                                          const std::string& prompt) {
  // Prompting and echo control happen only for the real standard input on a terminal; any other
  // stream, such as a test's string stream, is read silently.
  bool tty = &in == &std::cin && ::isatty(STDIN_FILENO);
  termios saved{};
  if (tty) {
    err << prompt << std::flush;
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Only ECHO is cleared, so line editing and Enter still work while typing.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  // Fails only at end of input with nothing read; an empty line still counts as a password here.
  bool got = static_cast<bool>(std::getline(in, line));
  // The terminal is restored before the result is looked at, so even an empty read leaves echo on;
  // the newline stands in for the unechoed Enter.
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << '\n';
  }
  if (!got) return std::nullopt;
  // Drops the CR of a CR LF line ending.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Takes the arguments by value because Take erases from them. Checks run in this order: options,
// leftovers, names, field contents, an existing record, the SFTP host key, then the secret.
// Nothing is written to the suite before the secret step.
int Add(Args a, std::istream& in, std::ostream& out, std::ostream& err, host::Host& suite) {
  host::Connection c;
  // Without --protocol the connection is ftp.
  auto protocol = host::ParseProtocol(Take(a, "--protocol").value_or("ftp"));
  if (!protocol) throw Usage("--protocol is ftp, ftps or sftp");
  c.protocol = *protocol;
  c.host = Take(a, "--host").value_or("");
  c.user = Take(a, "--user").value_or("");
  if (auto p = Take(a, "--port")) c.port = Number(*p, "--port", 1, 65535);
  if (auto t = Take(a, "--timeout")) c.timeout_s = Number(*t, "--timeout", 1, 86400);
  c.remote_dir = Take(a, "--remote-dir").value_or("");
  c.program_key = Take(a, "--program-key").value_or("");
  c.host_key = Take(a, "--host-key").value_or("");
  std::string ca = Take(a, "--ca-file").value_or("");
  std::string key = Take(a, "--key-file").value_or("");
  auto secret_env = Take(a, "--secret-env");
  bool accept = TakeFlag(a, "--accept-host-key");
  bool passive = TakeFlag(a, "--passive"), active = TakeFlag(a, "--active");
  if (passive && active) throw Usage("--passive and --active exclude each other");
  // Passive is the default; only --active turns it off.
  c.passive = !active;
  for (const auto& rest : a)
    if (rest.rfind("--", 0) == 0) throw Usage("unknown option " + rest);
  // After the options are gone exactly one non-empty argument must remain, so "add shop extra" is
  // rejected.
  if (a.size() != 1 || a[0].empty()) throw Usage("add needs exactly one connection name");
  c.name = a[0];
  if (c.host.empty() || c.user.empty()) throw Usage("--host and --user are required");
  try {
    host::CheckConnectionNames(c);
  } catch (const host::InvalidInput& e) {
    throw Usage(e.what());
  }
  CheckText(c.user, "--user");
  CheckText(c.remote_dir, "--remote-dir");
  // Letters, digits, dot, hyphen and colon only; the colon lets a bare IPv6 address through.
  if (c.host.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:") != std::string::npos)
    throw Usage("--host must be a host name or an IP address");
  bool sftp = c.protocol == host::Protocol::Sftp;
  // A fingerprint is accepted only for SFTP and must start with "SHA256:" and be at least 20
  // characters long.
  if (!c.host_key.empty() &&
      (!sftp || c.host_key.rfind("SHA256:", 0) != 0 || c.host_key.size() < 20))
    throw Usage("--host-key is an SFTP server's key fingerprint \"SHA256:...\"");
  if (!ca.empty()) {
    if (c.protocol != host::Protocol::Ftps) throw Usage("--ca-file is for ftps connections");
    // The file is checked relative to the current folder and stored as an absolute path, so later
    // runs do not depend on where this command was started.
    if (!fs::is_regular_file(ca)) throw Usage("--ca-file " + ca + " is not a file");
    c.ca_file = fs::absolute(ca).string();
  }
  if (!key.empty()) {
    if (!sftp) throw Usage("--key-file is for sftp connections");
    host::CheckOwnerOnly(key);
    c.key_file = fs::absolute(key).string();
  }
  // A found record counts as existing only when its program key matches exactly; a record Find
  // returns under another key does not block the add.
  if (auto old = suite.Connections().Find(c.name, c.program_key);
      old && old->program_key == c.program_key) {
    err << "connection " << host::Printable(c.name) << " exists already; remove it first\n";
    return 1;
  }

  // The key is fetched only when no --host-key was given; 30 seconds is used when no timeout is
  // set, and port 22 is what gets shown when the port is 0.
  if (sftp && c.host_key.empty()) {
    std::string fp =
        host::curl::FetchSshHostKey(c.host, c.port, c.timeout_s > 0 ? c.timeout_s : 30);
    out << "host key of " << c.host << ":" << (c.port > 0 ? c.port : 22) << ": " << fp << '\n';
    if (!accept) {
      out << "Store this host key for the connection? [y/N] " << std::flush;
      std::string answer;
      // This reads from the same input as the password, so with a password on standard input the
      // confirmation line must come first. End of input gives an empty answer and refuses the key.
      std::getline(in, answer);
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      // Only the exact lowercase answers y, yes, j and ja accept.
      if (answer != "y" && answer != "yes" && answer != "j" && answer != "ja") {
        err << "host key not accepted; nothing stored\n";
        return 1;
      }
    }
    c.host_key = fp;
  }

  // An environment variable wins over standard input. With a key file and no --secret-env no
  // secret is stored and secret_ref stays empty.
  std::optional<std::string> secret;
  if (secret_env) {
    const char* v = std::getenv(secret_env->c_str());
    if (!v) {
      err << "the environment variable " << *secret_env << " is not set\n";
      return 1;
    }
    secret = v;
  } else if (c.key_file.empty()) {
    secret = ReadSecretLine(in, err, "password for " + c.user + "@" + c.host + ": ");
    if (!secret) {
      err << "no password on standard input; nothing stored\n";
      return 1;
    }
  }
  if (secret) c.secret_ref = suite.Secrets().Put(SecretKey(c), *secret);
  // Saving after storing the secret means a failed save would leave an orphaned secret, so it is
  // removed before the exception goes on.
  try {
    suite.Connections().Save(c);
  } catch (...) {
    if (!c.secret_ref.empty()) suite.Secrets().Remove(c.secret_ref);
    throw;
  }
  out << "connection " << host::Printable(c.name) << " stored (" << host::ProtocolName(c.protocol)
      << "://" << host::Printable(c.user) << "@" << c.host << ":"
      << (c.port > 0 ? c.port : host::DefaultPort(c.protocol)) << ")\n";
  return 0;
}

// The secret is only resolved to tell whether it is usable; its value is never printed. A resolve
// failure is shown in the row instead of aborting the display.
void Show(const host::Connection& c, host::Host& suite, std::ostream& out) {
  // Every value comes from the suite: shown with its control characters escaped.
  auto row = [&](const char* k, const std::string& v) {
    // setw(13) pads the label so the values line up in one column.
    out << std::left << std::setw(13) << k << host::Printable(v) << '\n';
  };
  row("name", c.name);
  row("program key", c.program_key.empty() ? "(general)" : c.program_key);
  row("protocol", std::string(host::ProtocolName(c.protocol)));
  row("host", c.host);
  row("port", c.port > 0 ? std::to_string(c.port)
                         : std::to_string(host::DefaultPort(c.protocol)) + " (default)");
  row("user", c.user);
  row("remote dir", c.remote_dir);
  row("mode", c.passive ? "passive" : "active");
  row("timeout", c.timeout_s > 0 ? std::to_string(c.timeout_s) + " s" : "(default)");
  if (c.protocol == host::Protocol::Sftp)
    row("host key", c.host_key.empty() ? "(none: refused)" : c.host_key);
  if (c.protocol == host::Protocol::Ftps)
    row("ca file", c.ca_file.empty() ? "(system)" : c.ca_file);
  if (!c.key_file.empty()) row("key file", c.key_file);
  std::string state = "(none)";
  if (!c.secret_ref.empty()) {
    try {
      suite.Secrets().Resolve(c.secret_ref);
      state = c.secret_ref + " (stored)";
    } catch (const std::exception& e) {
      state = c.secret_ref + " (unusable: " + e.what() + ")";
    }
  }
  row("secret", state);
}

// The first argument is the verb; the rest goes to the verb's handler.
int Run(Args a, std::istream& in, std::ostream& out, std::ostream& err) {
  if (a.empty()) throw Usage("connection needs add, list, show or remove");
  std::string verb = a[0];
  a.erase(a.begin());
  auto suite = host::OpenDefaultSuite(host::SuiteHome());
  auto& store = suite->Connections();
  if (verb == "add") return Add(a, in, out, err, *suite);
  if (verb == "list") {
    if (!a.empty()) throw Usage("list takes no arguments");
    // Columns are padded to 20, 10 and 6 characters for name, program key and protocol; the port
    // falls back to the protocol's default.
    auto all = store.List();
    if (all.empty()) out << "no connections\n";
    for (const auto& c : all) {
      out << std::left << std::setw(20) << host::Printable(c.name) << std::setw(10)
          << (c.program_key.empty() ? "-" : host::Printable(c.program_key)) << std::setw(6)
          << host::ProtocolName(c.protocol) << host::Printable(c.user) << "@"
          << host::Printable(c.host) << ":" << (c.port > 0 ? c.port : host::DefaultPort(c.protocol))
          << "  " << host::Printable(c.remote_dir) << '\n';
    }
    return 0;
  }
  if (verb == "show" || verb == "remove") {
    // The program key is taken before counting arguments, so "show shop --program-key P1" leaves
    // exactly the name.
    std::string key = Take(a, "--program-key").value_or("");
    if (a.size() != 1) throw Usage(verb + " needs exactly one connection name");
    auto c = store.Find(a[0], key);
    // The same exact program-key match as in Add, so a record found under another key is reported
    // as missing.
    if (!c || c->program_key != key) {
      err << "no connection " << host::Quoted(a[0])
          << (key.empty() ? "" : " for " + host::Quoted(key)) << '\n';
      return 1;
    }
    if (verb == "show") {
      Show(*c, *suite, out);
      return 0;
    }
    // The secret is removed only when its reference is the one SecretKey would produce for this
    // record; a reference pointing anywhere else stays in the secret store.
    store.Remove(c->name, c->program_key);
    if (c->secret_ref == host::SecretStore::ReferenceFor(SecretKey(*c)))
      suite->Secrets().Remove(c->secret_ref);
    out << "connection " << host::Printable(c->name) << " removed\n";
    return 0;
  }
  throw Usage("unknown subcommand \"" + verb + "\"");
}

// ---- mail accounts ----

std::string MailSecretKey(const host::MailAccount& a) {
  // The "mail/" prefix keeps account secrets apart from those of connections with the same name.
  return "mail/" + (a.program_key.empty() ? a.name : a.program_key + "/" + a.name);
}

// Follows the same order as Add but without a host-key step, and with a password that is always
// required; TLS defaults to starttls.
int AddMail(Args a, std::istream& in, std::ostream& out, std::ostream& err, host::Host& suite) {
  host::MailAccount m;
  m.sender_address = Take(a, "--sender").value_or("");
  m.smtp_host = Take(a, "--host").value_or("");
  m.user = Take(a, "--user").value_or("");
  auto tls = host::ParseMailTls(Take(a, "--tls").value_or("starttls"));
  if (!tls) throw Usage("--tls is starttls, implicit or none");
  m.tls = *tls;
  if (auto p = Take(a, "--port")) m.smtp_port = Number(*p, "--port", 1, 65535);
  if (auto t = Take(a, "--timeout")) m.timeout_s = Number(*t, "--timeout", 1, 86400);
  m.recipients = Take(a, "--recipients").value_or("");
  m.program_key = Take(a, "--program-key").value_or("");
  std::string ca = Take(a, "--ca-file").value_or("");
  auto secret_env = Take(a, "--secret-env");
  for (const auto& rest : a)
    if (rest.rfind("--", 0) == 0) throw Usage("unknown option " + rest);
  if (a.size() != 1 || a[0].empty()) throw Usage("add needs exactly one account name");
  m.name = a[0];
  if (m.smtp_host.empty() || m.user.empty() || m.sender_address.empty())
    throw Usage("--sender, --host and --user are required");
  try {
    host::CheckMailAccountNames(m);
  } catch (const host::InvalidInput& e) {
    throw Usage(e.what());
  }
  CheckText(m.user, "--user");
  if (auto why = host::CheckMailAddress(m.sender_address)) throw Usage("--sender: " + *why);
  // Every recipient of the list is checked on its own, and the first bad one names the reason.
  for (const std::string& r : host::SplitMailAddresses(m.recipients)) {
    if (auto why = host::CheckMailAddress(r)) throw Usage("--recipients: " + *why);
  }
  // Unlike connection hosts no colon is allowed, so only names and IPv4 addresses pass.
  if (m.smtp_host.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") != std::string::npos)
    throw Usage("--host must be a host name or an IPv4 address");
  if (!ca.empty()) {
    if (m.tls == host::MailTls::kNone) throw Usage("--ca-file is for accounts with TLS");
    if (!fs::is_regular_file(ca)) throw Usage("--ca-file " + ca + " is not a file");
    m.ca_file = fs::absolute(ca).string();
  }
  // A duplicate is only an account with exactly the same program key.
  if (auto old = suite.Mail().Account(m.name, m.program_key);
      old && old->program_key == m.program_key) {
    err << "mail account " << host::Printable(m.name) << " exists already; remove it first\n";
    return 1;
  }
  std::optional<std::string> secret;
  if (secret_env) {
    const char* v = std::getenv(secret_env->c_str());
    if (!v) {
      err << "the environment variable " << *secret_env << " is not set\n";
      return 1;
    }
    secret = v;
  } else {
    secret = ReadSecretLine(in, err, "password for " + m.user + "@" + m.smtp_host + ": ");
  }
  // Every account logs in: one without a password is not stored.
  if (!secret || secret->empty()) {
    err << "no password given; nothing stored\n";
    return 1;
  }
  // Saving after storing the secret; a failed save removes the secret again before the exception
  // goes on.
  m.secret_ref = suite.Secrets().Put(MailSecretKey(m), *secret);
  try {
    suite.Mail().Save(m);
  } catch (...) {
    suite.Secrets().Remove(m.secret_ref);
    throw;
  }
  out << "mail account " << host::Printable(m.name) << " stored (" << host::Printable(m.user) << "@"
      << m.smtp_host << ":" << (m.smtp_port > 0 ? m.smtp_port : host::DefaultMailPort(m.tls))
      << ", " << host::MailTlsName(m.tls) << ")\n";
  return 0;
}

// The secret's state comes from the entry's secret_stored flag; the secret itself is not resolved
// here.
void ShowMail(const host::MailAccountEntry& e, std::ostream& out) {
  const host::MailAccount& m = e.account;
  auto row = [&](const char* k, const std::string& v) {
    out << std::left << std::setw(13) << k << host::Printable(v) << '\n';
  };
  row("name", m.name);
  row("program key", m.program_key.empty() ? "(general)" : m.program_key);
  row("sender", m.sender_address);
  row("host", m.smtp_host);
  row("port", m.smtp_port > 0 ? std::to_string(m.smtp_port)
                              : std::to_string(host::DefaultMailPort(m.tls)) + " (default)");
  row("tls", std::string(host::MailTlsName(m.tls)));
  if (m.tls != host::MailTls::kNone) row("ca file", m.ca_file.empty() ? "(system)" : m.ca_file);
  row("user", m.user);
  row("recipients", m.recipients);
  row("timeout", m.timeout_s > 0 ? std::to_string(m.timeout_s) + " s" : "(default)");
  row("secret", m.secret_ref + (e.secret_stored ? " (stored)" : " (missing)"));
}

// Everything except add takes --program-key before looking at the verb, so list, show and remove
// all work within that key.
int RunMail(Args a, std::istream& in, std::ostream& out, std::ostream& err) {
  if (a.empty()) throw Usage("mail-account needs add, list, show or remove");
  std::string verb = a[0];
  a.erase(a.begin());
  auto suite = host::OpenDefaultSuite(host::SuiteHome());
  auto& mail = suite->Mail();
  if (verb == "add") return AddMail(a, in, out, err, *suite);
  std::string key = Take(a, "--program-key").value_or("");
  if (verb == "list") {
    if (!a.empty()) throw Usage("list takes no arguments but --program-key");
    auto all = mail.Accounts(key);
    if (all.empty()) out << "no mail accounts\n";
    for (const auto& e : all) {
      const host::MailAccount& m = e.account;
      out << std::left << std::setw(20) << host::Printable(m.name) << std::setw(10)
          << (m.program_key.empty() ? "-" : host::Printable(m.program_key)) << std::setw(9)
          << host::MailTlsName(m.tls) << host::Printable(m.user) << "@"
          << host::Printable(m.smtp_host) << ":"
          << (m.smtp_port > 0 ? m.smtp_port : host::DefaultMailPort(m.tls)) << "  "
          << host::Printable(m.sender_address) << (e.secret_stored ? "" : "  (no password)")
          << '\n';
    }
    return 0;
  }
  if (verb == "show" || verb == "remove") {
    if (a.size() != 1) throw Usage(verb + " needs exactly one account name");
    auto m = mail.Account(a[0], key);
    if (!m || m->program_key != key) {
      err << "no mail account " << host::Quoted(a[0])
          << (key.empty() ? "" : " for " + host::Quoted(key)) << '\n';
      return 1;
    }
    if (verb == "show") {
      // The entry is looked up again in Accounts to get its secret_stored flag; if no entry
      // matches, nothing is printed and the status is still 0.
      for (const auto& e : mail.Accounts(key)) {
        if (e.account.name == m->name && e.account.program_key == m->program_key) ShowMail(e, out);
      }
      return 0;
    }
    mail.Remove(m->name, m->program_key);
    // As with connections, only a secret whose reference matches this account's own key is
    // removed.
    if (m->secret_ref == host::SecretStore::ReferenceFor(MailSecretKey(*m)))
      suite->Secrets().Remove(m->secret_ref);
    out << "mail account " << host::Printable(m->name) << " removed\n";
    return 0;
  }
  throw Usage("unknown subcommand \"" + verb + "\"");
}

}  // namespace

// Usage errors return 2 and print the usage text, other std::exception failures return 1;
// exceptions of other types are not caught.
int RunConnectionCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                         std::ostream& err) {
  try {
    return Run(args, in, out, err);
  } catch (const Usage& e) {
    err << "vela-suite connection: " << e.what() << "\nusage: vela-suite " << kConnectionUsage
        << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << "vela-suite connection: " << e.what() << '\n';
    return 1;
  }
}

// Same mapping of errors to exit statuses as RunConnectionCommand, with the mail-account usage
// text.
int RunMailAccountCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                          std::ostream& err) {
  try {
    return RunMail(args, in, out, err);
  } catch (const Usage& e) {
    err << "vela-suite mail-account: " << e.what() << "\nusage: vela-suite " << kMailAccountUsage
        << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << "vela-suite mail-account: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace vela::tools
