/*
 * Tests the table readers of SqliteTables over an in-memory database migrated to the suite schema,
 * and then the check-digit functions, the kinds, parameters and folders of a temporary suite, mask
 * matching, and LocalFiles. The ReaderTest fixture inserts rows out of key order. Each reader test
 * opens a reader, walks it with First and Next, narrows it with SetRange or positions it with
 * Find, and compares the result with the expected key order. Readers must be opened before they
 * are walked, and a reader past its end raises ReadError on Current.
 */
#include "host/Tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/SqliteTables.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

class ReaderTest : public ::testing::Test {
 protected:
  // db is declared before tables, so it is built first, and tables works over it. Migrate creates
  // the schema before the inserts. A stock row is (article, branch, size position, kind, quantity,
  // NULL), as the sums in the selection test show.
  ReaderTest() : db(sqlite::Database::InMemory()), tables(db) {
    sqlite::Migrate(db);
    db.Exec(R"(
      INSERT INTO stock VALUES (20,1,2,1,5,NULL),(10,2,1,1,3,NULL),(10,1,3,1,1,NULL),
                               (10,1,1,1,2,NULL),(30,1,1,1,9,NULL),(20,1,1,8,4,NULL);
      INSERT INTO addresses (id, street, house_no, postcode, city) VALUES (1,'Hauptstraße','12','12345','Musterstadt');
      INSERT INTO branches (branch_no, name, client_no, address_id) VALUES (2,'Süd',1,NULL),(1,'Nord',1,1);
      INSERT INTO articles (id, article_number, type_code, goods_group_no, size_run_id) VALUES (7,'100007','1','110100','101');
      INSERT INTO article_features VALUES (7,1,'FARBE','schwarz'),(7,6,'X','sechs');
    )");
  }
  sqlite::Database db;
  sqlite::SqliteTables tables;
};

// The stock is yielded by article_id, then branch_no, then size_position, whatever the insert
// order.
TEST_F(ReaderTest, IteratesInKeyOrderWithinRange) {
  auto rd = tables.Stock();
  rd->Open();
  std::vector<std::tuple<int64_t, int, int>> seen;
  for (bool ok = rd->First(); ok; ok = rd->Next())
    seen.emplace_back(rd->Current().article_id, rd->Current().branch_no,
                      rd->Current().size_position);
  EXPECT_EQ(seen, (std::vector<std::tuple<int64_t, int, int>>{
                      {10, 1, 1}, {10, 1, 3}, {10, 2, 1}, {20, 1, 1}, {20, 1, 2}, {30, 1, 1}}));

  // SetRange takes inclusive lower and upper key prefixes: {10,1} to {10,1} keeps the two rows of
  // article 10 at branch 1 (sizes 1 and 3). Past the end, Eof is true, Next stays false and
  // Current raises.
  rd->SetRange({int64_t{10}, int64_t{1}}, {int64_t{10}, int64_t{1}});
  int n = 0;
  for (bool ok = rd->First(); ok; ok = rd->Next()) ++n;
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(rd->Eof());
  EXPECT_FALSE(rd->Next());
  EXPECT_THROW(rd->Current(), ReadError);

  // The bounds need not exist as keys: 15 to 25 starts at the first key not below 15, which is
  // article 20.
  rd->SetRange({int64_t{15}}, {int64_t{25}});
  ASSERT_TRUE(rd->First());
  EXPECT_EQ(rd->Current().article_id, 20);
}

// Find moves to the first key not below the given prefix and reports whether that key matches it.
// 15 lands on 20 with found false; 31 is past the last key and leaves Eof.
TEST_F(ReaderTest, FindReportsFoundFlagAndPositions) {
  auto rd = tables.Stock();
  rd->Open();
  struct Case {
    Key key;
    bool found;
    bool eof;
    int64_t at;
  };
  const Case cases[] = {
      {{int64_t{20}}, true, false, 20},
      {{int64_t{15}}, false, false, 20},  // positioned on the next key
      {{int64_t{31}}, false, true, 0},
      {{int64_t{10}, int64_t{2}}, true, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::get<int64_t>(c.key[0]));
    EXPECT_EQ(rd->Find(c.key), c.found);
    EXPECT_EQ(rd->Eof(), c.eof);
    if (!c.eof) {
      EXPECT_EQ(rd->Current().article_id, c.at);
    }
  }
  // Find respects the range and Next goes on from the found record.
  rd->SetRange({int64_t{10}}, {int64_t{20}});
  EXPECT_FALSE(rd->Find({int64_t{30}}));
  EXPECT_TRUE(rd->Eof());
  ASSERT_TRUE(rd->Find({int64_t{20}}));
  ASSERT_TRUE(rd->Next());
  EXPECT_EQ(rd->Current().size_position, 2);
  EXPECT_FALSE(rd->Next());
}

