// The sales journal on the SQLite suite: the reader by date and the grouped reads, against a
// small journal whose sums are worked out by hand below.
#include <gtest/gtest.h>

#include <optional>

#include "host/Tables.h"
#include "host/sqlite/SqliteTables.h"
#include "host/sqlite/Suite.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

// The defaults let a short initializer leave net value, article, currency and price change absent.
struct Line {
  int64_t id;
  const char* date;
  const char* time;
  int branch, till, receipt;
  const char* flag;
  double value;
  int quantity;
  // nullopt is written as an empty FieldValue, so the line has no net value.
  std::optional<double> net = std::nullopt;
  int64_t article = 0;  // 0: none
  const char* currency = nullptr;
  double price_change = 0;
};

// Written out of journal order, so that the reader's order is the suite's doing.
const Line kLines[] = {
    {12, "2026-03-04", "11:00:00", 1, 11, 5, " ", 100.00, 1},
    {1, "2026-03-02", "09:00:00", 1, 11, 1, " ", 10.125, 1, 8.51, 100},
    {2, "2026-03-02", "09:15:00", 1, 11, 1, " ", 10.125, 1, std::nullopt, 101},
    {3, "2026-03-02", "09:59:59", 1, 12, 1, "F", 5.00, 2, 4.20, 100, nullptr, -1.5},
    {4, "2026-03-02", "10:00:00", 1, 11, 1, "K", 1.00, 1, std::nullopt, 100},
    {5, "2026-03-02", "19:59:59", 1, 11, 2, " ", -10.125, -1, std::nullopt, 100},
    {6, "2026-03-02", "20:00:00", 1, 11, 3, " ", 3.00, 1, std::nullopt, 100},
    {7, "2026-03-02", "09:30:00", 1, 11, 4, "N", 7.00, 1},
    {8, "2026-03-02", "09:10:00", 2, 21, 1, " ", 2.50, 1, std::nullopt, 0, "CHF"},
    {9, "2026-03-02", "12:00:00", 3, 31, 1, " ", 4.00, 1},
    {11, "2026-03-03", "08:59:59", 2, 21, 7, " ", 6.00, 1},
    {10, "2026-03-03", "09:05:00", 1, 11, 1, " ", 1.50, 1},
    // Receipts whose numbers would run together as text, and negative till numbers.
    {13, "2026-03-05", "10:00:00", 4, 1, 23, " ", 1.00, 1},
    {14, "2026-03-05", "10:30:00", 4, 12, 3, " ", 1.00, 1},
    {15, "2026-03-05", "10:00:00", 5, -1, -1, " ", 1.00, 1},
    {16, "2026-03-05", "10:10:00", 5, 0, -1, " ", 1.00, 1},
};

class JournalTest : public ::testing::Test {
 protected:
  // Every line gets the same client code, position 1, record kind A9, size position 0 and cost
  // value 2.0. The cost sum test relies on that 2.0: article 100 has five lines, 5 × 2.0 = 10.0.
  void SetUp() override {
    auto w = suite.host().Admin().BeginWrite();
    FamilyWriter& out = w->Family(
        "sales_journal",
        {"id", "client_code", "date", "time", "till_no", "receipt_no", "position", "branch_no",
         "record_kind", "booking_flag", "size_position", "cost_value", "sales_value", "net_value",
         "price_change_amount", "quantity", "article_id", "currency_code"});
    for (const Line& l : kLines) {
      out.Write({l.id, "01", l.date, l.time, l.till, l.receipt, 1, l.branch, "A9", l.flag, 0, 2.0,
                 l.value, l.net ? FieldValue(*l.net) : FieldValue(), l.price_change, l.quantity,
                 l.article ? FieldValue(l.article) : FieldValue(),
                 l.currency ? FieldValue(l.currency) : FieldValue()});
    }
    w->Commit();
  }

  // Drains the grouped reader into a vector in the order it delivers the groups.
  std::vector<SalesGroup> Rows(const SalesQuery& q) {
    std::vector<SalesGroup> out;
    for (auto rows = suite.host().Data().SalesGrouped(q); rows->Next();)
      out.push_back(rows->Current());
    return out;
  }

  testing::TempSuite suite;
};

