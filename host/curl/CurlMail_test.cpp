// Sending mail over libcurl to a real server (aiosmtpd on loopback): plain, STARTTLS and implicit
// TLS with a login, the message read back with Python's email package; the failures with the
// phase they happen in, and the refusals that come before any connection.
#include "host/curl/CurlMail.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "host/testing/SmtpServer.h"

namespace vela::host::curl {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vela::testing::SmtpServer;

// Runs the reader script on one stored message and parses its standard output as JSON; a non-zero
// exit is recorded as a test failure, but parsing still goes ahead.
nlohmann::json ReadMail(const std::filesystem::path& eml) {
  std::string out;
  EXPECT_EQ(vela::testing::RunTool({"/usr/bin/python3", READ_MAIL_SCRIPT, eml.string()}, {}, &out),
            0);
  return nlohmann::json::parse(out);
}

// Each mode gets a fresh server, so Mails() holds only the message sent in that pass.
TEST(CurlMail, SendsOverEachKindOfConnectionWithHeadersTextAndAttachment) {
  vela::testing::TempDir dir;
  // The length 6 is passed so the embedded zero byte stays in the attachment's bytes instead of
  // ending the literal.
  std::ofstream(dir.path() / "anhang.bin", std::ios::binary)
      << std::string("PK\x03\x04\0\xff", 6) << "Inhalt";
  for (SmtpServer::Mode mode : {SmtpServer::kPlain, SmtpServer::kStartTls, SmtpServer::kImplicit}) {
    // Failures inside the loop name the mode by its number.
    SCOPED_TRACE(static_cast<int>(mode));
    SmtpServer smtp(mode);
    MailAccount a = smtp.AccountFor("shop@example.org");
    MailMessage m;
    m.to = {"empfang@example.org", "zweiter@example.org"};
    // Non-ASCII letters in the subject must come back unchanged after the reader decodes the
    // header.
    m.subject = "ExportDaten Größe";
    m.body = "Zeile 1\r\nZeile 2";
    // The attachment's local file and the name shown to the recipient differ; the check below
    // expects the given name.
    m.attachments = {{dir.path() / "anhang.bin", "webexport_20240131_142501.zip"}};
    const MailResult r = SendCurlMail(a, m, smtp.password());
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(smtp.Mails().size(), 1u);
    const nlohmann::json j = ReadMail(smtp.Mails()[0]);
    EXPECT_EQ(j["from"], "shop@example.org");
    EXPECT_EQ(j["to"], "empfang@example.org, zweiter@example.org");
    EXPECT_EQ(j["subject"], "ExportDaten Größe");
    EXPECT_TRUE(j["date"]);
    // The message id must carry the domain of the sender's address.
    EXPECT_THAT(j["message_id"].get<std::string>(), HasSubstr("@example.org>"));
    EXPECT_TRUE(j["crlf"]);
    EXPECT_EQ(j["text"], "Zeile 1\nZeile 2");
    ASSERT_EQ(j["attachments"].size(), 1u);
    EXPECT_EQ(j["attachments"][0]["name"], "webexport_20240131_142501.zip");
    EXPECT_EQ(j["attachments"][0]["encoding"], "base64");
    EXPECT_EQ(j["attachments"][0]["content_hex"], "504b030400ff496e68616c74");  // PK.... Inhalt
    // Beside each message the server stores the SMTP envelope, which shows the sender and
    // recipients given to the server and whether the session logged in.
    std::ifstream env(smtp.Mails()[0].parent_path() / "1.json");
    const nlohmann::json e = nlohmann::json::parse(env);
    EXPECT_EQ(e["mail_from"], "shop@example.org");
    EXPECT_EQ(e["rcpt_tos"], nlohmann::json::array({"empfang@example.org", "zweiter@example.org"}));
    EXPECT_TRUE(e["authenticated"]);
  }
}

// Where each failure happens: login, a server without STARTTLS, an untrusted certificate before
// the sender is told (kConnect); a refused recipient after it (kSend). The password shows in no
// text.
TEST(CurlMail, FailuresTellTheirPhaseAndNeverThePassword) {
  // A distinctive password whose prefix is searched for in every error and in the servers' logs.
  const std::string canary = "Kanarien-Passwort#8812";
  SmtpServer starttls(SmtpServer::kStartTls, canary);
  SmtpServer plain(SmtpServer::kPlain, canary);
  struct Case {
    const char* name;
    MailAccount account;
    std::string password;
    std::string to;
    MailResult::Phase phase;
  };
  // Without its CA file the account cannot verify the test server's certificate, so the send must
  // stop before the sender is told.
  MailAccount untrusted = starttls.AccountFor("shop@example.org");
  untrusted.ca_file.clear();
  // An account that demands STARTTLS against a server that offers none must fail instead of going
  // on in plain text.
  MailAccount no_starttls = plain.AccountFor("shop@example.org");
  no_starttls.tls = MailTls::kStartTls;
  const Case cases[] = {
      {"wrong password", starttls.AccountFor("shop@example.org"), canary + "x", "a@example.org",
       MailResult::kConnect},
      {"no STARTTLS", no_starttls, canary, "a@example.org", MailResult::kConnect},
      {"untrusted certificate", untrusted, canary, "a@example.org", MailResult::kConnect},
      {"refused recipient", starttls.AccountFor("shop@example.org"), canary,
       "abgelehnt@example.org", MailResult::kSend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailMessage m;
    m.to = {c.to};
    m.subject = "Hinweis";
    const MailResult r = SendCurlMail(c.account, m, c.password);
    EXPECT_EQ(r.phase, c.phase) << r.error;
    EXPECT_FALSE(r.error.empty());
    // Searching for the prefix alone also catches a shortened or altered copy of the password.
    EXPECT_THAT(r.error, Not(HasSubstr("Kanarien")));
  }
  // No case may have delivered a message.
  EXPECT_TRUE(starttls.Mails().empty());
  EXPECT_TRUE(plain.Mails().empty());
  // The servers' own logs must not show the password either.
  EXPECT_THAT(starttls.process().Log() + plain.process().Log(), Not(HasSubstr(canary)));
}

// Line breaks and other text in addresses, subject or attachment name refuse the mail before any
// connection is made.
TEST(CurlMail, HostileAddressesAndNamesAreRefusedBeforeConnecting) {
  // Port 0 in the zeroed address lets the kernel choose a free loopback port; non-blocking makes
  // accept return at once when nobody has connected.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ::listen(fd, 4);
  // Reads back the port the kernel chose, which the account then targets.
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  MailAccount a;
  a.sender_address = "shop@example.org";
  a.smtp_host = "127.0.0.1";
  a.smtp_port = ntohs(sa.sin_port);
  a.user = "u";
  // No TLS, so a refusal cannot come from a failed handshake.
  a.tls = MailTls::kNone;
  vela::testing::TempDir dir;
  std::ofstream(dir.path() / "a.xml") << "x";
  struct Case {
    const char* name;
    std::string sender, to, subject, attachment;
  };
  // Each case spoils one field and keeps the others valid.
  const Case cases[] = {
      {"CR LF in a recipient", "shop@example.org", "a@example.org\r\nRCPT TO:<b@example.org>", "s",
       "a.xml"},
      {"name around the address", "shop@example.org", "Anna <a@example.org>", "s", "a.xml"},
      {"CR LF in the sender", "shop@example.org\r\nX: y", "a@example.org", "s", "a.xml"},
      {"CR LF in the subject", "shop@example.org", "a@example.org", "s\r\nBcc: b@example.org",
       "a.xml"},
      {"CR LF in the attachment name", "shop@example.org", "a@example.org", "s",
       "a.xml\r\nContent-Type: text/html"},
      {"a path as attachment name", "shop@example.org", "a@example.org", "s", "../a.xml"},
      {"no recipient", "shop@example.org", " ; , ", "s", "a.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailAccount acc = a;
    acc.sender_address = c.sender;
    MailMessage m;
    // Recipients go through SplitMailAddresses, so " ; , " yields an empty list for the "no
    // recipient" case.
    m.to = SplitMailAddresses(c.to);
    m.subject = c.subject;
    m.attachments = {{dir.path() / "a.xml", c.attachment}};
    const MailResult r = SendCurlMail(acc, m, "pw");
    EXPECT_EQ(r.phase, MailResult::kRefused) << r.error;
    // A failed accept on the non-blocking socket shows that no connection was made before the
    // refusal.
    const int conn = ::accept(fd, nullptr, nullptr);
    EXPECT_LT(conn, 0) << "connected";
    if (conn >= 0) ::close(conn);
  }
  ::close(fd);
  // Splitting accepts both ';' and ',', trims spaces and drops empty parts.
  EXPECT_EQ(SplitMailAddresses(" a@example.org;b@example.org , ,c@example.org "),
            (std::vector<std::string>{"a@example.org", "b@example.org", "c@example.org"}));
}

}  // namespace
}  // namespace vela::host::curl
