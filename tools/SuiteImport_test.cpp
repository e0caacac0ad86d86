#include "tools/SuiteImport.h"

#include <gtest/gtest.h>

#include "host/sqlite/SqliteTables.h"
#include "host/sqlite/Suite.h"
#include "host/testing/TempSuite.h"

namespace vela::tools {
namespace {

// The example interchange file kept with the project's documentation.
std::filesystem::path ExampleFile() {
  return std::filesystem::path(VELA_SOURCE_DIR) / "docs" / "suite-example.json";
}

TEST(SuiteImport, ExampleFileImportsAndReadsBackInKeyOrder) {
  testing::TempDir dir;
  auto db = host::sqlite::OpenSuiteDatabase(dir.path() / "home");
  ImportResult r = ImportSuiteFile(db, ExampleFile());
  EXPECT_TRUE(r.skipped_families.empty());
  EXPECT_GT(r.records, 50u);

  host::sqlite::SqliteTables tables(db);
  auto branches = tables.Branches();
  branches->Open();
  ASSERT_TRUE(branches->First());
  EXPECT_EQ(branches->Current().name, "Filiale Nord");
  EXPECT_EQ(branches->Current().address.postcode, "12345");
  ASSERT_TRUE(branches->Next());
  EXPECT_EQ(branches->Current().name, "Filiale Süd");
  EXPECT_FALSE(branches->Next());

  auto articles = tables.Articles();
  articles->Open();
  std::vector<int64_t> ids;
  for (bool ok = articles->First(); ok; ok = articles->Next())
    ids.push_back(articles->Current().id);
  EXPECT_EQ(ids, (std::vector<int64_t>{1001, 1002, 1003}));
  ASSERT_TRUE(articles->Find({int64_t{1002}}));
  EXPECT_EQ(articles->Current().features[0], "schwarz");
  EXPECT_EQ(articles->Current().type_code, "1");

  auto run = tables.LoadSizeRun("101");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->FirstPosition(), 1);
  EXPECT_EQ(run->LastPosition(), 5);
  EXPECT_EQ(run->At(3)->size_number, 40);

  auto prices = tables.Prices();
  prices->Open();
  prices->SetRange({int64_t{1002}, int64_t{0}, std::string("retail")},
                   {int64_t{1002}, int64_t{0}, std::string("retail")});
  std::vector<double> amounts;
  for (bool ok = prices->First(); ok; ok = prices->Next())
    amounts.push_back(prices->Current().amount);
  EXPECT_EQ(amounts, (std::vector<double>{89.95, 94.95}));

  // Relative folder paths are resolved against the file's folder.
  auto st = db.Prepare("SELECT path FROM folders WHERE name = 'MDEData'");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Text(0), (ExampleFile().parent_path() / "out/MDEData").lexically_normal().string());
  auto sp = db.Prepare("SELECT value FROM system_parameters WHERE key = 'MDEPREIA'");
  ASSERT_TRUE(sp.Step());
  EXPECT_EQ(sp.Text(0), "1");
}

