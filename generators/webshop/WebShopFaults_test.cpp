// The web-shop export under failing file operations: with the n-th file operation of a run
// failing (once, and from then on), for n = 1, 2, … until a run meets no failure, every run
// reports the failure (exit status 1), leaves no partial document under its name, keeps the
// bookings as they were, and what it left under temporary names is gone after the next run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "generators/webshop/WebShop.h"
#include "host/SafeFile.h"
#include "host/testing/FaultyHost.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using vela::testing::FileNames;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

const fs::path kTestData = WEBSHOP_TESTDATA;

class WebShopFaultsTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    fs::create_directories(out);
  }
  void Configure(const std::string& kind) {
    SetConfig(TWebShop::Class(), "SHOP",
              {"EXPFILENAME=" + (out / "webexport.xml").string(), "EXPORTUMFANG=A",
               "EXPORTART=" + kind, "EXPORTBEST=J", "BESTFILS0=1", "LOESCHGRENZE=0"});
  }
  int Run() { return RunBatch(TWebShop::Class(), "shop"); }
  // The bookings as (type/id) -> hash.
  std::map<std::string, std::string> Booked() {
    std::map<std::string, std::string> b;
    auto rd = H().Data().ShopExport();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      b[rd->Current().object_type + "/" + std::to_string(rd->Current().object_id)] =
          rd->Current().hash;
    }
    return b;
  }
  // Puts the bookings back as they were (the articles' numbers are their ids here).
  void Restore(const std::map<std::string, std::string>& b) {
    std::string json = R"({"shop_export": [)";
    bool first = true;
    for (const auto& [key, hash] : b) {
      const std::string id = key.substr(2);
      json +=
          std::string(first ? "" : ",") +
          R"({"generator_kind": 5, "generator_name": "Onlineshop-Export", "config_name": "SHOP", "object_type": "A", "object_id": )" +
          id + R"(, "object_number": ")" + id + R"(", "hash": ")" + hash + R"(", "stamp": "TEST"})";
      first = false;
    }
    Import(json + "]}");
  }
  fs::path out = suite.home() / "out";
};

TEST_F(WebShopFaultsTest, EveryFailingFileOperationIsReportedAndKeepsTheBookings) {
  vela::testing::FaultyHost faulty(suite.host());
  host::HostScope scope(faulty);
  Configure("V");
  ASSERT_EQ(Run(), 0);
  const auto booked = Booked();
  ASSERT_EQ(booked.size(), 4u);

  // A difference export after a stock change sends and books one article.
  Import(
      R"({"stock": [{"article_id": 1005, "branch_no": 1, "size_position": 2, "stock_kind": 1, "quantity": 9}]})");
  Configure("D");
  ASSERT_EQ(Run(), 0);
  const std::string complete = ReadFile(out / "webexport.xml");
  ASSERT_NE(complete.find("<number>1005</number>"), std::string::npos);
  ASSERT_NE(Booked(), booked);
  Restore(booked);
  ASSERT_EQ(Booked(), booked);

  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "failing from then on" : "failing once");
    int64_t n = 1;
    for (; n < 500; ++n) {
      WriteFile(out / "webexport.xml", "alt");
      Restore(booked);
      faulty.Faults().FailNth(vela::testing::kAllFileOps, n, persistent);
      const int status = Run();
      if (faulty.Faults().Failures() == 0) break;
      SCOPED_TRACE("operation " + std::to_string(n) + ": " + faulty.Faults().Failed().at(0));
      EXPECT_EQ(status, 1);
      // The bookings follow the document: they change only with a document that was saved whole
      // (a failure after it, such as removing the old file, leaves them applied).
      if (ReadFile(out / "webexport.xml") != complete) {
        EXPECT_EQ(Booked(), booked);
      }
      for (const std::string& name : FileNames(out)) {
        if (host::SafeFile::IsTemporaryName(name)) continue;
        const std::string bytes = ReadFile(out / name);
        EXPECT_TRUE(bytes == "alt" || bytes == complete) << name << " is partial";
      }
      faulty.Faults().Heal();
      Restore(booked);
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(FileNames(out), Lines{"webexport.xml"});
      EXPECT_EQ(ReadFile(out / "webexport.xml"), complete);
      Restore(booked);
    }
    EXPECT_GT(n, 5);
    EXPECT_LT(n, 500);
  }
}

}  // namespace
}  // namespace vela::generators
