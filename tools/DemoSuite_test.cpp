#include "tools/DemoSuite.h"

#include <gtest/gtest.h>

#include "host/Pictures.h"
#include "host/Tables.h"
#include "host/sqlite/SqliteTables.h"
#include "host/sqlite/Suite.h"
#include "host/testing/TempSuite.h"

namespace vela::tools {
namespace {

// Every row of every table, in key order, as text: equal dumps mean equal suites.
std::string Dump(host::sqlite::Database& db) {
  std::string out;
  auto tables = db.Prepare("SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name");
  while (tables.Step()) {
    std::string t = tables.Text(0);
    if (t.rfind("sqlite_", 0) == 0) continue;
    auto probe = db.Prepare("SELECT * FROM \"" + t + "\" LIMIT 0");
    std::string order;
    for (int c = 1; c <= probe.ColumnCount(); ++c) order += (c > 1 ? "," : "") + std::to_string(c);
    auto rows = db.Prepare("SELECT * FROM \"" + t + "\" ORDER BY " + order);
    out += "#" + t + "\n";
    while (rows.Step()) {
      for (int c = 0; c < rows.ColumnCount(); ++c) out += rows.Text(c) + "|";
      out += "\n";
    }
  }
  return out;
}

TEST(DemoSuite, SameSeedAndScaleGiveTheSameSuite) {
  testing::TempDir dir;
  auto a = host::sqlite::OpenSuiteDatabase(dir.path() / "a");
  auto b = host::sqlite::OpenSuiteDatabase(dir.path() / "b");
  auto c = host::sqlite::OpenSuiteDatabase(dir.path() / "c");
  DemoOptions opt;
  opt.articles = 500;
  opt.seed = 42;
  opt.today = "2026-03-01";
  BuildDemoSuite(a, opt);
  BuildDemoSuite(b, opt);
  BuildDemoSuite(b, opt);  // building again replaces, never adds
  opt.seed = 43;
  BuildDemoSuite(c, opt);
  std::string da = Dump(a);
  EXPECT_EQ(da, Dump(b));
  EXPECT_NE(da, Dump(c));
}

TEST(DemoSuite, DataIsConsistent) {
  testing::TempDir dir;
  auto db = host::sqlite::OpenSuiteDatabase(dir.path() / "home");
  DemoOptions opt;
  opt.articles = 1500;
  opt.today = "2026-03-01";
  opt.picture_folder = dir.path() / "pictures";
  int64_t last_progress = 0;
  opt.progress = [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, 1500);
    EXPECT_GT(done, last_progress);
    last_progress = done;
  };
  DemoCounts n = BuildDemoSuite(db, opt);
  EXPECT_EQ(last_progress, 1500);
  EXPECT_EQ(n.articles, 1500);

  // Every bar code is a valid, unique EAN-13 and every GLN is valid.
  auto codes = db.Prepare("SELECT code FROM barcodes");
  int64_t count = 0;
  while (codes.Step()) {
    ASSERT_TRUE(host::EanCheck(codes.Text(0))) << codes.Text(0);
    ASSERT_EQ(codes.Text(0).size(), 13u);
    ++count;
  }
  EXPECT_EQ(count, n.barcodes);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(DISTINCT code) FROM barcodes"), n.barcodes);
  auto glns = db.Prepare("SELECT gln FROM branches");
  while (glns.Step()) EXPECT_TRUE(host::EanCheck(glns.Text(0))) << glns.Text(0);

  // References resolve: size runs, goods groups, suppliers, price ranges within the run.
  EXPECT_EQ(
      db.QueryInt("SELECT COUNT(*) FROM articles a LEFT JOIN size_runs r ON r.id = a.size_run_id "
                  "WHERE r.id IS NULL"),
      0);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM articles a LEFT JOIN goods_groups g ON "
                        "g.number = a.goods_group_no WHERE g.number IS NULL"),
            0);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM articles a LEFT JOIN business_partners p ON "
                        "p.partner_no = a.supplier_partner_no WHERE p.partner_no IS NULL"),
            0);
  EXPECT_EQ(
      db.QueryInt("SELECT COUNT(*) FROM prices p JOIN articles a ON a.id = p.article_id WHERE "
                  "p.last_position > (SELECT MAX(position) FROM size_run_positions s "
                  "WHERE s.size_run_id = a.size_run_id)"),
      0);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM articles a WHERE NOT EXISTS (SELECT 1 FROM prices p "
                        "WHERE p.article_id = a.id AND p.price_kind = 'retail')"),
            0);
  // Some articles have no stock, and the types that terminal exports leave out occur.
  EXPECT_GT(db.QueryInt("SELECT COUNT(*) FROM articles a WHERE NOT EXISTS (SELECT 1 FROM stock s "
                        "WHERE s.article_id = a.id)"),
            0);
  EXPECT_GT(db.QueryInt("SELECT COUNT(*) FROM articles WHERE type_code NOT IN ('1','5','6','9')"),
            0);
  EXPECT_EQ(WithCheckDigit("400638133393"), "4006381333931");

  // Shipments lie around the day, some outside the terminal's period; pictures load.
  EXPECT_EQ(
      db.QueryInt(
          "SELECT COUNT(*) FROM shipments WHERE date NOT BETWEEN '2025-12-31' AND '2026-03-31'"),
      2);
  EXPECT_GT(db.QueryInt(
                "SELECT COUNT(*) FROM shipments WHERE date BETWEEN '2025-12-31' AND '2026-03-31'"),
            0);
  EXPECT_EQ(n.pictures, 1000);
  host::sqlite::SqliteTables tables(db);
  auto pics = tables.ArticlePictures();
  pics->Open();
  ASSERT_TRUE(pics->First());
  host::TLeadGraphic g;
  g.LoadFromFile(pics->Current().image_file);
  EXPECT_GT(g.Width(), 0);
}

}  // namespace
}  // namespace vela::tools