// Branch 1 carries its joined address, while branch 2 with a NULL address_id gets an empty
// address. Article features are placed by number: feature n goes to features[n-1], and a missing
// one is empty.
TEST_F(ReaderTest, RecordsCarryJoinedData) {
  auto br = tables.Branches();
  br->Open();
  ASSERT_TRUE(br->First());
  EXPECT_EQ(br->Current().branch_no, 1);
  EXPECT_EQ(br->Current().address.city, "Musterstadt");
  ASSERT_TRUE(br->Next());
  EXPECT_EQ(br->Current().address.street, "");  // a branch without an address

  auto ar = tables.Articles();
  ar->Open();
  ASSERT_TRUE(ar->Find({int64_t{7}}));
  const Article& a = ar->Current();
  EXPECT_EQ(a.features[0], "schwarz");
  EXPECT_EQ(a.features[1], "");
  EXPECT_EQ(a.features[5], "sechs");
  EXPECT_EQ(a.number_formatted, "100007");
  EXPECT_EQ(a.product_id_b, 7);
}

// The readers of a selection: only the columns asked for, the stock summed by kind, bar codes of
// some kinds, prices of one kind, branch and day.
TEST_F(ReaderTest, SelectedArticlesReadTheColumnsAskedForAndSumPhysicalStock) {
  // Article 10 fills every optional column, while 20 and 30 have only core columns. The summed
  // physical stock is 3 + 1 + 2 = 6 for article 10 and 5 + 4 = 9 for article 20.
  db.Exec(R"(
    INSERT INTO articles (id, article_number, type_code, goods_group_no, size_run_id,
                          supplier_partner_no, supplier_article_no, wholesaler_partner_no,
                          order_no, short_text, description)
      VALUES (10,'100010','5','520100','102',70001,'L-1',70002,'B-1','kurz','lang'),
             (20,'100020','9','110100','101',NULL,NULL,NULL,NULL,NULL,NULL),
             (30,'100030','1','110100','101',NULL,NULL,NULL,NULL,NULL,NULL);
    INSERT INTO stock VALUES (20,2,1,10,100,NULL),(30,2,1,8,-9,NULL);
  )");
  struct Case {
    const char* name;
    ArticleColumns columns;
    // Of article 10: supplier, order number, short text, feature 1, feature 6, stock; and the
    // stock of 20 (kinds 1 and 8 count, advised stock 10 not) and of 30 (9 - 9).
    int64_t supplier;
    std::string order_no, short_text, f1, f6;
    int64_t stock10, stock20, stock30;
  };
  // Columns not asked for come back as zero or empty. features is a bit mask where bit n-1 selects
  // feature n, so 1u << 5 asks for feature 6 alone and 0x3f for all six.
  const Case cases[] = {
      {"core only", {}, 0, "", "", "", "", 0, 0, 0},
      {"partners, order number, texts",
       {.partners = true, .order_no = true, .texts = true},
       70001,
       "B-1",
       "kurz",
       "",
       "",
       0,
       0,
       0},
      {"feature 6 and the stock",
       {.features = 1u << 5, .physical_stock = true},
       0,
       "",
       "",
       "",
       "",
       6,
       9,
       0},
      {"every feature", {.features = 0x3f}, 0, "", "", "", "", 0, 0, 0},
      {"the VAT code", {.vat_code = true}, 0, "", "", "", "", 0, 0, 0},
  };
  db.Exec("INSERT INTO article_features VALUES (10,6,'X','sechs'),(10,1,'F','eins');");
  db.Exec("UPDATE articles SET vat_code = 2 WHERE id = 10;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rd = tables.SelectedArticles(c.columns);
    rd->Open();
    std::vector<int64_t> ids;
    for (bool ok = rd->First(); ok; ok = rd->Next()) ids.push_back(rd->Current().id);
    // Every case reads all four articles in id order, including 7 from the fixture.
    EXPECT_EQ(ids, (std::vector<int64_t>{7, 10, 20, 30}));
    ASSERT_TRUE(rd->Find({int64_t{10}}));
    const ArticleCore a = rd->Current();
    EXPECT_EQ(a.article_number, "100010");
    EXPECT_EQ(a.type_code, "5");
    EXPECT_EQ(a.goods_group_no, "520100");
    EXPECT_EQ(a.size_run_id, "102");
    EXPECT_EQ(a.supplier_partner_no, c.supplier);
    EXPECT_EQ(a.wholesaler_partner_no, c.supplier ? 70002 : 0);
    EXPECT_EQ(a.order_no, c.order_no);
    EXPECT_EQ(a.short_text, c.short_text);
    EXPECT_EQ(a.features[0], c.columns.features == 0x3f ? "eins" : c.f1);
    EXPECT_EQ(a.features[5], c.columns.features & (1u << 5) ? "sechs" : c.f6);
    EXPECT_EQ(a.physical_stock, c.stock10);
    EXPECT_EQ(a.vat_code, c.columns.vat_code ? 2 : 0);
    ASSERT_TRUE(rd->Find({int64_t{20}}));
    EXPECT_EQ(rd->Current().physical_stock, c.stock20);
    EXPECT_EQ(rd->Current().vat_code, 0);  // none stored
    EXPECT_EQ(rd->Current().supplier_partner_no, 0);
    ASSERT_TRUE(rd->Find({int64_t{30}}));
    EXPECT_EQ(rd->Current().physical_stock, c.stock30);
    // No article 11 exists, so Find reports false.
    EXPECT_FALSE(rd->Find({int64_t{11}}));
  }
}

