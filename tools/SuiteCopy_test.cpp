/*
 * Checks CopySuite end to end. A demo suite copied into a new one arrives record for record, and
 * the progress callback hears exactly the counts returned. A target that holds any data of its own
 * is refused with InvalidInput and stays as it was.
 */
#include "tools/SuiteCopy.h"

#include <gtest/gtest.h>

#include "host/testing/SuiteSnapshot.h"
#include "host/testing/TempSuite.h"
#include "tools/DemoSuite.h"

namespace vela::tools {
namespace {

std::unique_ptr<host::Host> NewSuite(const testing::TempDir& dir, const char* name) {
  return host::OpenDefaultSuite(dir.path() / name);
}

TEST(SuiteCopy, EveryFamilyArrivesAndAFilledTargetIsRefused) {
  testing::TempDir dir;
  auto from = NewSuite(dir, "from");
  DemoOptions opt;
  opt.articles = 40;
  opt.pictures = 10;
  opt.today = "2026-06-30";
  opt.sales_days = 3;
  opt.picture_folder = dir.path() / "pictures";
  // Forty articles, ten pictures and three sales days give the articles and sales_journal families
  // records, so their counts below are above zero.
  BuildDemoSuite(from->Admin(), opt);
  // Start data of the source changed too: the copy carries the source's, not the new suite's.
  {
    // Clearing parcel_importers makes the source differ from a new suite's start data, so the
    // copied count of zero shows the source's data replaced the target's start data.
    auto w = from->Admin().BeginWrite();
    w->Clear("parcel_importers");
    w->Commit();
  }
  auto to = NewSuite(dir, "to");
  auto blank = NewSuite(dir, "blank");

  std::map<std::string, int64_t> told;
  const CopyCounts counts = CopySuite(from->Admin(), to->Admin(), blank->Admin(),
                                      [&](const std::string& f, int64_t n) { told[f] = n; });
  EXPECT_EQ(told, counts);
  const auto source = testing::Snapshot(*from);
  EXPECT_EQ(testing::Snapshot(*to), source);
  for (const auto& [family, n] : counts) EXPECT_EQ(n, from->Admin().Count(family)) << family;
  EXPECT_GT(counts.at("articles"), 0);
  EXPECT_GT(counts.at("sales_journal"), 0);
  EXPECT_EQ(counts.at("parcel_importers"), 0);

  // The target now holds data of its own: a second copy is refused and changes nothing.
  try {
    // The target now equals the source, so it holds more than what a new suite holds.
    CopySuite(from->Admin(), to->Admin(), blank->Admin());
    FAIL() << "copied into a filled suite";
  } catch (const host::InvalidInput& e) {
    EXPECT_NE(std::string(e.what()).find("not empty"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testing::Snapshot(*to), source);
}

TEST(SuiteCopy, OneRecordOfItsOwnMakesTheTargetNotEmpty) {
  testing::TempDir dir;
  auto from = NewSuite(dir, "from");
  auto to = NewSuite(dir, "to");
  auto blank = NewSuite(dir, "blank");
  {
    auto w = to->Admin().BeginWrite();
    // A single branch written straight into an otherwise new target is enough for the copy to
    // refuse it.
    w->Family("branches", {"branch_no", "name", "client_no"}).Write({7, "Filiale", 1});
    w->Commit();
  }
  const auto before = testing::Snapshot(*to);
  EXPECT_THROW(CopySuite(from->Admin(), to->Admin(), blank->Admin()), host::InvalidInput);
  EXPECT_EQ(testing::Snapshot(*to), before);
}

}  // namespace
}  // namespace vela::tools