TEST(SuiteImport, BadFileChangesNothingAndSaysWhere) {
  struct Case {
    const char* json;
    const char* where;
  };
  const Case cases[] = {
      {R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1},{"branch_no":"4","name":"X","client_no":1}]})",
       "branches[1].branch_no: expected an integer"},
      {R"({"branches":[{"branch_no":3,"client_no":1}]})", "branches[0].name: is required"},
      {R"({"articles":[{"id":1,"article_number":"1","type_code":"12","goods_group_no":"1","size_run_id":"000"}]})",
       "articles[0].type_code: expected exactly one character"},
      {R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1,"colour":"red"}]})",
       "branches[0].colour: unknown field"},
      {R"({"vat_rates":[{"country":"DE","vat_code":1,"valid_from":"2023-02-30","rate":19}]})",
       "vat_rates[0].valid_from: expected a date"},
      {R"({"branches":[{"branch_no":40000,"name":"Ost","client_no":1}]})",
       "branches[0].branch_no: integer out of range"},
      {R"({"branches":[{"branch_no":0,"name":"Ost","client_no":1}]})",
       "branches[0]: rejected by the database"},
      {R"({"system_parameters":[{"key":"MDEFILA","type":"bool","value":"yes"}]})",
       "system_parameters[0].value: expected true or false"},
      {R"({"prices":[{"article_id":1,"branch_no":0,"price_kind":"retail","first_position":1,"last_position":1,"amount":"9.95"}]})",
       "prices[0].amount: expected a number"},
      {R"({"branches":{"branch_no":1}})", "branches[0]: expected a list of records"},
      {R"({"branches":[}])", "not a valid JSON file"},
      {R"({"article_pictures":[{"id":1,"article_id":1,"seq":1,"file_name":"a.jpg","image_file":"a.jpg","image_data":"AAAA"}]})",
       "article_pictures[0].image_data: stored data cannot come from the interchange file"},
      {R"({"article_pictures":[{"id":1,"article_id":1,"seq":1,"file_name":"a.jpg"}]})",
       "article_pictures[0].image_file: is required"},
  };
  testing::TempDir dir;
  auto db = host::sqlite::OpenSuiteDatabase(dir.path() / "home");
  ImportSuiteFile(db, ExampleFile());
  auto count = [&] { return db.QueryInt("SELECT COUNT(*) FROM branches").value_or(-1); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ImportSuiteJson(db, c.json, dir.path());
      ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
    EXPECT_EQ(count(), 2);
  }
  // An error in a later family rolls back the earlier families of the same file.
  EXPECT_THROW(
      ImportSuiteJson(db,
                      R"({"clients":[{"client_no":2,"partner_no":1,"code":"02","name":"Zwei"}],
                                   "staff":[{"partner_no":1}]})",
                      dir.path()),
      ImportError);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM clients WHERE client_no = 2"), 0);
}

TEST(SuiteImport, SameKeyReplacesAndUnknownFamiliesAreReported) {
  testing::TempDir dir;
  auto db = host::sqlite::OpenSuiteDatabase(dir.path() / "home");
  auto r = ImportSuiteJson(db,
                           R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1}],
                               "tills":[{"till_no":1,"name":"Kasse 1"}]})",
                           dir.path());
  EXPECT_EQ(r.skipped_families, std::vector<std::string>{"tills"});
  ImportSuiteJson(db, R"({"branches":[{"branch_no":3,"name":"Ost neu","client_no":1}]})",
                  dir.path());
  auto st = db.Prepare("SELECT name FROM branches");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Text(0), "Ost neu");
  EXPECT_FALSE(st.Step());

  // Picture files are named relative to the interchange file; shipments read by date.
  ImportSuiteJson(
      db,
      R"({"article_pictures":[{"id":7,"article_id":1,"seq":1,"file_name":"a.jpg","image_file":"pics/a.jpg"}],
                          "shipments":[{"shipment_no":"S2","date":"2026-02-01"},{"shipment_no":"S1","date":"2026-03-01"}]})",
      dir.path());
  host::sqlite::SqliteTables tables(db);
  auto pics = tables.ArticlePictures();
  pics->Open();
  ASSERT_TRUE(pics->Find({int64_t{1}}));
  EXPECT_EQ(pics->Current().image_file, (dir.path() / "pics/a.jpg").string());
  EXPECT_FALSE(pics->Current().has_data);
  auto ships = tables.Shipments();
  ships->Open();
  ships->SetRange({std::string("2026-01-01")}, {std::string("2026-02-28")});
  ASSERT_TRUE(ships->First());
  EXPECT_EQ(ships->Current().shipment_no, "S2");
  EXPECT_FALSE(ships->Next());
}

}  // namespace
}  // namespace vela::tools
