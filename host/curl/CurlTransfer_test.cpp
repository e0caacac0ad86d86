// The transfer client against real servers on loopback: vsftpd (FTP, FTPS) and sshd (SFTP).
#include "host/curl/CurlTransfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "host/Host.h"
#include "host/testing/FtpServer.h"
#include "host/testing/SftpServer.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

namespace fs = std::filesystem;
using testing::FtpServer;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::SftpServer;
using ::testing::StartsWith;

// Binary mode returns the bytes unchanged, so binary patterns compare exactly.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// file is complete before the next line reads or uploads it.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string Pattern(size_t size, char seed) {
  std::string s(size, '\0');
  // Each byte is seed plus a value in 0..60. i = 1 gives seed + 31, and i = 2 gives seed + 1 (62 %
  // 61). The i / 4096 term adds one more for each 4096-byte block, so a block written at the wrong
  // offset changes the content.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 31 + i / 4096) % 61);
  return s;
}

// Names in a folder on the server's disk.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted for ElementsAre.
  std::sort(out.begin(), out.end());
  return out;
}

// A client for c whose secret is secret, with its log lines and protocol conversation captured.
struct Client {
  // Lines the client passes to its log and debug callbacks, in arrival order.
  std::vector<std::string> log, debug;
  std::unique_ptr<TransferClient> client;
  // With c a unique_ptr<Client>, (*c)->Upload reaches the TransferClient while c->log reaches the
  // captured lines.
  TransferClient* operator->() { return client.get(); }
};

// Client lives on the heap, so the pointer p captured by the callbacks stays valid after the
// unique_ptr is returned. client is declared after the vectors and is destroyed first.
std::unique_ptr<Client> ClientFor(Connection c, const std::string& secret) {
  auto out = std::make_unique<Client>();
  // A secret_ref is set only for a non-empty secret, so a key login carries none. The resolver
  // ignores the reference and returns the secret for any name.
  if (!secret.empty()) c.secret_ref = "secret:test";
  out->client = curl::NewCurlTransferClient(c, [secret](std::string_view) { return secret; });
  out->client->SetLog([p = out.get()](std::string_view l) { p->log.emplace_back(l); });
  out->client->SetDebug([p = out.get()](std::string_view l) { p->debug.emplace_back(l); });
  return out;
}

// The servers of one test, started on demand.
struct Servers {
  // Each server starts at most once per Servers object and stops when that object goes out of
  // scope.
  std::unique_ptr<FtpServer> ftp, ftps;
  std::unique_ptr<SftpServer> sftp;
};

enum class Peer { Ftp, Ftps, SftpPassword, SftpKey };

// The text serves both trace messages and, without spaces, test parameter names.
const char* PeerName(Peer p) {
  switch (p) {
    case Peer::Ftp:
      return "FTP";
    case Peer::Ftps:
      return "FTPS";
    case Peer::SftpPassword:
      return "SFTP with password";
    case Peer::SftpKey:
      return "SFTP with key";
  }
  return "?";
}

struct Target {
  Connection connection;
  std::string secret;
  fs::path home;
  // Points into a server owned by Servers, so a Target must not outlive the Servers it came from.
  testing::Child* process;
};

Target Start(Servers& s, Peer p) {
  switch (p) {
    case Peer::Ftp:
      if (!s.ftp) s.ftp = std::make_unique<FtpServer>(FtpServer::kPlain);
      return {s.ftp->ConnectionFor(), s.ftp->password(), s.ftp->home(), &s.ftp->process()};
    case Peer::Ftps:
      if (!s.ftps) s.ftps = std::make_unique<FtpServer>(FtpServer::kTls);
      return {s.ftps->ConnectionFor(), s.ftps->password(), s.ftps->home(), &s.ftps->process()};
    case Peer::SftpPassword:
    case Peer::SftpKey: {
      // Both SFTP peers share one server. SftpKey differs only by its key file and its cleared
      // secret, so ClientFor sets no secret_ref and the login must use the key.
      if (!s.sftp) s.sftp = std::make_unique<SftpServer>();
      Target t{s.sftp->ConnectionFor(), s.sftp->password(), s.sftp->home(), &s.sftp->process()};
      if (p == Peer::SftpKey) {
        t.connection.key_file = s.sftp->ClientKey().string();
        t.secret.clear();
      }
      return t;
    }
  }
  // Reached only for a value outside the four enumerators.
  throw std::logic_error("unknown peer");
}

