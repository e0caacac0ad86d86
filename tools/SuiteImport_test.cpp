/*
 * Tests the importer on the example file kept with the documentation and on many files it must
 * refuse. Each refused case checks that the error names its place. It also checks, by comparing a
 * snapshot or a count before and after, that nothing was written. Further tests cover paths
 * resolved against the file's folder, replacement of records whose key is stored, skipped
 * families, and a stream whose text never ends.
 */
#include "tools/SuiteImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <streambuf>
#include <tuple>

#include "host/testing/SuiteSnapshot.h"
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
  // col becomes the field's position in the family's field list, and each record's value at that
  // position is taken.
  size_t col = 0;
  for (const auto& f : suite.Admin().Families()) {
    if (f.name != family) continue;
    while (col < f.fields.size() && f.fields[col].name != field) ++col;
  }
  std::vector<std::string> out;
  suite.Admin().ReadFamily(family, [&](std::span<const host::FieldValue> rec) {
    const auto& v = rec[col].Get();
    // Any value not held as a string is reported as "?".
    out.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?");
  });
  return out;
}

int64_t Count(host::Reader<host::Branch>& rd) {
  int64_t n = 0;
  rd.Open();
  // Walks from First to the end, counting each record.
  for (bool ok = rd.First(); ok; ok = rd.Next()) ++n;
  rd.Close();
  return n;
}

TEST(SuiteImport, ExampleFileImportsAndReadsBackInKeyOrder) {
  testing::TempSuite suite;
  ImportResult r = ImportSuiteFile(suite.host(), ExampleFile());
  // The example holds only families this program keeps, and more than 50 records.
  EXPECT_TRUE(r.skipped_families.empty());
  EXPECT_GT(r.records, 50u);

  host::Tables& tables = suite.host().Data();
  auto branches = tables.Branches();
  // Branches come back in key order: Nord, then Süd, and no third.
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
  // Article ids read back ascending, 1001 to 1003.
  for (bool ok = articles->First(); ok; ok = articles->Next())
    ids.push_back(articles->Current().id);
  EXPECT_EQ(ids, (std::vector<int64_t>{1001, 1002, 1003}));
  ASSERT_TRUE(articles->Find({int64_t{1002}}));
  EXPECT_EQ(articles->Current().features[0], "schwarz");
  EXPECT_EQ(articles->Current().type_code, "1");

  // Size run "101" spans positions 1 to 5, with size number 40 at position 3.
  auto run = tables.LoadSizeRun("101");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->FirstPosition(), 1);
  EXPECT_EQ(run->LastPosition(), 5);
  EXPECT_EQ(run->At(3)->size_number, 40);

  auto prices = tables.Prices();
  prices->Open();
  // A range on one full key (article 1002, branch 0, retail); its two price records come back as
  // 89.95 then 94.95.
  prices->SetRange({int64_t{1002}, int64_t{0}, std::string("retail")},
                   {int64_t{1002}, int64_t{0}, std::string("retail")});
  std::vector<double> amounts;
  for (bool ok = prices->First(); ok; ok = prices->Next())
    amounts.push_back(prices->Current().amount);
  EXPECT_EQ(amounts, (std::vector<double>{89.95, 94.95}));

  // The example places no folder: exports go to the suite's own folders under VELA_HOME, not
  // next to the example file.
  EXPECT_TRUE(FieldOf(suite.host(), "folders", "path").empty());
  // With no folder record, the MDEData folder falls back to the suite's home.
  EXPECT_EQ(suite.host().FileSys().Folder("MDEData"), suite.home() / "MDEData");
  auto sp = suite.host().Params().Get("MDEPREIA");
  ASSERT_TRUE(sp);
  // A bool parameter is stored as "1" or "0" by the importer.
  EXPECT_EQ(sp->value, "1");
  // The example's sales: one receipt of two lines in branch 1, a return in branch 2.
  std::vector<std::tuple<int, int64_t, int64_t, int64_t>> sales;
  // Sales grouped per branch, day and hour for one day, with amounts in cents. 9490 is the
  // two-line receipt in branch 1, and -8995 is the return of one piece in branch 2.
  for (auto rows = tables.SalesByBranchDayHour("2026-03-02", "2026-03-02", {}); rows->Next();) {
    const auto& g = rows->Current();
    sales.emplace_back(g.branch_no, g.sales_cents, g.quantity, g.receipts);
  }
  EXPECT_EQ(sales, (std::vector<std::tuple<int, int64_t, int64_t, int64_t>>{{1, 9490, 2, 1},
                                                                            {2, -8995, -1, 1}}));
  // The suite's services see the imported program context at once.
  EXPECT_EQ(suite.host().Context().ContextText(), "VELA");
  EXPECT_EQ(suite.host().Context().Title(), "Muster Schuh GmbH");
  EXPECT_EQ(suite.host().Context().Data().short_date_format, "dd.mm.yyyy");

  // The families of the limit planning, the mobile apps, the staff planning and the web-shop
  // item, each read back whole.
  const std::pair<const char*, size_t> families[] = {
      {"seasons", 3},
      {"goods_group_assignments", 3},
      {"stock_movements", 2},
      {"currency_rates", 1},
      {"foreign_numbers", 2},
      {"tills", 3},
      {"working_time_journal", 2},
      {"variants", 2},
      {"remarks", 2},
      {"size_conversions", 2},
      {"alternative_numbers", 1},
      {"article_relations", 2},
      {"gtin_assignments", 1},
      {"sku_codes", 1},
      {"asins", 1},
      {"price_history", 1},
      {"delivery_schedules", 2},
      {"goods_group_attributes", 1},
  };
  // Each family is read back through the administration and its records counted.
  for (const auto& [family, records] : families) {
    SCOPED_TRACE(family);
    size_t read = 0;
    suite.host().Admin().ReadFamily(family, [&](std::span<const host::FieldValue>) { ++read; });
    EXPECT_EQ(read, records);
  }
  EXPECT_EQ(FieldOf(suite.host(), "seasons", "type"),
            (std::vector<std::string>{"F/S", "H/W", "?"}));
}