TEST_F(ReaderTest, BarcodesOfKindsAndPricesInEffectFilterInTheSuite) {
  // A barcode row's second column orders the codes of one article: 7,1 before 7,2.
  db.Exec(R"(
    INSERT INTO barcodes VALUES (7,1,1,'EAN','4000000000017'),(7,1,2,'FRET','X1'),
                                (7,2,1,'UPC','012345678905'),(8,1,1,'EAN','4000000000024');
    INSERT INTO prices (article_id, branch_no, price_kind, first_position, last_position,
                        valid_from, amount) VALUES
      (7,0,'retail',1,3,'',10),(7,0,'retail',1,3,'2020-01-01',12),(7,0,'retail',1,3,'2999-01-01',99),
      (7,0,'retail',4,5,'',7.5),(7,0,'calc',1,5,'',8),(7,1,'retail',1,5,'',11),(8,0,'retail',1,1,'',3);
  )");
  // The kinds only filter: results stay in key order, so {"UPC","EAN"} gives 7's EAN, then 7's
  // UPC, then 8's EAN.
  auto codes = [&](std::vector<std::string> kinds) {
    auto rd = tables.BarcodesOfKinds(kinds);
    rd->Open();
    std::vector<std::string> out;
    for (bool ok = rd->First(); ok; ok = rd->Next()) out.push_back(rd->Current().code);
    return out;
  };
  EXPECT_EQ(codes({"EAN"}), (std::vector<std::string>{"4000000000017", "4000000000024"}));
  EXPECT_EQ(codes({"UPC", "EAN"}),
            (std::vector<std::string>{"4000000000017", "012345678905", "4000000000024"}));
  EXPECT_EQ(codes({"FRET"}), (std::vector<std::string>{"X1"}));
  // An empty kind list yields nothing rather than every code, and a kind that holds SQL text is
  // matched as a plain value, so it finds nothing.
  EXPECT_TRUE(codes({}).empty());
  EXPECT_TRUE(codes({"'EAN' OR 1=1"}).empty());

  struct Case {
    const char* kind;
    int branch;
    std::vector<std::string> rows;  // article first-position valid_from amount
  };
  // On the day 2025-06-01, the price valid from 2999-01-01 is left out, while prices with an empty
  // valid_from and earlier ones both remain. Only the branch asked for is read: branch 1 gives 11,
  // branch 2 gives nothing. An empty valid_from leaves two spaces in a row string.
  const Case cases[] = {
      {"retail", 0, {"7 1  10", "7 1 2020-01-01 12", "7 4  7.5", "8 1  3"}},
      {"calc", 0, {"7 1  8"}},
      {"retail", 1, {"7 1  11"}},
      {"retail", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.branch));
    auto rd = tables.PricesInEffect(c.kind, c.branch, "2025-06-01");
    rd->Open();
    std::vector<std::string> rows;
    auto row = [&] {
      const PriceRow& p = rd->Current();
      std::ostringstream o;
      o << p.article_id << " " << p.first_position << " " << p.valid_from << " " << p.amount;
      return o.str();
    };
    for (bool ok = rd->First(); ok; ok = rd->Next()) rows.push_back(row());
    EXPECT_EQ(rows, c.rows);
    // One article by its key.
    rd->SetRange({int64_t{8}}, {int64_t{8}});
    EXPECT_EQ(rd->First(), c.kind == std::string("retail") && c.branch == 0);
  }
}

