/*
 * Exercises the "connection" and "mail-account" commands through RunSuiteCli against a throwaway
 * TempSuite, feeding the secret on standard input or through an environment variable. Each test
 * checks the exit status and the printed text, then reopens the suite or queries the host's
 * Connections, Mail and Secrets stores directly to see what was persisted. The rules checked
 * throughout: the secret never shows up on out or err, bad usage exits 2 and a failed command
 * exits 1 with nothing stored, and removing an entry also removes its secret.
 */
#include "tools/ConnectionCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "host/testing/SftpServer.h"
#include "host/testing/TempSuite.h"
#include "tools/SuiteCli.h"

namespace vela::tools {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The outcome of one command run: its exit status and everything written to both streams, so a
// test can check the status and search the text.
struct Result {
  int status;
  std::string out, err;
};

// Runs one command line with the given text as standard input. The default empty input means a
// command that wants a secret finds nothing to read, which the "no password" cases rely on.
Result Cli(std::vector<std::string> args, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  int status = RunSuiteCli(args, in, out, err);
  return {status, out.str(), err.str()};
}

// Adds an FTP connection with its secret on standard input, then lists and shows it. After a
// reopen it checks the stored fields, the secret and the file modes, and finally that a second add
// fails and that remove takes the secret with it.
TEST(ConnectionCommands, SecretIsStoredOwnerOnlyAndNeverPrinted) {
  testing::TempSuite suite;
  const std::string secret = "Kennwort#9981";
  // "--active" is the only transfer-mode option given, and the stored connection is later expected
  // to have passive set to false.
  auto add =
      Cli({"connection", "add", "KWAFTPDFÜ", "--protocol", "ftp", "--host", "ftp.example.org",
           "--user", "mde", "--remote-dir", "/in", "--active", "--program-key", "WEBSHPEX"},
          secret + "\n");
  // An ASSERT, not an EXPECT, because every later step needs the connection to exist.
  ASSERT_EQ(add.status, 0) << add.err;
  auto list = Cli({"connection", "list"});
  auto show = Cli({"connection", "show", "KWAFTPDFÜ", "--program-key", "WEBSHPEX"});
  EXPECT_EQ(show.status, 0) << show.err;
  // No --port was passed, so the 21 in the listing has to be filled in by the command for the ftp
  // protocol.
  EXPECT_THAT(list.out, HasSubstr("mde@ftp.example.org:21"));
  EXPECT_THAT(show.out, HasSubstr("active"));
  // Show prints the secret's reference, built from the program key and the name, and whether a
  // value is stored under it, never the value itself.
  EXPECT_THAT(show.out, HasSubstr("secret:connections/WEBSHPEX/KWAFTPDFÜ (stored)"));
  // The secret must be absent from both streams of all three runs, including the add that read it.
  for (const auto& r : {add, list, show}) {
    EXPECT_THAT(r.out + r.err, Not(HasSubstr(secret)));
  }

  // The checks from here on go to the host's stores directly instead of the command output.
  suite.Reopen();
  auto c = suite.host().Connections().Find("KWAFTPDFÜ", "WEBSHPEX");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->remote_dir, "/in");
  EXPECT_FALSE(c->passive);
  EXPECT_EQ(suite.host().Secrets().Resolve(c->secret_ref), secret);
  // A mask of 077 keeps the group and other permission bits. Each file and folder under secrets
  // must have all of them clear, so only the owner can read the stored secrets.
  struct stat st {};
  for (const auto& e : std::filesystem::recursive_directory_iterator(suite.home() / "secrets")) {
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << e.path();
  }