class EveryProtocol : public ::testing::TestWithParam<Peer> {};

TEST_P(EveryProtocol, DirectoriesListsAndTransfersWork) {
  Servers servers;
  Target t = Start(servers, GetParam());
  testing::TempDir local;
  auto c = ClientFor(t.connection, t.secret);
  // SetEvents takes three callbacks. Here the first counts successful connects and the third
  // records the kind of each failed operation; the middle one, left empty, is the one the refusal
  // test uses to count failed connects.
  int connected = 0;
  std::vector<int> failures;
  (*c)->SetEvents({[&] { ++connected; }, nullptr, [&](int kind) { failures.push_back(kind); }});
  ASSERT_TRUE((*c)->Connect()) << (*c)->LastError();
  EXPECT_EQ(connected, 1);
  // After Connect the client is in the server's home folder, reported as its full path on disk.
  EXPECT_EQ((*c)->CurrentDir(), t.home.string());

  ASSERT_TRUE((*c)->MakeDir("Ausgang")) << (*c)->LastError();
  ASSERT_TRUE((*c)->ChangeDir("Ausgang")) << (*c)->LastError();
  EXPECT_EQ((*c)->CurrentDir(), (t.home / "Ausgang").string());

  // 300000 bytes spans many 4096-byte blocks of the pattern, so a lost or misplaced block shows in
  // the comparison.
  const std::string data = Pattern(300000, 'A');
  WriteFile(local.path() / "export.csv", data);
  // Each report is kept; only the last one is checked.
  std::vector<std::pair<int64_t, int64_t>> progress;
  (*c)->SetProgress([&](int64_t done, int64_t total) {
    progress.emplace_back(done, total);
    return true;
  });
  // The remote name holds a space, which must reach the server intact.
  ASSERT_TRUE((*c)->Upload(local.path() / "export.csv", "a b.csv")) << (*c)->LastError();
  EXPECT_EQ(ReadFile(t.home / "Ausgang" / "a b.csv"), data);
  EXPECT_THAT(Names(t.home / "Ausgang"), ::testing::ElementsAre("a b.csv"));
  ASSERT_FALSE(progress.empty());
  // The last report covers the whole file: 300000 of 300000 bytes.
  EXPECT_EQ(progress.back(), std::make_pair(int64_t{300000}, int64_t{300000}));

  // A second upload replaces the file, on servers that will not rename over it by deleting the
  // old one first, and says so.
  WriteFile(local.path() / "v2.csv", "zweite Fassung");
  // A smaller second version under the same name. After it, exactly one file may exist, so no
  // temporary copy is left beside it.
  ASSERT_TRUE((*c)->Upload(local.path() / "v2.csv", "a b.csv")) << (*c)->LastError();
  EXPECT_EQ(ReadFile(t.home / "Ausgang" / "a b.csv"), "zweite Fassung");
  EXPECT_THAT(Names(t.home / "Ausgang"), ::testing::ElementsAre("a b.csv"));
  // The log line for the deleted old file is expected only from SFTP.
  bool sftp = GetParam() == Peer::SftpPassword || GetParam() == Peer::SftpKey;
  if (sftp) {
    EXPECT_THAT(c->log, ::testing::Contains(HasSubstr("a b.csv auf dem Server gelöscht")));
  }

  std::vector<RemoteEntry> entries;
  ASSERT_TRUE((*c)->List(entries)) << (*c)->LastError();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a b.csv");
  // 14 is the byte length of the second version's text.
  EXPECT_EQ(entries[0].size, 14);
  EXPECT_FALSE(entries[0].is_dir);

  ASSERT_TRUE((*c)->Rename("a b.csv", "c.csv")) << (*c)->LastError();
  ASSERT_TRUE((*c)->Download("c.csv", local.path())) << (*c)->LastError();
  EXPECT_EQ(ReadFile(local.path() / "c.csv"), "zweite Fassung");
  ASSERT_TRUE((*c)->Delete("c.csv")) << (*c)->LastError();

  ASSERT_TRUE((*c)->ChangeDir("..")) << (*c)->LastError();
  ASSERT_TRUE((*c)->List(entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Ausgang");
  EXPECT_TRUE(entries[0].is_dir);
  ASSERT_TRUE((*c)->RemoveDir("Ausgang")) << (*c)->LastError();
  // With the folder gone, the server's home is empty again.
  EXPECT_TRUE(Names(t.home).empty());
  // None of the successful steps reported a failure.
  EXPECT_TRUE(failures.empty());

  // Failures carry the kind and its text, followed by the cause.
  struct Case {
    const char* what;
    std::function<bool()> op;
    int kind;
  };
  // Each case works on a name that does not exist, in the directory where the test started.
  const Case cases[] = {
      {"cd", [&] { return (*c)->ChangeDir("fehlt"); }, kChangeDirFailed},
      {"mkdir", [&] { return (*c)->MakeDir("fehlt/tiefer"); }, kMakeDirFailed},
      {"delete", [&] { return (*c)->Delete("fehlt.csv"); }, kDeleteFileFailed},
      {"rmdir", [&] { return (*c)->RemoveDir("fehlt"); }, kRemoveDirFailed},
      {"rename", [&] { return (*c)->Rename("fehlt.csv", "x.csv"); }, kRenameFailed},
      {"download", [&] { return (*c)->Download("fehlt.csv", local.path()); }, kDownloadFailed},
      {"upload", [&] { return (*c)->Upload(local.path() / "fehlt.csv"); }, kUploadFailed},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(k.op());
    EXPECT_EQ((*c)->LastFailureKind(), k.kind);
    // The text must start with the kind's text and ": ", and be longer than that prefix, so a
    // cause follows it.
    EXPECT_THAT((*c)->LastError(), StartsWith(FailureText(k.kind) + ": "));
    EXPECT_GT((*c)->LastError().size(), FailureText(k.kind).size() + 2);
    // The failure event reported the same kind as LastFailureKind.
    EXPECT_EQ(failures.back(), k.kind);
  }
  // The failed cd left the current directory at home.
  EXPECT_EQ((*c)->CurrentDir(), t.home.string());
  // A failed download creates no local file.
  EXPECT_FALSE(fs::exists(local.path() / "fehlt.csv"));
  // Only the files the test made are left locally.
  EXPECT_THAT(Names(local.path()), ::testing::ElementsAre("c.csv", "export.csv", "v2.csv"));
}

INSTANTIATE_TEST_SUITE_P(Peers, EveryProtocol,
                         ::testing::Values(Peer::Ftp, Peer::Ftps, Peer::SftpPassword,
                                           Peer::SftpKey),
                         [](const auto& info) {
                           std::string n = PeerName(info.param);
                           // Test parameter names may hold only letters, digits and underscores,
                           // so "SFTP with key" becomes "SFTPwithkey".
                           n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                           return n;
                         });

// A transfer that is cancelled or loses its connection half-way leaves the file under its final
// name as it was, in both directions, and no partial file is ever seen under that name.
TEST(CurlTransfer, BrokenTransfersLeaveTheFinalFileAlone) {
  // One Servers object for all cases, so each server starts once and is reused.
  Servers servers;
  struct Case {
    Peer peer;
    bool upload;
    // When drop is true the server's sessions are killed; otherwise the progress callback cancels.
    bool drop;  // else cancel
  };
  const Case cases[] = {
      {Peer::Ftp, true, false},           {Peer::Ftp, true, true},
      {Peer::Ftp, false, false},          {Peer::Ftp, false, true},
      {Peer::SftpPassword, true, false},  {Peer::SftpPassword, true, true},
      {Peer::SftpPassword, false, false}, {Peer::SftpPassword, false, true},
  };
  // 24 << 20 is 25165824 bytes, far past the 1 MiB point where each transfer is broken, so no
  // transfer can finish first.
  const std::string big = Pattern(24 << 20, 'a');
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(PeerName(k.peer)) + (k.upload ? " upload" : " download") +
                 (k.drop ? " dropped" : " cancelled"));
    Target t = Start(servers, k.peer);
    testing::TempDir local;
    WriteFile(local.path() / "big.dat", big);
    // The final name holds an older version on the receiving side.
    fs::path final_path = k.upload ? t.home / "big.dat" : local.path() / "old" / "big.dat";
    // For uploads the final file is on the server, for downloads in the local subfolder "old",
    // which holds nothing else. The leftover check below thus sees only this transfer's files.
    fs::create_directories(final_path.parent_path());
    WriteFile(final_path, "alte Fassung");
    if (!k.upload) {
      // For a download the server holds the big file under the name being fetched.
      fs::copy_file(local.path() / "big.dat", t.home / "big.dat",
                    fs::copy_options::overwrite_existing);
    }
    auto c = ClientFor(t.connection, t.secret);
    ASSERT_TRUE((*c)->Connect()) << (*c)->LastError();
    bool partial_seen = false;
    int64_t seen = 0;
    (*c)->SetProgress([&](int64_t done, int64_t) {
      // The final file is read at each report. Any change while the transfer runs counts as a
      // partial file seen.
      seen = done;
      if (ReadFile(final_path) != "alte Fassung") partial_seen = true;
      // 1 << 20 is 1048576 bytes; below that the transfer continues.
      if (done < (1 << 20)) return true;
      // Returning false asks the client to cancel.
      if (!k.drop) return false;
      // Returning true after killing the sessions lets the client find the connection gone instead
      // of seeing a cancel.
      t.process->KillSessions();
      return true;
    });
    bool ok = k.upload ? (*c)->Upload(local.path() / "big.dat")
                       : (*c)->Download("big.dat", final_path.parent_path());
    EXPECT_FALSE(ok);
    // The break came after at least 1 MiB had moved.
    EXPECT_GE(seen, 1 << 20);
    EXPECT_FALSE(partial_seen);
    EXPECT_EQ(ReadFile(final_path), "alte Fassung");
    EXPECT_EQ((*c)->LastFailureKind(), k.upload ? kUploadFailed : kDownloadFailed);
    EXPECT_THAT((*c)->LastError(), StartsWith(FailureText((*c)->LastFailureKind()) + ": "));
    if (!k.drop) {
      // Only a cancel must be named in the error text.
      EXPECT_THAT((*c)->LastError(), HasSubstr("abgebrochen"));
    }
    // The temporary file is gone on the receiving side (the server is still there to ask).
    auto names = Names(final_path.parent_path());
    // After big.dat is removed from the list nothing may remain, so the temporary file was cleaned
    // up.
    names.erase(std::remove(names.begin(), names.end(), "big.dat"), names.end());
    EXPECT_THAT(names, ::testing::IsEmpty());
    // Removes the server's copy so the next case starts from a clean folder.
    fs::remove(t.home / "big.dat");
  }
}