// Every article's VAT code and its prices of one kind in one pass: article by article, each
// one's prices in key order with its own row among them, prices without an article row too.
TEST_F(ReaderTest, VatCodesAndPricesOfEveryArticleInOnePass) {
  // Prices of other kinds are left out (7's retail 9.99, 3's retail 5). An article row appears
  // even without prices (9, and 3), and prices appear without an article row (8). Within article 7
  // the order is branch -1, the article's own row, branch 0, then branch 1 ordered by valid_from.
  db.Exec(R"(
    INSERT INTO articles (id, article_number, type_code, goods_group_no, size_run_id, vat_code)
      VALUES (9,'100009','1','110100','101',2),(3,'100003','1','110100','101',1);
    INSERT INTO prices (article_id, branch_no, price_kind, first_position, last_position,
                        valid_from, amount) VALUES
      (7,1,'purchase_net',1,5,'2026-01-01',4),(7,0,'purchase_net',1,9,'',3),
      (7,1,'purchase_net',1,5,'2025-01-01',3.5),(7,1,'retail',1,5,'',9.99),
      (7,-1,'purchase_net',1,5,'',2),(8,2,'purchase_net',2,3,'2025-06-01',1.25),
      (3,0,'retail',1,1,'',5);
  )");
  std::vector<std::string> rows;
  // This reader is walked with Next alone, without Open or First: the first Next yields the first
  // row.
  for (auto rd = tables.ArticleVatCodesAndPrices("purchase_net"); rd->Next();) {
    const ArticleVatOrPrice& r = rd->Current();
    std::ostringstream o;
    o << r.article_id << " ";
    if (r.is_article) {
      o << "VAT " << r.vat_code;
    } else {
      o << r.branch_no << " " << r.first_position << "-" << r.last_position << " " << r.valid_from
        << " " << r.amount;
    }
    rows.push_back(o.str());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"3 VAT 1", "7 -1 1-5  2", "7 VAT 0", "7 0 1-9  3",
                                            "7 1 1-5 2025-01-01 3.5", "7 1 1-5 2026-01-01 4",
                                            "8 2 2-3 2025-06-01 1.25", "9 VAT 2"}));
  // Only article rows count: 7, 9 and 3, not article 8, which exists only in prices.
  EXPECT_EQ(tables.ArticleCount(), 3);
}

// First before Open raises ReadError. A reader over a dropped table is created without error and
// fails only at Open.
TEST_F(ReaderTest, ClosedReaderAndMissingTableRaise) {
  auto rd = tables.Stock();
  EXPECT_THROW(rd->First(), ReadError);
  db.Exec("DROP TABLE goods_group_prices");
  auto g = tables.GoodsGroupPrices();
  EXPECT_THROW(g->Open(), ReadError);
}

// EanCheck accepts 13- and 8-digit codes whose check digit is right. It refuses a wrong check
// digit, 12 digits, a space, an empty code and 5 digits; UpcCheck accepts 12 digits and refuses a
// 13-digit code.
TEST(EanCheck, AcceptsValidCodesOnly) {
  struct Case {
    const char* code;
    bool ok;
  };
  for (const Case& c :
       {Case{"4006381333931", true}, Case{"4006381333932", false}, Case{"2001234500012", true},
        Case{"96385074", true}, Case{"036000291452", false}, Case{"400638133393", false},
        Case{"40063813339 1", false}, Case{"", false}, Case{"12345", false}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EanCheck(c.code), c.ok);
  }
  EXPECT_TRUE(UpcCheck("036000291452"));
  EXPECT_FALSE(UpcCheck("036000291453"));
  EXPECT_FALSE(UpcCheck("4006381333931"));
}

