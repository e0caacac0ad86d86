#include "host/OpenDefaultSuite.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

class DatabaseUrl {
 public:
  explicit DatabaseUrl(const char* url) {
    if (url) {
      ::setenv("VELA_DATABASE_URL", url, 1);
    } else {
      ::unsetenv("VELA_DATABASE_URL");
    }
  }
  ~DatabaseUrl() { ::unsetenv("VELA_DATABASE_URL"); }
};

TEST(OpenDefaultSuite, OpensTheSqliteSuiteUnlessAnotherDatabaseIsNamed) {
  testing::TempDir dir;
  for (const char* url : {static_cast<const char*>(nullptr), "", "sqlite:"}) {
    SCOPED_TRACE(url ? url : "(unset)");
    DatabaseUrl env(url);
    auto suite = OpenDefaultSuite(dir.path() / "home");
    EXPECT_EQ(suite->Admin().Location(), (dir.path() / "home" / "suite.db").string());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "home" / "suite.db"));
  }
  // A database this build does not have is refused, and the refusal never shows the URL's
  // password.
  DatabaseUrl env("postgresql://vela:Geheim-42@db.example/vela");
  try {
    OpenDefaultSuite(dir.path() / "home");
    ADD_FAILURE() << "opened";
  } catch (const InvalidInput& e) {
    EXPECT_NE(std::string(e.what()).find("\"postgresql\""), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("Geheim"), std::string::npos) << e.what();
  }
  DatabaseUrl bare("Geheim-42");
  try {
    OpenDefaultSuite(dir.path() / "home");
    ADD_FAILURE() << "opened";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()).find("Geheim"), std::string::npos) << e.what();
  }
}

TEST(OpenExistingSuite, CreatesNothingAndReadsWithoutWriting) {
  testing::TempDir dir;
  const std::filesystem::path missing = dir.path() / "fehlt";
  const std::filesystem::path empty = dir.path() / "leer";
  std::filesystem::create_directory(empty);
  for (const auto& home : {missing, empty}) {
    for (SuiteUse use : {SuiteUse::kWork, SuiteUse::kReadOnly}) {
      SCOPED_TRACE(home.string());
      try {
        OpenExistingSuite(home, use);
        ADD_FAILURE() << "opened";
      } catch (const SuiteMissing& e) {
        EXPECT_EQ(e.Home(), home);
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(std::filesystem::is_empty(empty));

  const std::filesystem::path home = dir.path() / "suite";
  OpenDefaultSuite(home)->Menu().Append(0, "", 0, 0, "vorher");
  {
    auto reader = OpenExistingSuite(home, SuiteUse::kReadOnly);
    EXPECT_EQ(reader->Menu().Entries().size(), 1u);
    // A write fails (the log says so on standard error) and changes nothing.
    reader->Menu().Append(0, "", 0, 0, "gelesen");
    EXPECT_THROW(reader->Configs().Save({"VELA", "X", "Y"}, "", {"A=1"}), Error);
  }
  auto worker = OpenExistingSuite(home, SuiteUse::kWork);
  EXPECT_EQ(worker->Menu().Entries().size(), 1u);
  worker->Menu().Append(0, "", 0, 0, "gearbeitet");
  EXPECT_EQ(worker->Menu().Entries().size(), 2u);
}

}  // namespace
}  // namespace vela::host