TEST(SuiteImport, RelativeFolderPathsAreResolvedAgainstTheFilesFolder) {
  testing::TempSuite suite;
  const std::filesystem::path file = suite.dir() / "daten" / "suite.json";
  std::filesystem::create_directories(file.parent_path());
  // One relative and one absolute path; only the relative one is joined to the file's folder
  // "daten".
  std::ofstream(file) << R"({"folders": [{"name": "MDEData", "kind": 17, "path": "out/MDEData"},
                                        {"name": "LOG", "path": "/var/tmp/vela-log"}]})";
  ImportSuiteFile(suite.host(), file);
  // The LOG record's path comes first in the read-back, unchanged, and the relative path now sits
  // under the file's folder.
  EXPECT_EQ(FieldOf(suite.host(), "folders", "path"),
            (std::vector<std::string>{"/var/tmp/vela-log",
                                      (file.parent_path() / "out/MDEData").string()}));
}

TEST(SuiteImport, BadFileChangesNothingAndSaysWhere) {
  struct Case {
    const char* json;
    const char* where;
  };
  // Each case is one file with one fault, and where is part of the expected error text. branch_no
  // 0 passes the type checks but is refused by the database. "9:12" fails the HH:MM:SS length, and
  // "FK" is two characters in a CHAR1 field. The first case's valid branch 3 comes before the
  // refused record.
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
  // The suite starts with the example's two branches, and every refused case must leave exactly
  // two.
  ImportSuiteFile(suite.host(), ExampleFile());
  auto count = [&] { return Count(*suite.host().Data().Branches()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // Errors are matched by substring, so a case names only the part of the message it is about.
      ImportSuiteJson(suite.host(), c.json, dir);
      ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
    // Because the first case wrote branch 3 before failing, a count of 2 shows that an earlier
    // record of a refused family is not kept.
    EXPECT_EQ(count(), 2);
  }
  // An error in a later family rolls back the earlier families of the same file.
  EXPECT_THROW(
      ImportSuiteJson(suite.host(),
                      R"({"clients":[{"client_no":2,"partner_no":1,"code":"02","name":"Zwei"}],
                                   "staff":[{"partner_no":1}]})",
                      dir),
      ImportError);
  // The clients record came before the refused staff record, yet client 2 is not stored: one file
  // is one batch across families.
  auto clients = suite.host().Data().Clients();
  clients->Open();
  EXPECT_FALSE(clients->Find({int64_t{2}}));
}

