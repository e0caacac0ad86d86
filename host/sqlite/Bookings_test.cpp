/*
 * Tests three kinds of booking on the suite tables: resolving a typed article identifier to a
 * product id, booking app pictures one record at a time, and importing parcel-number text files.
 * The fixture migrates an in-memory database and seeds four articles, one label on article 3 and
 * one bar code on article 1, which are the rows the resolver cases hit. The importer test runs on
 * a temporary suite on disk and counts the rows it booked.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/Tables.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/SqliteTables.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

class BookingsTest : public ::testing::Test {
 protected:
  // db is declared before tables, so it is built first and tables can take it. Migrate must create
  // the schema before the seed rows go in. Article 3 carries product id 3-4-5, which is what the
  // label LBL000000003 on article 3 resolves to.
  BookingsTest() : db(sqlite::Database::InMemory()), tables(db) {
    sqlite::Migrate(db);
    db.Exec(R"(
      INSERT INTO articles (id, client_no, article_number, type_code, goods_group_no, size_run_id)
        VALUES (1,1,'123456789','1','1','000'), (2,1,'123456789XYZ','1','1','000'),
               (3,1,'ABC','1','1','000'), (4,1,'3-4-5','1','1','000');
      UPDATE articles SET product_id_a = 3, product_id_b = 4, product_id_c = 5 WHERE id = 3;
      INSERT INTO labels (article_id, size_position, label_kind, number) VALUES (3,0,4,'LBL000000003');
      INSERT INTO barcodes (article_id, size_position, seq, kind, code) VALUES (1,0,1,'EAN','4000000000017');
    )");
  }
  sqlite::Database db;
  sqlite::SqliteTables tables;
};

TEST_F(BookingsTest, ResolverTriesItsWaysInOrder) {
  struct Case {
    const char* text;
    std::optional<ProductId> want;
  };
  // "123456789QQQ" matches no article and no label, so its first nine characters, "123456789",
  // name article 1. Empty text and text with a leading minus resolve to nothing.
  const Case cases[] = {
      {"123456789", ProductId{1, 1, 0}},
      {"123456789XYZ", ProductId{1, 2, 0}},   // (a) the article number wins over the fallback
      {"123456789QQQ", ProductId{1, 1, 0}},   // (b) no such label: the first 9 characters
      {"LBL000000003", ProductId{3, 4, 5}},   // (b) a label number
      {"3-4-5", ProductId{1, 4, 0}},          // (a) before (c): article 4's number
      {"1-2-0", ProductId{1, 2, 0}},          // (c) a product id that exists
      {"1-9-0", std::nullopt},                // (c) one that does not
      {"4000000000017", ProductId{1, 1, 0}},  // (d) a bar code
      {"", std::nullopt},
      {"-1-2-0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tables.ResolveArticleIdentifier(c.text), c.want);
  }
  EXPECT_EQ(ProductIdText({1, 1001, 0}), "1-1001-0");
  // Each of these fails: two or four parts, an empty part, a letter, a leading space, and
  // 2147483648, one past the largest 32-bit signed integer.
  for (const char* bad : {"1-2", "1-2-3-4", "1--2", "1-2-x", " 1-2-3", "1-2-2147483648"})
    EXPECT_FALSE(ParseProductIdText(bad).has_value()) << bad;
}

// The app picture intake books one record at a time: defaults, append, stored bytes.
TEST_F(BookingsTest, PictureRecordsOneByOne) {
  auto m = tables.NewPictureManager();
  // A new record takes the product's article id, the next sequence number (1 here, 2 once one
  // record is appended) and a creation time. An unknown product, or a record id that was never
  // appended, raises InvalidInput.
  ArticlePicture p = m->NewPictureRecord({1, 1, 0});
  EXPECT_EQ(p.article_id, 1);
  EXPECT_EQ(p.seq, 1);
  EXPECT_FALSE(p.created_at.empty());
  p.file_name = "app.jpg";
  const int64_t id = m->Append(p);
  m->StoreData(id, "JPEGDATEN");
  EXPECT_EQ(tables.PictureData(id), "JPEGDATEN");
  EXPECT_EQ(m->NewPictureRecord({1, 1, 0}).seq, 2);
  EXPECT_THROW(m->NewPictureRecord({9, 9, 9}), InvalidInput);
  EXPECT_THROW(m->StoreData(id + 100, "x"), InvalidInput);
  // Delete-first keeps the set when nothing is booked for it.
  m->OpenProduct({1, 1, 0}, true);
  m->FinishProduct();
  EXPECT_EQ(tables.PictureData(id), "JPEGDATEN");
  // After FinishProduct no product is open, so adding a picture is a logic error.
  EXPECT_THROW(m->AddPicture({}), std::logic_error);
}

TEST(ParcelImporter, BooksTextFilesInOneTransactionAndRefusesOthers) {
  testing::TempSuite suite;
  Tables& t = suite.host().Data();
  EXPECT_EQ(t.NewParcelImporter("GIBTESNICHT"), nullptr);
  auto imp = t.NewParcelImporter("PAKET");
  ASSERT_NE(imp, nullptr);
  // A lower-case kind letter comes back upper-case; an unknown letter gives nothing.
  EXPECT_EQ(imp->ImportKind('r'), 'R');
  EXPECT_FALSE(imp->ImportKind('x').has_value());
  const auto file = suite.dir() / "p.txt";
  auto write = [&](std::string_view bytes) { std::ofstream(file, std::ios::binary) << bytes; };
  // A NUL byte, the bytes 0xff 0xfe and a missing file each fail with a message and book nothing.
  // The last file books two rows, so CRLF ends a line like LF does and the line holding only a
  // space is skipped.
  write(std::string("1\n2\n\x00", 5));
  EXPECT_FALSE(imp->Import('S', "DHL", file));
  EXPECT_FALSE(imp->LastError().empty());
  write("\xff\xfe\n");
  EXPECT_FALSE(imp->Import('S', "DHL", file));
  EXPECT_FALSE(imp->Import('S', "DHL", suite.dir() / "fehlt.txt"));
  EXPECT_EQ(suite.host().Admin().Count("parcel_number_bookings"), 0);
  write("A1\r\n \r\nA2\n");
  EXPECT_TRUE(imp->Import('S', "DHL", file));
  EXPECT_EQ(suite.host().Admin().Count("parcel_number_bookings"), 2);
}

}  // namespace
}  // namespace vela::host
