/*
 * Tests the Base64 helpers and the configuration store. The stream tests round-trip random bytes
 * of every length below 300, checking the text length and the absence of line breaks, then check
 * known vectors and a set of malformed texts. The store tests run on a temporary suite fixture.
 * They check upper-case name matching, persistence across a reopen, replacement, deletion and
 * listing order, and the permissions of the suite's files.
 */
#include "host/ConfigStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

TEST(StreamText, RoundTripsArbitraryBytes) {
  // A fixed seed makes the byte sequences repeatable, so a failure reproduces.
  std::mt19937 gen(7);
  // Lengths 0 to 299 cover every remainder modulo 3, including the empty stream.
  for (size_t len = 0; len < 300; ++len) {
    std::string bytes(len, '\0');
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xFF);
    std::string text = StreamToText(bytes);
    SCOPED_TRACE(len);
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(TextToStream(text), bytes);
  }
}

TEST(StreamText, KnownVectorsAndMalformedText) {
  // RFC 4648 test vectors.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(StreamToText(bytes), text);
    EXPECT_EQ(TextToStream(text), bytes);
  }
  // Each text breaks one rule: "Zg=" and "Zm9v\n" have a bad length, "Z===" pads too early, "Zg=a"
  // has data after padding, "Zm9*" has a foreign character, "Zh==" is non-canonical, and
  // "Zm9=Zm9v" pads outside the last group.
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v\n", "Zm9*", "Zh==", "Zm9=Zm9v"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TextToStream(bad), InvalidInput);
  }
}

TEST(ConfigName, UpperCasesAsciiAndUmlauts) {
  EXPECT_EQ(ConfigName("müller_01"), "MÜLLER_01");
  EXPECT_EQ(ConfigName(""), "");
  // The test expects the space and ß to come back unchanged.
  EXPECT_EQ(ConfigName("ÄÖÜ ß"), "ÄÖÜ ß");
}

class ConfigStoreTest : public ::testing::Test {
 protected:
  testing::TempSuite suite;
  StoreAddress at{"VELA", "MDEDAUDE", "VODOVE"};
};

TEST_F(ConfigStoreTest, NamesCompareInUpperCaseAndSurviveReopen) {
  auto& store = suite.host().Configs();
  store.Save(at, "meier", {"KVKSTATTSVK=1", "WGN0=110100"});
  store.Save(at, "", {"DEFAULT=1"});
  EXPECT_TRUE(store.Exists(at, "MEIER"));
  EXPECT_TRUE(store.Exists(at, "Meier"));
  // The same name under another entry is not found, because the whole address is part of the key.
  EXPECT_FALSE(store.Exists({"VELA", "MDEDAUDE", "OTHER"}, "MEIER"));

  suite.Reopen();
  // The store is fetched again after Reopen so that the reads go through the reopened suite.
  auto& again = suite.host().Configs();
  EXPECT_EQ(again.Load(at, "MeIeR"), (std::vector<std::string>{"KVKSTATTSVK=1", "WGN0=110100"}));
  // Names come back upper-cased, with the default "" sorted first.
  EXPECT_EQ(again.List(at), (std::vector<std::string>{"", "MEIER"}));
  EXPECT_FALSE(again.Load(at, "nobody").has_value());

  again.Save(at, "MEIER", {"KVKSTATTSVK=0"});  // replaces, never duplicates
  EXPECT_EQ(again.Load(at, "meier"), std::vector<std::string>{"KVKSTATTSVK=0"});
  EXPECT_TRUE(again.Delete(at, "meier"));
  EXPECT_FALSE(again.Delete(at, "meier"));
  EXPECT_EQ(again.List(at), std::vector<std::string>{""});
}

TEST_F(ConfigStoreTest, SuiteFilesAreOwnerOnly) {
  struct stat st {};
  if (!testing::OnPostgres()) {  // a suite on a server has no database file
    ASSERT_EQ(::stat((suite.home() / "suite.db").c_str(), &st), 0);
    // Only the permission bits are compared; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600);
  }
  ASSERT_EQ(::stat(suite.home().c_str(), &st), 0);
  // The home folder is checked for every backend; 0700 is owner-only access.
  EXPECT_EQ(st.st_mode & 0777, 0700);
}

}  // namespace
}  // namespace vela::host
