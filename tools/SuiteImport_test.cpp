#include "tools/SuiteImport.h"

#include <gtest/gtest.h>

#include <tuple>

#include "host/testing/TempSuite.h"

namespace vela::tools {
namespace {

// The example interchange file kept with the project's documentation.
std::filesystem::path ExampleFile() {
  return std::filesystem::path(VELA_SOURCE_DIR) / "docs" / "suite-example.json";
}

// One field of every record of a family, as text.
std::vector<std::string> FieldOf(host::Host& suite, const std::string& family,
                                 const std::string& field) {
  size_t col = 0;
  for (const auto& f : suite.Admin().Families()) {
    if (f.name != family) continue;
    while (col < f.fields.size() && f.fields[col].name != field) ++col;
  }
  std::vector<std::string> out;
  suite.Admin().ReadFamily(family, [&](std::span<const host::FieldValue> rec) {
    const auto& v = rec[col].Get();
    out.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?");
  });
  return out;
}

int64_t Count(host::Reader<host::Branch>& rd) {
  int64_t n = 0;
  rd.Open();
  for (bool ok = rd.First(); ok; ok = rd.Next()) ++n;
  rd.Close();
  return n;
}

TEST(SuiteImport, ExampleFileImportsAndReadsBackInKeyOrder) {
  testing::TempSuite suite;
  ImportResult r = ImportSuiteFile(suite.host(), ExampleFile());
  EXPECT_TRUE(r.skipped_families.empty());
  EXPECT_GT(r.records, 50u);

  host::Tables& tables = suite.host().Data();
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
  EXPECT_EQ(FieldOf(suite.host(), "folders", "path"),
            std::vector<std::string>{
                (ExampleFile().parent_path() / "out/MDEData").lexically_normal().string()});
  auto sp = suite.host().Params().Get("MDEPREIA");
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->value, "1");
  // The example's sales: one receipt of two lines in branch 1, a return in branch 2.
  std::vector<std::tuple<int, int64_t, int64_t, int64_t>> sales;
  for (auto rows = tables.SalesByBranchDayHour("2026-03-02", "2026-03-02", {}); rows->Next();) {
    const auto& g = rows->Current();
    sales.emplace_back(g.branch_no, g.sales_cents, g.quantity, g.receipts);
  }
  EXPECT_EQ(sales, (std::vector<std::tuple<int, int64_t, int64_t, int64_t>>{{1, 9490, 2, 1},
                                                                            {2, -8995, -1, 1}}));
  // The suite's services see the imported program context at once.
  EXPECT_EQ(suite.host().Context().ContextText(), "VELA");
  EXPECT_EQ(suite.host().Context().Title(), "Muster Schuh GmbH");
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
      {R"({"sales_journal":[{"id":1,"client_code":"01","date":"2026-03-02","time":"9:12","till_no":1,"receipt_no":1,"position":1,"branch_no":1,"record_kind":"A9","booking_flag":" ","size_position":0,"cost_value":1,"sales_value":2,"quantity":1}]})",
       "sales_journal[0].time: expected a time HH:MM:SS"},
      {R"({"sales_journal":[{"id":1,"client_code":"01","date":"2026-03-02","time":"09:12:00","till_no":1,"receipt_no":1,"position":1,"branch_no":1,"record_kind":"A9","booking_flag":"FK","size_position":0,"cost_value":1,"sales_value":2,"quantity":1}]})",
       "sales_journal[0].booking_flag: expected exactly one character"},
  };
  testing::TempSuite suite;
  const auto& dir = suite.dir();
  ImportSuiteFile(suite.host(), ExampleFile());
  auto count = [&] { return Count(*suite.host().Data().Branches()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ImportSuiteJson(suite.host(), c.json, dir);
      ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
    EXPECT_EQ(count(), 2);
  }
  // An error in a later family rolls back the earlier families of the same file.
  EXPECT_THROW(
      ImportSuiteJson(suite.host(),
                      R"({"clients":[{"client_no":2,"partner_no":1,"code":"02","name":"Zwei"}],
                                   "staff":[{"partner_no":1}]})",
                      dir),
      ImportError);
  auto clients = suite.host().Data().Clients();
  clients->Open();
  EXPECT_FALSE(clients->Find({int64_t{2}}));
}

TEST(SuiteImport, SameKeyReplacesAndUnknownFamiliesAreReported) {
  testing::TempSuite suite;
  const auto& dir = suite.dir();
  auto r = ImportSuiteJson(suite.host(),
                           R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1}],
                               "tills":[{"till_no":1,"name":"Kasse 1"}]})",
                           dir);
  EXPECT_EQ(r.skipped_families, std::vector<std::string>{"tills"});
  ImportSuiteJson(suite.host(), R"({"branches":[{"branch_no":3,"name":"Ost neu","client_no":1}]})",
                  dir);
  EXPECT_EQ(FieldOf(suite.host(), "branches", "name"), std::vector<std::string>{"Ost neu"});

  // A journal line whose id exists already replaces the stored one, also on another day.
  const std::string line =
      R"("client_code":"01","time":"10:00:00","till_no":1,"receipt_no":7,"position":1,)"
      R"("branch_no":3,"record_kind":"A9","booking_flag":" ","size_position":0,)"
      R"("cost_value":1.5,"quantity":1)";
  ImportSuiteJson(
      suite.host(),
      R"({"sales_journal":[{"id":5,"date":"2026-03-01","sales_value":2.5,)" + line + "}]}", dir);
  ImportSuiteJson(
      suite.host(),
      R"({"sales_journal":[{"id":5,"date":"2026-03-02","sales_value":3.5,)" + line + "}]}", dir);
  auto journal = suite.host().Data().SalesJournal();
  journal->Open();
  ASSERT_TRUE(journal->First());
  EXPECT_EQ(journal->Current().date, "2026-03-02");
  EXPECT_EQ(journal->Current().sales_value, 3.5);
  EXPECT_FALSE(journal->Next());
  journal->Close();

  // Picture files are named relative to the interchange file; shipments read by date.
  ImportSuiteJson(
      suite.host(),
      R"({"article_pictures":[{"id":7,"article_id":1,"seq":1,"file_name":"a.jpg","image_file":"pics/a.jpg"}],
                          "shipments":[{"shipment_no":"S2","date":"2026-02-01"},{"shipment_no":"S1","date":"2026-03-01"}]})",
      dir);
  host::Tables& tables = suite.host().Data();
  auto pics = tables.ArticlePictures();
  pics->Open();
  ASSERT_TRUE(pics->Find({int64_t{1}}));
  EXPECT_EQ(pics->Current().image_file, (dir / "pics/a.jpg").string());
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
