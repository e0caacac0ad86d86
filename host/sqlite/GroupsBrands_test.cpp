// Bookings into goods-group systems, goods groups, brands and the map of outside numbers on the
// suite database: what a booking keeps of a stored record, and brackets that give up their part.
#include "host/tables/GroupsBrands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/SqliteTables.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

class GroupsBrandsTest : public ::testing::Test {
 protected:
  // Unlike the in-memory fixture, this one opens a database file in a temporary directory. It
  // seeds two goods-group systems (RIMKAT with pattern '1'), a goods group 01 with hierarchy text,
  // and brand 7 with a URL and an e-mail address.
  GroupsBrandsTest() : db(home.path() / "suite.db"), tables(db) {
    sqlite::Migrate(db);
    db.Exec(R"(
      INSERT INTO goods_group_systems (key, name, pattern, is_default) VALUES
        ('EIGEN','Eigenes','112233',1), ('RIMKAT','alt','1',1);
      INSERT INTO goods_groups (system_key, number, text, main_group, hierarchy_text) VALUES
        ('RIMKAT','01','Alt','HG9','Ebene 1');
      INSERT INTO brands (id, name, description, url, email, last_modified, flag) VALUES
        (7,'Alt','Text','https://marke.example','info@marke.example','2020-01-01',0);
    )");
  }
  // Every row of the query as "a|b|c".
  std::vector<std::string> Rows(const char* sql) {
    std::vector<std::string> out;
    sqlite::Statement st = db.Prepare(sql);
    while (st.Step()) {
      std::string row;
      // Text reads NULL as "", so an absent value shows as nothing between two bars.
      for (int c = 0; c < st.ColumnCount(); ++c) row += (c ? "|" : "") + st.Text(c);
      out.push_back(row);
    }
    return out;
  }
  testing::TempDir home;
  sqlite::Database db;
  sqlite::SqliteTables tables;
};

TEST_F(GroupsBrandsTest, BookingsKeepWhatTheyDoNotSet) {
  // RIMKAT's is_default stays 1 although the booking passes false, and NEU gets 0 although it
  // passes true. Name, pattern and record flags take the booked values, and EIGEN's flags stay
  // empty.
  tables.PostGoodsGroupSystem({"RIMKAT", "RIM-Kategoriensystem", "", "112233", false}, "ANJJJNN");
  tables.PostGoodsGroupSystem({"NEU", "Neu", "", "12", true}, "ANJJJNN");
  tables.PostGoodsGroup({"RIMKAT", "01", "Damen", "HG1", ""});
  tables.PostGoodsGroup({"RIMKAT", "0101", "Pumps", "", ""});
  EXPECT_EQ(Rows("SELECT key, name, pattern, is_default, record_flags FROM goods_group_systems "
                 "ORDER BY key"),
            (std::vector<std::string>{"EIGEN|Eigenes|112233|1|", "NEU|Neu|12|0|ANJJJNN",
                                      "RIMKAT|RIM-Kategoriensystem|112233|1|ANJJJNN"}));
  // Group 01 takes text Damen and main group HG1 but keeps its hierarchy text "Ebene 1", since the
  // booking passes "".
  EXPECT_EQ(Rows("SELECT * FROM goods_groups ORDER BY number"),
            (std::vector<std::string>{"RIMKAT|01|Damen|HG1|Ebene 1", "RIMKAT|0101|Pumps||"}));
  EXPECT_TRUE(tables.GoodsGroupExists("RIMKAT", "0101"));
  EXPECT_FALSE(tables.GoodsGroupExists("EIGEN", "0101"));

  // Booking brand 7 returns its id. Name, description, date and flag are replaced, while URL and
  // e-mail keep their stored values.
  EXPECT_EQ(tables.PostBrand({7, "Neu", "", "x", "y", "2024-05-06", 1}), 7);
  // Id 99 is not stored, so the brand gets a new id: 8, the next after 7, as does id 0 with 9.
  const int64_t gone = tables.PostBrand({99, "Wieder", "Beschreibung", "", "", "2024-05-06", 1});
  const int64_t fresh = tables.PostBrand({0, "Frisch", "", "", "", "", 1});
  EXPECT_EQ(gone, 8);
  EXPECT_EQ(fresh, 9);
  EXPECT_EQ(
      Rows("SELECT * FROM brands ORDER BY id"),
      (std::vector<std::string>{"7|Neu||https://marke.example|info@marke.example|2024-05-06|1",
                                "8|Wieder|Beschreibung|||2024-05-06|1", "9|Frisch|||||1"}));

  // A second number for the same kind and outside number replaces the first, so 512 looks up "8";
  // the category kind is kept apart.
  tables.StoreExternalNumber({kExternalBrand, "512", "7", 1});
  tables.StoreExternalNumber({kExternalBrand, "512", "8", 1});
  tables.StoreExternalNumber({kExternalCategory, "512", "0101", 1});
  EXPECT_EQ(tables.LookupExternalNumber(kExternalBrand, "512"), "8");
  EXPECT_EQ(tables.LookupExternalNumber(kExternalCategory, "512"), "0101");
  EXPECT_EQ(tables.LookupExternalNumber(kExternalBrand, "513"), std::nullopt);
  // The name match is case-sensitive: "marke" finds no code.
  EXPECT_EQ(tables.CodeOfName("external_number_kind", "Marke"), 2);
  EXPECT_EQ(tables.CodeOfName("external_number_kind", "marke"), std::nullopt);
}

TEST_F(GroupsBrandsTest, AnInnerBracketGivesUpItsPartAloneTheOuterAll) {
  {
    // The outer bracket spans the file and each inner one a record. B's inner bracket ends
    // uncommitted and gives up only B; A and C stay when the outer commits.
    auto file = tables.OpenBracket(kBrandTable);
    for (const char* name : {"A", "B", "C"}) {
      auto one = tables.OpenBracket(kBrandTable);
      tables.PostBrand({0, name, "", "", "", "", 1});
      if (std::string(name) != "B") one->Commit();
    }
    file->Commit();
  }
  {
    auto file = tables.OpenBracket(kBrandTable);
    auto one = tables.OpenBracket(kBrandTable);
    tables.PostBrand({0, "D", "", "", "", "", 1});
    // Committing the outer bracket while an inner one is open raises, and both ending uncommitted
    // drops D.
    EXPECT_THROW(file->Commit(), WriteError) << "an inner bracket is still open";
  }
  {
    // An outer bracket that ends without Commit drops E.
    auto file = tables.OpenBracket(kBrandTable);
    tables.PostBrand({0, "E", "", "", "", "", 1});
  }
  EXPECT_EQ(Rows("SELECT name FROM brands ORDER BY id"),
            (std::vector<std::string>{"Alt", "A", "C"}));
}

}  // namespace
}  // namespace vela::host