// Hostile files: each is refused with the place and a short, escaped text, and the suite stays
// exactly as it was.
TEST(SuiteImport, HostileFilesAreRefusedAndChangeNothing) {
  // These pieces are joined into the case files below; picture's '%' is replaced by an id.
  const std::string branch = R"({"branch_no":3,"name":"Ost","client_no":1})";
  const std::string branches = R"({"branches":[)" + branch + "]}";
  auto with_name = [](const std::string& name) {
    return R"({"branches":[{"branch_no":3,"name":")" + name + R"(","client_no":1}]})";
  };
  const std::string picture =
      R"({"id":%,"article_id":1001,"seq":1,"file_name":"a.jpg","image_file":"a.jpg"})";
  auto pic = [&](const char* id) {
    std::string p = picture;
    p.replace(p.find('%'), 1, id);
    return p;
  };
  const std::string line =
      R"("client_code":"01","time":"10:00:00","till_no":1,"receipt_no":7,"position":1,)"
      R"("branch_no":1,"record_kind":"A9","booking_flag":" ","size_position":0,)"
      R"("cost_value":1.5,"sales_value":2.5,"quantity":1)";
  // Names f0 through f1000 give 1001 families with empty lists; the last comma is overwritten by
  // the closing brace.
  std::string many_families = "{";
  for (int i = 0; i <= 1000; ++i) many_families += "\"f" + std::to_string(i) + "\":[],";
  many_families.back() = '}';
  const std::string config =
      R"({"configurations":[{"context":"VELA","section":"MDEDAUDE","entry":"VODOVE","name":)";
  const std::string connection = R"({"connections":[{"host":"h","user":"u",)";
  const std::string mail =
      R"({"mail_accounts":[{"smtp_host":"h","user":"u","secret_ref":"secret:mail/x",)";
  const std::string context =
      R"({"context_text":"X","client_no":1,"client_code":"01","customer_name":"X",)"
      R"("default_currency_code":"EUR","home_currency_code":"EUR","default_tax_country":"DE",)"
      R"("session_suffix":"S","booking_stamp":"B"})";

  struct Case {
    const char* kind;
    std::string json;
    std::string says;
  };
  // Notable cases: a 10 MB field name is stopped at the name limit, so its error shows only
  // "branches[0]" and the name's position. A number of 100 000 digits is stopped by the reader's
  // number limit. Nesting under an unknown family is still parsed, so the depth limit holds for
  // skipped families too. Control characters in a name appear escaped, as \x1B, \r and \n.
  const Case cases[] = {
      {"data after the document", branches + std::string(" \0garbage", 9),
       "data after the end of the document: a NUL byte"},
      {"a second document", branches + "\n" + branches,
       "not a valid JSON file: data after the end of the document: '{' (line 2, column 1)"},
      {"NUL escaped in a text", with_name("O\\u0000st"),
       "branches[0].name: NUL (\\u0000) in a text"},
      {"NUL byte in a text", with_name(std::string("O\0st", 4)),
       "branches[0].name: a NUL byte in a text"},
      {"a family twice", R"({"branches":[],"staff":[],"branches":[]})",
       "branches: the family is given twice (line 1, column 27)"},
      {"a field twice",
       R"({"branches":[{"branch_no":3,"name":"Ost","name":"West","client_no":1}]})",
       "branches[0].name: the field is given twice in the record"},
      {"a primary key twice", R"({"branches":[)" + branch + "," + branch + "]}",
       "branches[1]: the same key as an earlier record of this file (branch_no 3)"},
      {"unique fields twice", R"({"article_pictures":[)" + pic("1") + "," + pic("2") + "]}",
       "article_pictures[1]: the same key as an earlier record of this file (article_id 1001, "
       "seq 1)"},
      {"a journal id on two days",
       R"({"sales_journal":[{"id":5,"date":"2026-03-01",)" + line +
           R"(},{"id":5,"date":"2026-03-02",)" + line + "}]}",
       "sales_journal[1]: the same key as an earlier record of this file (id 5)"},
      {"a program context twice", R"({"program_context":[)" + context + "," + context + "]}",
       "program_context[1]: the program context is exactly one record"},
      {"a text over 1 MiB", with_name(std::string((1 << 20) + 1, 'x')),
       "branches[0].name: a text longer than 1 MiB"},
      {"texts over 1 MiB in a list",
       config + R"("A","owner":"0","lines":[")" + std::string(600000, 'a') + R"(",")" +
           std::string(600000, 'b') + R"("]}]})",
       "configurations[0].lines: a list of texts longer than 1 MiB"},
      {"a field name of 10 MB",
       R"({"branches":[{"branch_no":3,")" + std::string(10 << 20, 'f') + R"(":1}]})",
       "branches[0]: a name longer than 256 bytes (line 1, column 29)"},
      {"a family name of 300 bytes", "{\"" + std::string(300, 'F') + "\":[]}",
       "a name longer than 256 bytes (line 1, column 2)"},
      {"a number of 100 000 digits",
       R"({"branches":[{"branch_no":)" + std::string(100000, '9') + "}]}",
       "branches[0].branch_no: a number of more than 100 characters (line 1, column 27)"},
      {"an integer beyond 64 bits",
       R"({"clients":[{"client_no":2,"partner_no":18446744073709551615,"code":"02","name":"Z"}]})",
       "clients[0].partner_no: integer out of range, got 18446744073709551615"},
      {"a decimal beyond double",
       R"({"prices":[{"article_id":1001,"branch_no":0,"price_kind":"retail","first_position":1,"last_position":1,"amount":1e400}]})",
       "prices[0].amount: number out of range, got 1e400"},
      {"text that is not UTF-8",
       with_name("O\xff"
                 "st"),
       "branches[0].name: not a valid JSON file: text that is not UTF-8"},
      {"a lone surrogate", with_name("O\\ud800st"),
       "branches[0].name: not a valid JSON file: a high surrogate without its low half"},
      {"nesting 100 000 deep",
       "{\"unknown\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "unknown: nested deeper than 64 levels"},
      {"more than 1000 families", many_families, "f1000: more than 1000 families in one file"},
      {"control characters in a field name",
       R"({"branches":[{"branch_no":3,"\u001b[2J\r\nevil":1}]})",
       "branches[0].\\x1B[2J\\r\\nevil: unknown field"},
      {"a long value echoed",
       R"({"vat_rates":[{"country":"DE","vat_code":1,"valid_from":")" + std::string(5000, '2') +
           R"(","rate":19}]})",
       "vat_rates[0].valid_from: expected a date YYYY-MM-DD, got \"" + std::string(80, '2') +
           "…\""},
      {"a configuration name outside the rule",
       config + R"("a/b\u001b[31m","owner":"0","lines":[]}]})",
       "configurations[0].name: the name \"a/b\\x1B[31m\" holds \"/\" (U+002F)"},
      {"a connection name with a slash",
       connection + R"("name":"a/b","secret_ref":"secret:connections/x"}]})",
       "connections[0].name: the name \"a/b\" holds \"/\""},
      {"a program key leaving its folder",
       connection + R"("name":"X","program_key":"..\/x","secret_ref":"secret:connections/x"}]})",
       "connections[0].program_key: the name \"../x\" holds \"/\""},
      {"a secret reference leaving the store",
       connection + R"("name":"X","secret_ref":"secret:../../etc/passwd"}]})",
       "connections[0].secret_ref: expected a secret reference"},
      {"a mail account name with a slash",
       mail + R"("name":"a/b","sender_address":"s@example.org"}]})",
       "mail_accounts[0].name: the name \"a/b\" holds \"/\""},
      {"a mail account's unknown TLS mode",
       mail + R"("name":"X","sender_address":"s@example.org","tls":"ssl"}]})",
       "mail_accounts[0].tls: "},
      {"a sender with a line break",
       mail + R"("name":"X","sender_address":"s@example.org\r\nBcc: x@example.org"}]})",
       "mail_accounts[0].sender_address: "},
      {"an empty file", "", "not a valid JSON file: expected a value, not the end of the file"},
      {"a list instead of families", "[]", "the file must hold one JSON object of families"},
  };
  testing::TempSuite suite;
  // The snapshot is taken after the example import, so every case runs against a filled suite.
  ImportSuiteFile(suite.host(), ExampleFile());
  const auto before = testing::Snapshot(suite.host());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    try {
      ImportSuiteJson(suite.host(), c.json, suite.dir());
      ADD_FAILURE() << "accepted";
    } catch (const ImportError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      // Besides naming the place, each error must stay under 400 bytes and hold no raw CR, LF, ESC
      // or NUL, which shows echoed input is cut and escaped.
      EXPECT_LT(what.size(), 400u) << what;
      EXPECT_EQ(what.find_first_of(std::string("\r\n\x1b\0", 4)), std::string::npos);
    }
    // The whole suite must equal the snapshot, not only the family named in the case.
    EXPECT_TRUE(testing::Snapshot(suite.host()) == before);
  }
}