TEST_F(JournalTest, ReaderGoesByDateInJournalOrder) {
  auto rd = suite.host().Data().SalesJournal();
  rd->Open();
  std::vector<int64_t> ids;
  for (bool ok = rd->First(); ok; ok = rd->Next()) ids.push_back(rd->Current().id);
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

  // Both bounds are inclusive: 3 March gives 10 and 11, 4 March gives 12.
  rd->SetRange({std::string("2026-03-03")}, {std::string("2026-03-04")});
  ids.clear();
  for (bool ok = rd->First(); ok; ok = rd->Next()) ids.push_back(rd->Current().id);
  EXPECT_EQ(ids, (std::vector<int64_t>{10, 11, 12}));

  // Find takes the key as date and id.
  ASSERT_TRUE(rd->Find({std::string("2026-03-03"), int64_t{11}}));
  const SalesLine& l = rd->Current();
  EXPECT_EQ(l.time, "08:59:59");
  EXPECT_EQ(l.branch_no, 2);
  EXPECT_EQ(l.till_no, 21);
  EXPECT_EQ(l.receipt_no, 7);
  EXPECT_EQ(l.booking_flag, " ");
  EXPECT_EQ(l.record_kind, "A9");
  EXPECT_DOUBLE_EQ(l.sales_value, 6.0);
  EXPECT_FALSE(l.net_value);
  EXPECT_EQ(l.article_id, 0);
  rd->ClearRange();
  ASSERT_TRUE(rd->Find({std::string("2026-03-02"), int64_t{1}}));
  EXPECT_EQ(rd->Current().net_value, 8.51);
}

// The light read of one record kind: the period in journal order, only lines of the kind, the
// columns as written (absent numbers 0, absent texts empty), malformed dates refused.
TEST_F(JournalTest, LinesOfOneKindInJournalOrder) {
  {
    auto w = suite.host().Admin().BeginWrite();
    FamilyWriter& out = w->Family("sales_journal", {"id",
                                                    "client_code",
                                                    "date",
                                                    "time",
                                                    "till_no",
                                                    "receipt_no",
                                                    "position",
                                                    "branch_no",
                                                    "salesperson_no",
                                                    "record_kind",
                                                    "booking_flag",
                                                    "reference_kind",
                                                    "ref_till_no",
                                                    "ref_receipt_no",
                                                    "ref_position",
                                                    "article_id",
                                                    "article_number",
                                                    "goods_group_system",
                                                    "goods_group_no",
                                                    "size_position",
                                                    "cost_value",
                                                    "sales_value",
                                                    "quantity"});
    out.Write({30,          "01",   "2026-03-03", "12:34:56", 12,   77,   2, 3,
               42,          "A9",   "N",          2,          11,   5,    1, int64_t{900001},
               "100100001", "WGS2", "1101",       4,          1.25, -9.5, -1});
    out.Write({31,
               "01",
               "2026-03-03",
               "12:40:00",
               12,
               78,
               1,
               3,
               FieldValue(),
               "B1",
               " ",
               FieldValue(),
               FieldValue(),
               FieldValue(),
               FieldValue(),
               FieldValue(),
               FieldValue(),
               FieldValue(),
               FieldValue(),
               0,
               0.0,
               0.0,
               1});
    w->Commit();
  }
  auto ids = [&](const std::string& from, const std::string& to, const std::string& kind) {
    std::vector<int64_t> out;
    for (auto rows = suite.host().Data().SalesLinesOfKind(from, to, kind); rows->Next();)
      out.push_back(rows->Current().id);
    return out;
  };
  EXPECT_EQ(ids("2026-03-03", "2026-03-04", "A9"), (std::vector<int64_t>{10, 11, 30, 12}));
  EXPECT_EQ(ids("2026-03-03", "2026-03-03", "B1"), (std::vector<int64_t>{31}));
  EXPECT_TRUE(ids("2026-03-07", "2026-03-31", "A9").empty());

  auto rows = suite.host().Data().SalesLinesOfKind("2026-03-03", "2026-03-03", "B1");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->Current().salesperson_no, 0);
  EXPECT_EQ(rows->Current().article_id, 0);
  EXPECT_EQ(rows->Current().article_number, "");
  EXPECT_EQ(rows->Current().reference_kind, 0);

  // The third A9 line of 3 March is id 30, after 10 and 11.
  rows = suite.host().Data().SalesLinesOfKind("2026-03-03", "2026-03-03", "A9");
  ASSERT_TRUE(rows->Next());
  ASSERT_TRUE(rows->Next());
  ASSERT_TRUE(rows->Next());
  const SalesLineView& l = rows->Current();
  EXPECT_EQ(l.id, 30);
  EXPECT_EQ(l.date, "2026-03-03");
  EXPECT_EQ(l.time, "12:34:56");
  EXPECT_EQ(l.till_no, 12);
  EXPECT_EQ(l.receipt_no, 77);
  EXPECT_EQ(l.branch_no, 3);
  EXPECT_EQ(l.salesperson_no, 42);
  EXPECT_EQ(l.booking_flag, "N");
  EXPECT_EQ(l.reference_kind, 2);
  EXPECT_EQ(l.ref_till_no, 11);
  EXPECT_EQ(l.ref_receipt_no, 5);
  EXPECT_EQ(l.ref_position, 1);
  EXPECT_EQ(l.article_id, 900001);
  EXPECT_EQ(l.article_number, "100100001");
  EXPECT_EQ(l.goods_group_system, "WGS2");
  EXPECT_EQ(l.goods_group_no, "1101");
  EXPECT_EQ(l.size_position, 4);
  EXPECT_DOUBLE_EQ(l.cost_value, 1.25);
  EXPECT_DOUBLE_EQ(l.sales_value, -9.5);
  EXPECT_EQ(l.quantity, -1);
  EXPECT_FALSE(rows->Next());

  // A month without its leading zero and day 32 are both refused before any reading.
  EXPECT_THROW(suite.host().Data().SalesLinesOfKind("2026-3-3", "2026-03-04", "A9"), InvalidInput);
  EXPECT_THROW(suite.host().Data().SalesLinesOfKind("2026-03-03", "2026-03-32", "A9"),
               InvalidInput);
}

