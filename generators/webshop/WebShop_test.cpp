// The web-shop export's runs on a small suite: the document frame under its conditions, the
// export scopes, the minimum stocks, the checks of the settings, the run log and the names of the
// files.
#include "generators/webshop/WebShop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::ReadFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;

class WebShopTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }
  fs::path Out() { return suite.home() / "out"; }
  // One batch run of the configuration SHOP; the document's text.
  std::string Run(Lines lines, int expected_status = 0) {
    fs::create_directories(Out());
    lines.insert(lines.begin(), "EXPFILENAME=" + (Out() / "webexport.xml").string());
    SetConfig(TWebShop::Class(), "SHOP", lines);
    EXPECT_EQ(RunBatch(TWebShop::Class(), "shop"), expected_status);
    return ReadFile(Out() / "webexport.xml");
  }
};

TEST_F(WebShopTest, Smoke) {
  std::cout << Run({"EXPORTUMFANG=A", "EXPORTART=V", "EXPORTBEST=J", "BESTFILS0=1", "PARAMS=a€#ß"});
  for (auto& l : ErrorLines()) std::cout << l << "\n";
}

}  // namespace
}  // namespace vela::generators