// A stream that holds the start of a document and then one text without end: the import stops
// reading soon after the text passed 1 MiB, so a text of any size costs no more memory.
class EndlessText : public std::streambuf {
 public:
  // The chunk is 4096 'x' bytes, served again on every later underflow, so the text after head has
  // no end.
  explicit EndlessText(std::string head) : head_(std::move(head)), chunk_(4096, 'x') {}
  size_t served() const { return served_; }

 protected:
  int_type underflow() override {
    // The first call serves the head and each later call the chunk; served_ adds up every byte
    // handed out.
    std::string& next = served_ == 0 ? head_ : chunk_;
    setg(next.data(), next.data(), next.data() + next.size());
    served_ += next.size();
    // Returns the first byte of the new buffer, as underflow must when it has data.
    return traits_type::to_int_type(next[0]);
  }

 private:
  std::string head_, chunk_;
  size_t served_ = 0;
};

TEST(SuiteImport, AnEndlessTextIsRefusedAfterReadingLittleMoreThanTheLimit) {
  testing::TempSuite suite;
  // The head opens a branch's name text that never closes.
  EndlessText text(R"({"branches":[{"branch_no":3,"name":")");
  std::istream in(&text);
  try {
    ImportSuiteStream(suite.host(), in, suite.dir());
    ADD_FAILURE() << "accepted";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("branches[0].name: a text longer than 1 MiB"),
              std::string::npos)
        << e.what();
  }
  // Reading must stop within 128 KiB past the 1 MiB limit, so the text is refused while streaming,
  // not after being gathered whole.
  EXPECT_LT(text.served(), (size_t{1} << 20) + 128 * 1024);
}