// Footfall-like: per branch, day and hour within a window, booked lines only.
TEST_F(JournalTest, GroupsByBranchDayAndHourWithReceipts) {
  SalesQuery q;
  q.from_date = "2026-03-02";
  q.to_date = "2026-03-03";
  q.branches = {2, 1};
  q.from_time = "09:00:00";
  q.to_time = "20:00:00";
  q.booking_flags = {" ", "F", "K"};
  auto rows = Rows(q);
  struct Want {
    int branch;
    const char* date;
    int hour;
    double value;
    int64_t cents, quantity, receipts, lines;
  };
  // 09:00 counts and 20:00 does not; the not booked line 7 does not count; lines 1 and 2 are one
  // receipt, which counts again in the next hour (line 4); 10.125 is 1013 cents per line.
  const Want want[] = {{1, "2026-03-02", 9, 25.25, 2526, 4, 2, 3},
                       {1, "2026-03-02", 10, 1.00, 100, 1, 1, 1},
                       {1, "2026-03-02", 19, -10.125, -1013, -1, 1, 1},
                       {1, "2026-03-03", 9, 1.50, 150, 1, 1, 1},
                       {2, "2026-03-02", 9, 2.50, 250, 1, 1, 1}};
  // Rows come by branch, then date, then hour, though the query names branch 2 first.
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].branch_no, want[i].branch);
    EXPECT_EQ(rows[i].date, want[i].date);
    EXPECT_EQ(rows[i].hour, want[i].hour);
    EXPECT_DOUBLE_EQ(rows[i].sales_value, want[i].value);
    EXPECT_EQ(rows[i].sales_cents, want[i].cents);
    EXPECT_EQ(rows[i].quantity, want[i].quantity);
    EXPECT_EQ(rows[i].receipts, want[i].receipts);
    EXPECT_EQ(rows[i].lines, want[i].lines);
  }
  // The convenience form covers all hours and flags of the branches.
  std::vector<SalesGroup> plain;
  for (auto r = suite.host().Data().SalesByBranchDayHour("2026-03-02", "2026-03-02", {2});
       r->Next();)
    plain.push_back(r->Current());
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].hour, 9);
  EXPECT_DOUBLE_EQ(plain[0].sales_value, 2.50);
}

