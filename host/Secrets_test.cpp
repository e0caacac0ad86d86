/*
 * Tests the secret store in a temporary folder: replacing a secret, the modes of folders and
 * files, removal, and refusal of loose modes, symbolic links and malformed references. The last
 * test saves, reopens, finds and removes connections in a temporary suite.
 */
#include "host/Secrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "host/Host.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

namespace fs = std::filesystem;

// The permission and special bits of p itself, without following a link.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Secrets, StoredOwnerOnlyAndReplacedWhole) {
  testing::TempDir dir;
  SecretStore store(dir.path() / "secrets");
  // A key part with bytes other than letters and digits is stored under an encoded file name, yet
  // the reference keeps the key as given.
  std::string ref = store.Put("connections/KWAFTPDFÜ", "erstes Passwort");
  EXPECT_EQ(ref, "secret:connections/KWAFTPDFÜ");
  EXPECT_EQ(store.Put("connections/KWAFTPDFÜ", "zweites"), ref);
  EXPECT_EQ(store.Resolve(ref), "zweites");

  EXPECT_EQ(ModeOf(dir.path() / "secrets"), 0700u);
  EXPECT_EQ(ModeOf(dir.path() / "secrets" / "connections"), 0700u);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "secrets" / "connections")) {
    ++files;
    EXPECT_EQ(ModeOf(e.path()), 0600u) << e.path();
  }
  // One entry after two Puts: the replacement took the file's place and left no temporary file
  // beside it.
  EXPECT_EQ(files, 1);  // no temporary file left behind

  EXPECT_TRUE(store.Remove(ref));
  // Removing again finds no file and gives false, not an error.
  EXPECT_FALSE(store.Remove(ref));
  EXPECT_THROW(store.Resolve(ref), SecretError);
}

TEST(Secrets, LooseOrForeignFilesAndBadReferencesAreRefused) {
  testing::TempDir dir;
  SecretStore store(dir.path() / "secrets");
  std::string ref = store.Put("connections/A", "pw");
  fs::path file = dir.path() / "secrets" / "connections" / "A";

  ::chmod(file.c_str(), 0640);
  try {
    store.Resolve(ref);
    ADD_FAILURE() << "a group-readable secret was used";
  } catch (const SecretError& e) {
    // The message must name the mode and must not contain the secret's text.
    EXPECT_NE(std::string(e.what()).find("mode 0640"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos);
  }
  ::chmod(file.c_str(), 0600);

  // A link placed where a secret belongs is not followed.
  fs::path outside = dir.path() / "outside";
  std::ofstream(outside) << "fremd";
  ::chmod(outside.c_str(), 0600);
  // B links to a file of this user with mode 0600, so only the refusal to follow links can make
  // Resolve fail.
  fs::create_symlink(outside, dir.path() / "secrets" / "connections" / "B");
  EXPECT_THROW(store.Resolve("secret:connections/B"), SecretError);

  // These lack the prefix or have an empty key, "." or ".." parts, an empty part, five parts, a
  // leading '/' or a trailing '/'.
  for (const char* bad :
       {"connections/A", "secret:", "secret:../A", "secret:connections/../A", "secret:a//b",
        "secret:a/b/c/d/e", "secret:/etc/passwd", "secret:a/.", "secret:connections/"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(store.Resolve(bad), SecretError);
    EXPECT_FALSE(SecretStore::IsWellFormedReference(bad));
  }
  EXPECT_TRUE(SecretStore::IsWellFormedReference("secret:connections/WEBSHPEX/KWAFTPDFÜ"));
  // Dots inside a part are allowed; only a whole part of "." or ".." is refused.
  EXPECT_TRUE(SecretStore::IsWellFormedReference("secret:connections/.hidden..name"));
  EXPECT_THROW(store.Put("../escape", "x"), SecretError);
  // The refused key created nothing outside the store's folder.
  EXPECT_FALSE(fs::exists(dir.path() / "escape"));
}

TEST(Connections, StoredFoundByProgramKeyAndRemoved) {
  testing::TempSuite suite;
  auto& store = suite.host().Connections();
  Connection general;
  general.name = "MDEFTP";
  general.host = "ftp.example.org";
  general.user = "mde";
  general.secret_ref = "secret:connections/MDEFTP";
  store.Save(general);
  Connection shop = general;
  shop.program_key = "WEBSHPEX";
  shop.protocol = Protocol::Sftp;
  shop.port = 2222;
  shop.host_key = "SHA256:abc";
  shop.remote_dir = "/in";
  shop.passive = false;
  shop.timeout_s = 300;
  store.Save(shop);
  suite.Reopen();
  auto& again = suite.host().Connections();

  // After Reopen the program's own record comes back with every field as saved.
  auto found = again.Find("MDEFTP", "WEBSHPEX");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->protocol, Protocol::Sftp);
  EXPECT_EQ(found->port, 2222);
  EXPECT_EQ(found->host_key, "SHA256:abc");
  EXPECT_EQ(found->remote_dir, "/in");
  EXPECT_FALSE(found->passive);
  EXPECT_EQ(found->timeout_s, 300);
  // Another program falls back to the general connection.
  auto other = again.Find("MDEFTP", "FREQMESS");
  ASSERT_TRUE(other);
  // The fallback is the record saved without program_key, with its own protocol and passive
  // setting.
  EXPECT_EQ(other->program_key, "");
  EXPECT_EQ(other->protocol, Protocol::Ftp);
  EXPECT_TRUE(other->passive);
  EXPECT_FALSE(again.Find("NOSUCH"));
  EXPECT_EQ(again.List().size(), 2u);

  EXPECT_TRUE(again.Remove("MDEFTP", "WEBSHPEX"));
  EXPECT_FALSE(again.Remove("MDEFTP", "WEBSHPEX"));
  // Removing the program's record leaves the general one, which Find returns from then on.
  EXPECT_EQ(again.Find("MDEFTP", "WEBSHPEX")->program_key, "");
}

}  // namespace
}  // namespace vela::host