  // Adding the same name under the same program key again returns 1, a failed command, not 2, even
  // though the arguments and a secret are complete.
  EXPECT_EQ(Cli({"connection", "add", "KWAFTPDFÜ", "--program-key", "WEBSHPEX", "--host", "h",
                 "--user", "u"},
                "x\n")
                .status,
            1);  // exists already
  auto removed = Cli({"connection", "remove", "KWAFTPDFÜ", "--program-key", "WEBSHPEX"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  // The reference saved before the remove no longer resolves, so the secret was deleted along with
  // the connection.
  EXPECT_THROW(suite.host().Secrets().Resolve(c->secret_ref), host::SecretError);
  EXPECT_EQ(Cli({"connection", "show", "KWAFTPDFÜ", "--program-key", "WEBSHPEX"}).status, 1);
}

// A table of add calls that are each wrong in one way, each of which must end with the given
// status and message and leave nothing behind. Then the store is called directly with a bad name,
// and a valid add takes its secret from an environment variable.
TEST(ConnectionCommands, BadInputIsRefusedAndNothingStored) {
  testing::TempSuite suite;
  ::setenv("VELA_TEST_SECRET", "aus-der-Umgebung", 1);
  // status is the expected exit code (2 for bad usage, 1 for a failed command), and says is a
  // piece of the expected error text.
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* says;
  };
  // A minimal add that is valid apart from the missing secret. with() appends extra options to it,
  // so most cases differ from a working call by one option.
  const std::vector<std::string> base = {"connection", "add",    "X", "--host",
                                         "h.example",  "--user", "u"};
  auto with = [&](std::vector<std::string> more) {
    auto a = base;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // Passing a secret as an argument is an unknown option. A name of ".." is refused by the store
  // ("malformed", status 1), not by the usage check. A control character is shown escaped as \x1B
  // in the message. Empty input gives "no password", and an unset variable given to --secret-env
  // gives "not set".
  const Case cases[] = {
      {with({"--password", "geheim"}), "", 2, "unknown option --password"},
      {{"connection", "add", "X", "--user", "u"}, "pw\n", 2, "--host and --user are required"},
      {with({"--protocol", "scp"}), "pw\n", 2, "ftp, ftps or sftp"},
      {with({"--host-key", "SHA256:abcdefghijklmnopqrstuvwxyz"}), "pw\n", 2, "SFTP server's key"},
      {with({"--ca-file", "/etc/hostname"}), "pw\n", 2, "for ftps"},
      {with({"--port", "70000"}), "pw\n", 2, "--port must be"},
      {{"connection", "add", "X", "--host", "h/x@y", "--user", "u"}, "pw\n", 2, "host name"},
      {{"connection", "add", "a/b", "--host", "h", "--user", "u"},
       "pw\n",
       2,
       "connection name \"a/b\" holds \"/\" (U+002F)"},
      {{"connection", "add", "..", "--host", "h", "--user", "u"}, "pw\n", 1, "malformed"},
      {{"connection", "add", "X\x1b[2J", "--host", "h", "--user", "u"},
       "pw\n",
       2,
       "connection name \"X\\x1B[2J\" holds a control character"},
      {with({"--program-key", "../x"}), "pw\n", 2, "program key \"../x\" holds \"/\""},
      {with({}), "", 1, "no password"},
      {with({"--secret-env", "VELA_TEST_UNSET_VARIABLE"}), "", 1, "not set"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.says);
    auto r = Cli(k.args, k.input);
    EXPECT_EQ(r.status, k.status);
    EXPECT_THAT(r.err, HasSubstr(k.says));
    // Even the refused --password value must not be echoed back in the error text.
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("geheim")));
  }
  // Nothing reached the connection store, and no secret folder was made under any of the names
  // tried, including the "../x" program key.
  EXPECT_TRUE(suite.host().Connections().List().empty());
  EXPECT_FALSE(std::filesystem::exists(suite.home() / "secrets" / "connections" / "X"));
  EXPECT_FALSE(std::filesystem::exists(suite.home() / "secrets" / "connections" / "a"));
  EXPECT_FALSE(std::filesystem::exists(suite.home() / "secrets" / "x"));
  // The store itself refuses such names, whoever calls it.
  host::Connection c;
  c.name = "a/b";
  c.host = "h";
  c.user = "u";
  EXPECT_THROW(suite.host().Connections().Save(c), host::InvalidInput);

  // Standard input is empty here, so the stored secret can only come from the variable set at the
  // start of the test.
  auto ok = Cli(with({"--secret-env", "VELA_TEST_SECRET"}));
  EXPECT_EQ(ok.status, 0) << ok.err;
  // Find is called with the name alone, without a program key.
  EXPECT_EQ(suite.host().Secrets().Resolve(suite.host().Connections().Find("X")->secret_ref),
            "aus-der-Umgebung");
  ::unsetenv("VELA_TEST_SECRET");
}