// Servers that must not be trusted, and logins that fail, end Connect with a text.
TEST(CurlTransfer, RefusedServersAndLoginsFailWithAText) {
  Servers servers;
  Target ftp = Start(servers, Peer::Ftp);
  Target ftps = Start(servers, Peer::Ftps);
  // All three servers are started up front because the cases copy their targets, and one case
  // needs the TLS server's CA file.
  Target sftp = Start(servers, Peer::SftpPassword);
  testing::TempDir dir;
  fs::path loose_key = dir.path() / "loose_key";
  // A copy of the client key that other users may read, which the client must refuse.
  fs::copy_file(servers.sftp->ClientKey(), loose_key);
  ::chmod(loose_key.c_str(), 0644);

  struct Case {
    const char* what;
    Target target;
    // Edits copies of the target's connection and secret, so each case starts from a working setup
    // and breaks one thing.
    std::function<void(Connection&, std::string&)> change;
    const char* says;
  };
  // "onnect" and "uthentication" omit their first letter so either capitalization matches.
  const Case cases[] = {
      {"wrong FTP password", ftp, [](Connection&, std::string& s) { s = "Falsch#1"; }, "530"},
      {"closed port", ftp, [](Connection& c, std::string&) { c.port = testing::FreePort(); },
       "onnect"},
      {"FTPS without trust in the certificate", ftps,
       [](Connection& c, std::string&) { c.ca_file.clear(); }, "certificate"},
      {"FTPS to a server without TLS", ftp,
       [&](Connection& c, std::string&) {
         c.protocol = Protocol::Ftps;
         // With the TLS server's CA file, the only fault left is that the plain server offers no
         // TLS.
         c.ca_file = servers.ftps->CaFile().string();
       },
       "SSL"},
      {"SFTP with another host key pinned", sftp,
       [](Connection& c, std::string&) {
         // A well-formed fingerprint that is not the server's.
         c.host_key = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
       },
       "fingerprint"},
      {"SFTP without a pinned host key", sftp,
       [](Connection& c, std::string&) { c.host_key.clear(); }, "Host-Schlüssel"},
      {"SFTP with a wrong password", sftp, [](Connection&, std::string& s) { s = "Falsch#2"; },
       "uthentication"},
      {"SFTP with a key file others may read", sftp,
       [&](Connection& c, std::string&) { c.key_file = loose_key.string(); }, "mode 0644"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Connection c = k.target.connection;
    std::string secret = k.target.secret;
    k.change(c, secret);
    auto client = ClientFor(c, secret);
    int failed = 0;
    (*client)->SetEvents({nullptr, [&] { ++failed; }, nullptr});
    // The failure event fires exactly once and the client reports itself not connected.
    EXPECT_FALSE((*client)->Connect());
    EXPECT_FALSE((*client)->Connected());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ((*client)->LastFailureKind(), kGeneralFailure);
    EXPECT_THAT((*client)->LastError(), StartsWith("Allgemeiner Fehler: Verbindung zu 127.0.0.1:"));
    EXPECT_THAT((*client)->LastError(), HasSubstr(k.says));
    // The secret, when one is set, appears nowhere in the error text.
    EXPECT_THAT((*client)->LastError(), Not(HasSubstr(secret)));
  }
  // With the secure flag an FTP connection goes to the SFTP port (22 here, where nothing
  // listens), never to the FTP server in the clear.
  Connection c = ftp.connection;
  // The SFTP server's key is pinned so the refusal cannot come from a missing host key; the error
  // must name port 22.
  c.host_key = sftp.connection.host_key;
  auto secure = ClientFor(c, ftp.secret);
  (*secure)->SetSecure(true);
  EXPECT_TRUE((*secure)->Secure());
  EXPECT_FALSE((*secure)->Connect());
  EXPECT_THAT((*secure)->LastError(), HasSubstr("127.0.0.1:22 "));
}

// Through the suite: the secret comes from the secret store and appears in no log line, error
// text or protocol conversation, whether the login works or not.
TEST(CurlTransfer, TheSecretAppearsInNoLogOrOutput) {
  testing::TempSuite suite;
  // The password given here is the text searched for in all output below.
  FtpServer ftp(FtpServer::kPlain, "Ganz-Geheim#2718");
  auto& host = suite.host();
  Connection c = ftp.ConnectionFor();
  // Put stores the password and returns a reference, which is what the connection carries.
  c.secret_ref = host.Secrets().Put("connections/TESTFTP", ftp.password());
  host.Connections().Save(c);
  Connection wrong = c;
  wrong.name = "FALSCH";
  wrong.secret_ref = host.Secrets().Put("connections/FALSCH", "Auch-Geheim#3141");
  testing::TempDir local;
  WriteFile(local.path() / "x.csv", "1;2;3\n");

  std::vector<std::string> out;
  // The first connection is read back as saved. The second has a secret the server rejects, so
  // only the first logs in.
  for (const auto& conn : {*host.Connections().Find("TESTFTP"), wrong}) {
    // The suite's client resolves secret references through its own store, not the test's
    // resolver.
    auto client = host.NewTransferClient(conn);
    client->SetDebug([&](std::string_view l) { out.emplace_back(l); });
    if (client->Connect()) {
      EXPECT_TRUE(client->Upload(local.path() / "x.csv")) << client->LastError();
      // A download of a missing file adds an error text to check.
      EXPECT_FALSE(client->Download("fehlt.csv", local.path()));
    }
    out.push_back(client->LastError());
  }
  EXPECT_EQ(ReadFile(ftp.home() / "x.csv"), "1;2;3\n");
  // The suite's error log entries are checked as well.
  for (const auto& e : host.Errors().Entries()) out.push_back(e.operation + " " + e.message);
  // The debug conversation shows the password command masked as "****", and an error text names
  // the target.
  EXPECT_THAT(out, ::testing::Contains("> PASS ****"));
  EXPECT_THAT(out, ::testing::Contains(HasSubstr("Verbindung zu 127.0.0.1")));
  for (const auto& line : out) {
    EXPECT_THAT(line, Not(HasSubstr("Ganz-Geheim")));
    EXPECT_THAT(line, Not(HasSubstr("Auch-Geheim")));
  }
}

// Names the server lists that could leave the folder they belong to are refused and logged.
TEST(CurlTransfer, HostileNamesInAListingAreRefused) {
  Servers servers;
  for (Peer p : {Peer::Ftp, Peer::SftpPassword}) {
    SCOPED_TRACE(PeerName(p));
    Target t = Start(servers, p);
    // On the server's disk a backslash is an ordinary character, so each name is a single file in
    // the home folder.
    for (const char* name : {"..\\..\\x.csv", "ok.csv", "a\\b.csv"}) WriteFile(t.home / name, "x");
    auto c = ClientFor(t.connection, t.secret);
    ASSERT_TRUE((*c)->Connect()) << (*c)->LastError();
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE((*c)->List(entries)) << (*c)->LastError();
    // Only ok.csv survives the listing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "ok.csv");
    // One log line per refused name, with each backslash doubled in the logged text.
    EXPECT_EQ(c->log.size(), 2u);
    EXPECT_THAT(c->log, ::testing::Contains(HasSubstr("..\\\\..\\\\x.csv")));
    // Names handed to the client are checked the same way.
    EXPECT_FALSE((*c)->Download("..\\..\\x.csv", t.home));
    EXPECT_FALSE((*c)->Upload(t.home / "ok.csv", "../ok.csv"));
    // This name carries CR LF and a second command. None of the three calls may touch ok.csv.
    EXPECT_FALSE((*c)->Delete("a\r\nDELE ok.csv"));
    EXPECT_TRUE(fs::exists(t.home / "ok.csv"));
  }
}

// Connect changes into the connection's remote directory; a missing one fails with its kind
// and leaves the session open.
TEST(CurlTransfer, ConnectChangesIntoTheRemoteDirectory) {
  FtpServer ftp(FtpServer::kPlain);
  fs::create_directories(ftp.home() / "Eingang");
  Connection c = ftp.ConnectionFor();
  // A relative remote directory is taken from the home folder.
  c.remote_dir = "Eingang";
  auto in = ClientFor(c, ftp.password());
  ASSERT_TRUE((*in)->Connect()) << (*in)->LastError();
  EXPECT_EQ((*in)->CurrentDir(), (ftp.home() / "Eingang").string());
  // An absolute path to a folder that does not exist.
  c.remote_dir = (ftp.home() / "fehlt").string();
  auto missing = ClientFor(c, ftp.password());
  EXPECT_FALSE((*missing)->Connect());
  // Connect returned false, yet the session stays open and the current directory is still home.
  EXPECT_TRUE((*missing)->Connected());
  EXPECT_EQ((*missing)->LastFailureKind(), kChangeDirFailed);
  EXPECT_EQ((*missing)->CurrentDir(), ftp.home().string());
}

// The host key shown when a connection is added is the server's.
TEST(CurlTransfer, FetchesTheServersHostKey) {
  SftpServer sftp;
  // The result equals the fingerprint the test server reports for its key.
  EXPECT_EQ(curl::FetchSshHostKey("127.0.0.1", sftp.port(), 10), sftp.fingerprint());
  // With no listener the call raises; the test expects the error to be catchable as
  // std::runtime_error.
  EXPECT_THROW(curl::FetchSshHostKey("127.0.0.1", testing::FreePort(), 10), std::runtime_error);
}

}  // namespace
}  // namespace vela::host