// Thirteen kinds exist, Get ignores the top bit so 0 | 128 finds kind 0, and kind 6 is absent.
TEST(SuiteServices, KindTablesParametersAndFolders) {
  testing::TempSuite suite;
  auto& kinds = suite.host().Kinds();
  EXPECT_EQ(kinds.All().size(), 13u);
  auto daude = kinds.Get(0 | 128);  // the top bit is ignored
  ASSERT_TRUE(daude);
  EXPECT_EQ(daude->scheduler_name, "MDEDAUDE");
  EXPECT_EQ(daude->display_caption, "MDE Daude");
  EXPECT_TRUE(kinds.Get(57)->is_importer);
  EXPECT_FALSE(kinds.Get(6).has_value());

  // Parameter names are compared without case. Unset values read as false or 0, and Set refuses a
  // value that does not parse as its type.
  auto& params = suite.host().Params();
  EXPECT_FALSE(params.GetBool("MDEPREIA"));
  EXPECT_EQ(params.GetInt("VKNNRLEN"), 0);
  params.Set("mdepreia", "bool", "true");
  params.Set("VKNNRLEN", "int", "6");
  EXPECT_TRUE(params.GetBool("MDEPREIA"));
  EXPECT_EQ(params.GetInt("vknnrlen"), 6);
  EXPECT_THROW(params.Set("X", "int", "6a"), InvalidInput);
  EXPECT_THROW(params.Set("X", "bool", "vielleicht"), InvalidInput);

  // Folder gives home/name, and the directory exists afterwards. FolderByKind(17) resolves to
  // MDEData, and a kind without a folder gives home/KIND<n>.
  auto& files = suite.host().FileSys();
  auto mde = files.Folder("MDEData");
  EXPECT_EQ(mde, suite.home() / "MDEData");
  EXPECT_TRUE(std::filesystem::is_directory(mde));
  EXPECT_EQ(files.FolderByKind(17), mde);
  EXPECT_EQ(files.FolderByKind(27), suite.home() / "KIND27");
}

TEST(Files, MasksRenameAndSearch) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // Masks ignore case. * covers any run, dots included, ? covers exactly one character, *.* also
  // matches a name without a dot, and an empty mask matches nothing.
  for (const Case& c :
       {Case{"filstamm.mde", "*.mde", true}, Case{"FILSTAMM.MDE", "*.mde", true},
        Case{"filstamm.mdx", "*.mde", false}, Case{"a.b.mde", "*.mde", true},
        Case{"abc", "a?c", true}, Case{"ac", "a?c", false}, Case{"README", "*.*", true},
        Case{"motomde.tmp", "moto*.t?p", true}, Case{"x", "", false}}) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.mask);
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match);
  }

  testing::TempDir dir;
  LocalFiles files(dir.path(), {});
  auto a = dir.path() / "a.mde", b = dir.path() / "b.mde", t = dir.path() / "c.tmp";
  // Each file holds its own name, so after c.tmp replaces a.mde, a.mde holds "c.tmp": 5 bytes.
  for (const auto& p : {a, b, t}) std::ofstream(p) << p.filename().string();
  // Search matches the mask without case and returns a and b, in that order.
  EXPECT_EQ(files.Search(dir.path(), {"*.MDE"}), (std::vector<std::filesystem::path>{a, b}));
  EXPECT_TRUE(files.Rename(t, a));  // replaces
  EXPECT_EQ(files.Size(a), 5);
  EXPECT_FALSE(files.Exists(t));
  // Without overwrite, Copy refuses the existing b; with overwrite it succeeds.
  EXPECT_FALSE(files.Copy(a, b, false));
  EXPECT_TRUE(files.Copy(a, b, true));
  EXPECT_TRUE(files.Delete(b));
  // Delete also reports true for a file that is already gone, and Size of a missing file is -1.
  EXPECT_TRUE(files.Delete(b));  // already gone
  EXPECT_EQ(files.Size(b), -1);
}

}  // namespace
}  // namespace vela::host