TEST(SuiteImport, SameKeyReplacesAndUnknownFamiliesAreReported) {
  testing::TempSuite suite;
  const auto& dir = suite.dir();
  auto r = ImportSuiteJson(suite.host(),
                           R"({"branches":[{"branch_no":3,"name":"Ost","client_no":1}],
                               "till_counts":[{"till_no":1,"name":"Kasse 1"}]})",
                           dir);
  // till_counts is not a family of this suite, so it is read past and reported rather than
  // refused.
  EXPECT_EQ(r.skipped_families, std::vector<std::string>{"till_counts"});
  // The same branch_no 3 again: the stored record is replaced, not added.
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
  // The journal key is the id alone, so id 5 with another date replaces the first line. Only one
  // line remains, holding the later date and value.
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
  // The relative picture path is joined to the folder passed as base, and no picture data is
  // stored, since a BLOB never comes from the file.
  EXPECT_EQ(pics->Current().image_file, (dir / "pics/a.jpg").string());
  EXPECT_FALSE(pics->Current().has_data);
  auto ships = tables.Shipments();
  ships->Open();
  // The date range covers only shipment S2, so S1, whose date lies outside it, is not returned.
  ships->SetRange({std::string("2026-01-01")}, {std::string("2026-02-28")});
  ASSERT_TRUE(ships->First());
  EXPECT_EQ(ships->Current().shipment_no, "S2");
  EXPECT_FALSE(ships->Next());
}

}  // namespace
}  // namespace vela::tools