// An SFTP connection added without a fingerprint shows the server's key and keeps it only when
// confirmed; the stored connection then reaches the server.
TEST(ConnectionCommands, SftpHostKeyIsShownAndKeptOnlyWhenConfirmed) {
  testing::TempSuite suite;
  testing::SftpServer sftp;
  std::vector<std::string> args = {"connection", "add",      "SFTP1",
                                   "--protocol", "sftp",     "--host",
                                   "127.0.0.1",  "--port",   std::to_string(sftp.port()),
                                   "--user",     sftp.user()};
  // The answer to the host-key question is read before the secret, so "n" on the first line
  // refuses the offered key. The command fails with 1 after printing the server's fingerprint, and
  // the connection is not stored.
  auto refused = Cli(args, "n\n" + sftp.password() + "\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, HasSubstr(sftp.fingerprint()));
  EXPECT_FALSE(suite.host().Connections().Find("SFTP1"));

  // The same call answered with "y" stores the connection, and with it the fingerprint the server
  // offered.
  auto accepted = Cli(args, "y\n" + sftp.password() + "\n");
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  auto c = suite.host().Connections().Find("SFTP1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->host_key, sftp.fingerprint());
  // A transfer client built from the stored connection must log in, which shows that the kept host
  // key and the stored secret work together.
  auto client = suite.host().NewTransferClient(*c);
  EXPECT_TRUE(client->Connect()) << client->LastError();
  EXPECT_THAT(Cli({"connection", "show", "SFTP1"}).out, Not(HasSubstr(sftp.password())));
}

// Mail accounts: added with the password from standard input into the secret store, listed for a
// program key with the general ones (its own account hiding a general one of the same name),
// shown without the password, removed with it; unusable values are refused.
TEST(MailAccountCommands, AddListShowRemove) {
  testing::TempSuite suite;
  const std::string secret = "Mail-Kennwort#4242";
  // An account for program key WEBSHPEX with implicit TLS and two recipients. The listing later
  // expects port 465 although no port is given.
  auto add = Cli({"mail-account", "add", "EXPORT", "--sender", "shop@example.org", "--host",
                  "smtp.example.org", "--user", "shop", "--tls", "implicit", "--recipients",
                  "a@example.org; b@example.org", "--program-key", "WEBSHPEX"},
                 secret + "\n");
  ASSERT_EQ(add.status, 0) << add.err;
  // A general account with the same name EXPORT and no program key. The listing for WEBSHPEX must
  // not show it, because that key's own EXPORT hides it.
  auto general = Cli({"mail-account", "add", "EXPORT", "--sender", "alle@example.org", "--host",
                      "smtp.example.org", "--user", "alle"},
                     "x\n");
  ASSERT_EQ(general.status, 0) << general.err;
  // "--tls none" with no port gives port 25 in the listing below.
  auto other = Cli({"mail-account", "add", "HINWEIS", "--sender", "h@example.org", "--host",
                    "127.0.0.1", "--user", "h", "--tls", "none"},
                   "y\n");
  ASSERT_EQ(other.status, 0) << other.err;
  auto list = Cli({"mail-account", "list", "--program-key", "WEBSHPEX"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("shop@smtp.example.org:465"));
  EXPECT_THAT(list.out, Not(HasSubstr("alle@")));
  EXPECT_THAT(list.out, HasSubstr("h@127.0.0.1:25"));
  auto show = Cli({"mail-account", "show", "EXPORT", "--program-key", "WEBSHPEX"});
  EXPECT_THAT(show.out, HasSubstr("secret:mail/WEBSHPEX/EXPORT (stored)"));
  EXPECT_THAT(show.out, HasSubstr("a@example.org; b@example.org"));
  for (const auto& r : {add, list, show}) EXPECT_THAT(r.out + r.err, Not(HasSubstr(secret)));

  suite.Reopen();
  // Two entries: the program key's own EXPORT, which hides the general EXPORT, and the general
  // HINWEIS. entries[0] is the own account, with its secret stored.
  const auto entries = suite.host().Mail().Accounts("WEBSHPEX");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].account.user, "shop");
  EXPECT_TRUE(entries[0].secret_stored);
  EXPECT_EQ(suite.host().Secrets().Resolve(entries[0].account.secret_ref), secret);
  // A program key with no account of its own named EXPORT gets the general one.
  EXPECT_EQ(suite.host().Mail().Account("EXPORT", "ANDERE")->user, "alle");

  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each case must exit with 2 and name the offending option: a sender with a display name, an
  // unknown TLS mode, a host holding "/", and recipients holding a CR LF pair.
  const Case cases[] = {
      {{"--sender", "Shop <s@example.org>", "--host", "h", "--user", "u"}, "--sender"},
      {{"--sender", "s@example.org", "--host", "h", "--user", "u", "--tls", "ssl"}, "--tls"},
      {{"--sender", "s@example.org", "--host", "h/x", "--user", "u"}, "--host"},
      {{"--sender", "s@example.org", "--host", "h", "--user", "u", "--recipients", "a\r\nb"},
       "--recipients"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"mail-account", "add", "NEU"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = Cli(args, "pw\n");
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_THAT(r.err, HasSubstr(c.error));
  }
  // No input, so no secret can be read: a failed command (1), not bad usage.
  auto no_password = Cli(
      {"mail-account", "add", "NEU", "--sender", "s@example.org", "--host", "h", "--user", "u"});
  EXPECT_EQ(no_password.status, 1);

  // Removing the program key's own EXPORT deletes its secret file. After a reopen, the lookup for
  // WEBSHPEX falls back to the general EXPORT.
  auto removed = Cli({"mail-account", "remove", "EXPORT", "--program-key", "WEBSHPEX"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(std::filesystem::exists(suite.home() / "secrets" / "mail" / "WEBSHPEX" / "EXPORT"));
  suite.Reopen();
  EXPECT_EQ(suite.host().Mail().Account("EXPORT", "WEBSHPEX")->user, "alle");
}

}  // namespace
}  // namespace vela::tools