TEST_F(JournalTest, OtherGroupingsAndFilters) {
  struct Case {
    const char* name;
    SalesQuery query;
    // branch, date, hour, article, currency, value, quantity, receipts
    std::vector<std::tuple<int, std::string, int, int64_t, std::string, double, int64_t, int64_t>>
        want;
  };
  auto query = [](auto fill) {
    SalesQuery q;
    fill(q);
    return q;
  };
  const Case cases[] = {
      {"per branch over every day: a receipt is one of its day",
       query([](SalesQuery& q) {
         q.by_date = q.by_hour = false;
         q.excluded_branches = {3, 4, 5};
       }),
       {{1, "", 0, 0, "", 127.625, 8, 7}, {2, "", 0, 0, "", 8.50, 2, 2}}},
      {"receipt numbers that run together as text stay apart",
       query([](SalesQuery& q) {
         // Till 1 receipt 23 and till 12 receipt 3 would both read "123" if joined as text.
         q.by_date = q.by_hour = false;
         q.branches = {4};
       }),
       {{4, "", 0, 0, "", 2.0, 2, 2}}},
      {"negative till and receipt numbers stay apart within a day",
       query([](SalesQuery& q) {
         // Till -1 and till 0 each have a receipt -1, and they count as two receipts.
         q.by_hour = false;
         q.branches = {5};
       }),
       {{5, "2026-03-05", 0, 0, "", 2.0, 2, 2}}},
      {"per currency on one day",
       query([](SalesQuery& q) {
         q.by_branch = q.by_date = q.by_hour = false;
         q.by_currency = true;
         q.from_date = q.to_date = "2026-03-02";
       }),
       {{0, "", 0, 0, "", 30.125, 7, 6}, {0, "", 0, 0, "CHF", 2.50, 1, 1}}},
      {"per article of a branch on one day",
       query([](SalesQuery& q) {
         q.by_date = q.by_hour = false;
         q.by_article = true;
         q.branches = {1};
         q.from_date = q.to_date = "2026-03-02";
       }),
       {{1, "", 0, 0, "", 7.00, 1, 1},
        {1, "", 0, 100, "", 9.00, 4, 4},
        {1, "", 0, 101, "", 10.125, 1, 1}}},
      {"everything in one row",
       query([](SalesQuery& q) {
         q.by_branch = q.by_date = q.by_hour = false;
         q.from_date = "2026-03-04";
       }),
       {{0, "", 0, 0, "", 104.0, 5, 5}}},
      {"nothing in the period gives no row",
       query([](SalesQuery& q) {
         // An empty period yields no row at all, not a row of zeros.
         q.by_branch = q.by_date = q.by_hour = false;
         q.from_date = "2027-01-01";
       }),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = Rows(c.query);
    ASSERT_EQ(rows.size(), c.want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& [branch, date, hour, article, currency, value, quantity, receipts] = c.want[i];
      EXPECT_EQ(rows[i].branch_no, branch);
      EXPECT_EQ(rows[i].date, date);
      EXPECT_EQ(rows[i].hour, hour);
      EXPECT_EQ(rows[i].article_id, article);
      EXPECT_EQ(rows[i].currency_code, currency);
      EXPECT_DOUBLE_EQ(rows[i].sales_value, value);
      EXPECT_EQ(rows[i].quantity, quantity);
      EXPECT_EQ(rows[i].receipts, receipts);
    }
  }
}

TEST_F(JournalTest, SumsTheValuesLimitPlanningNeedsWhenAsked) {
  SalesQuery q;
  q.by_date = q.by_hour = false;
  q.by_article = true;
  q.branches = {1};
  q.from_date = q.to_date = "2026-03-02";
  auto plain = Rows(q);
  // Only with this flag are cost, net value, lines without net value and price change summed.
  // Sales value and receipts stay the same either way.
  q.sum_cost_and_net = true;
  auto rows = Rows(q);
  ASSERT_EQ(rows.size(), 3u);
  const SalesGroup& a = rows[1];  // article 100: lines 1, 3, 4, 5, 6
  EXPECT_EQ(a.article_id, 100);
  EXPECT_DOUBLE_EQ(a.cost_value, 10.0);
  EXPECT_DOUBLE_EQ(a.net_value, 8.51 + 4.20);
  EXPECT_EQ(a.lines_without_net_value, 3);
  EXPECT_DOUBLE_EQ(a.price_change_amount, -1.5);
  EXPECT_EQ(a.lines, 5);
  ASSERT_EQ(plain.size(), 3u);
  // Without the flag the extra sums stay 0.
  EXPECT_EQ(plain[1].cost_value, 0);
  EXPECT_EQ(plain[1].lines_without_net_value, 0);
  EXPECT_DOUBLE_EQ(plain[1].sales_value, a.sales_value);
  EXPECT_EQ(plain[1].receipts, a.receipts);
}

TEST_F(JournalTest, MalformedQueriesAreRefused) {
  // Each case leaves every other field at its default and spoils one date or time.
  const std::pair<const char*, void (*)(SalesQuery&)> cases[] = {
      {"date without leading zeros", [](SalesQuery& q) { q.from_date = "2026-3-2"; }},
      {"month 13", [](SalesQuery& q) { q.to_date = "2026-13-01"; }},
      {"time without seconds", [](SalesQuery& q) { q.from_time = "09:00"; }},
      {"hour 25", [](SalesQuery& q) { q.to_time = "25:00:00"; }},
      {"after midnight", [](SalesQuery& q) { q.to_time = "24:00:01"; }},
  };
  for (const auto& [name, fill] : cases) {
    SCOPED_TRACE(name);
    SalesQuery q;
    fill(q);
    EXPECT_THROW(suite.host().Data().SalesGrouped(q), InvalidInput);
  }
  SalesQuery whole_day;
  // 24:00:00 is accepted as the end of the window and keeps every line, like the default query.
  whole_day.from_time = "00:00:00";
  whole_day.to_time = "24:00:00";
  EXPECT_EQ(Rows(whole_day).size(), Rows(SalesQuery{}).size());
}

// Cancelled receipts are left out by till and receipt number; cents come from each value's
// decimal form (1.005 is 101 cents, -0.145 is -15, not the binary product's 100 and -14); the
// first journal line of each group tells the order in which the journal reaches the groups.
TEST_F(JournalTest, CancelledReceiptsCentsAndFirstLines) {
  {
    auto w = suite.host().Admin().BeginWrite();
    // Cancelled receipts are keyed by till and receipt only, so 11/1 is left out on whichever day
    // it appears.
    w->Family("cancelled_receipts", {"till_no", "receipt_no"}).Write({11, 1});
    FamilyWriter& out =
        w->Family("sales_journal", {"id", "client_code", "date", "time", "till_no", "receipt_no",
                                    "position", "branch_no", "record_kind", "booking_flag",
                                    "size_position", "cost_value", "sales_value", "quantity"});
    out.Write({40, "01", "2026-03-06", "10:00:00", 61, 1, 1, 6, "A9", " ", 0, 0.0, 1.005, 1});
    out.Write({41, "01", "2026-03-06", "10:10:00", 61, 2, 1, 6, "A9", " ", 0, 0.0, -0.145, -1});
    out.Write({39, "01", "2026-03-06", "11:00:00", 61, 3, 1, 6, "A9", " ", 0, 0.0, 1.0, 1});
    w->Commit();
  }
  SalesQuery q;
  q.from_date = "2026-03-02";
  q.to_date = "2026-03-02";
  q.branches = {1};
  q.by_hour = false;
  q.without_cancelled_receipts = true;
  // Branch 1 on 2 March without till 11's receipt 1 (ids 1, 2, 4): ids 3, 5, 6, 7 (receipts
  // 12/1, 11/2, 11/3, 11/4).
  auto rows = Rows(q);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].lines, 4);
  EXPECT_EQ(rows[0].receipts, 4);
  EXPECT_EQ(rows[0].first_line_id, 3);
  q.without_cancelled_receipts = false;
  EXPECT_EQ(Rows(q)[0].lines, 7);
  EXPECT_EQ(Rows(q)[0].first_line_id, 1);

  SalesQuery cents;
  cents.from_date = cents.to_date = "2026-03-06";
  rows = Rows(cents);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].hour, 10);
  EXPECT_EQ(rows[0].sales_cents, 101 - 15);
  EXPECT_EQ(rows[0].first_line_id, 40);
  EXPECT_EQ(rows[1].first_line_id, 39);
}

// The period is read through the date index, not by scanning the journal.
TEST_F(JournalTest, ThePeriodIsReadThroughTheDateIndex) {
  SalesQuery q;
  q.from_date = "2026-03-02";
  q.to_date = "2026-03-03";
  q.branches = {1, 2};
  // The statement's text and its parameters are built without running them, so the plan can be
  // asked for.
  auto statement = sqlite::SalesGroupedSql(q);
  auto db = sqlite::OpenSuiteDatabase(suite.home());
  // The parameters are bound 1-based in their order. Column 3 of EXPLAIN QUERY PLAN is the detail
  // text.
  auto plan = db.Prepare("EXPLAIN QUERY PLAN " + statement.sql);
  for (size_t i = 0; i < statement.params.size(); ++i)
    plan.BindValue(static_cast<int>(i + 1), statement.params[i]);
  std::string text;
  while (plan.Step()) text += plan.Text(3) + "\n";
  // A SEARCH on the primary key's date range is expected; a SCAN of the journal would not match.
  EXPECT_NE(text.find("SEARCH sales_journal USING PRIMARY KEY (date>? AND date<?)"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace vela::host
