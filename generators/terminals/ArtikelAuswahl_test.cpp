#include "generators/terminals/ArtikelAuswahl.h"

#include <gtest/gtest.h>

#include <array>

#include "shell/testing/GeneratorFixture.h"

namespace vela::generators::terminal {
namespace {

using Ids = std::vector<int64_t>;

// Articles that pass or fail one rule each; ids below are the articles' ids.
//   1 type 1, stock +2 (kind 1) and -2 (kind 8): no physical stock
//   2 type 3: not a Daude type
//   3 type 5, only advised stock (kind 10)
//   4 type 9, goods group 520100, stock kind 8
//   5 type 6, goods group "AB10", stock
//   6 type 1, goods group "120", stock; no size run the suite knows
constexpr const char* kSuite = R"({
 "size_runs": [{"id": "101", "text": "Damen"}],
 "size_run_positions": [
  {"size_run_id": "101", "position": 1, "size_number": 38},
  {"size_run_id": "101", "position": 3, "size_number": 40}],
 "articles": [
  {"id": 1, "article_number": "A1", "type_code": "1", "goods_group_no": "110100", "size_run_id": "101"},
  {"id": 2, "article_number": "A2", "type_code": "3", "goods_group_no": "110100", "size_run_id": "101"},
  {"id": 3, "article_number": "A3", "type_code": "5", "goods_group_no": "12ab", "size_run_id": "101"},
  {"id": 4, "article_number": "A4", "type_code": "9", "goods_group_no": "520100", "size_run_id": "101"},
  {"id": 5, "article_number": "A5", "type_code": "6", "goods_group_no": "AB10", "size_run_id": "101"},
  {"id": 6, "article_number": "A6", "type_code": "1", "goods_group_no": "120", "size_run_id": "999"}],
 "stock": [
  {"article_id": 1, "branch_no": 1, "size_position": 1, "stock_kind": 1, "quantity": 2},
  {"article_id": 1, "branch_no": 2, "size_position": 1, "stock_kind": 8, "quantity": -2},
  {"article_id": 2, "branch_no": 1, "size_position": 1, "stock_kind": 1, "quantity": 5},
  {"article_id": 3, "branch_no": 1, "size_position": 1, "stock_kind": 10, "quantity": 5},
  {"article_id": 4, "branch_no": 2, "size_position": 3, "stock_kind": 8, "quantity": 3},
  {"article_id": 5, "branch_no": 1, "size_position": 1, "stock_kind": 1, "quantity": 1},
  {"article_id": 6, "branch_no": 1, "size_position": 1, "stock_kind": 1, "quantity": 1}],
 "prices": [
  {"article_id": 4, "branch_no": 0, "price_kind": "retail", "first_position": 1, "last_position": 3, "amount": 10.0},
  {"article_id": 4, "branch_no": 0, "price_kind": "retail", "first_position": 1, "last_position": 3, "valid_from": "2020-01-01", "amount": 12.0},
  {"article_id": 4, "branch_no": 0, "price_kind": "retail", "first_position": 1, "last_position": 3, "valid_from": "2999-01-01", "amount": 99.0},
  {"article_id": 4, "branch_no": 0, "price_kind": "retail", "first_position": 4, "last_position": 5, "amount": 7.5},
  {"article_id": 4, "branch_no": 0, "price_kind": "calc", "first_position": 1, "last_position": 5, "amount": 8.0},
  {"article_id": 4, "branch_no": 1, "price_kind": "retail", "first_position": 1, "last_position": 5, "amount": 11.0},
  {"article_id": 5, "branch_no": 0, "price_kind": "retail", "first_position": 1, "last_position": 3, "amount": 3.0}]
})";

class ArtikelAuswahlTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { Import(kSuite); }

  Ids Gewaehlte(TArtikelAuswahl& a) {
    Ids ids;
    for (a.Beginnen(); a.Weiter();) {
      if (a.Gewaehlt()) ids.push_back(a.Artikel().id);
    }
    return ids;
  }
};

TEST_F(ArtikelAuswahlTest, SelectsByTypeGoodsGroupAndPhysicalStock) {
  struct Case {
    const char* name;
    AuswahlRegeln regeln;
    Ids pass;                    // selected in the pass
    Ids bestand_test, wgn_test;  // of the ids 1 to 6 and 99 (no such article)
  };
  const Case cases[] = {
      {"Daude types, with stock",
       {true, {}, DaudeTypen()},
       {4, 5, 6},
       {2, 4, 5, 6},
       {1, 2, 3, 4, 5, 6, 99}},
      {"every type, without the stock test",
       {false, {}, {}},
       {1, 2, 3, 4, 5, 6},
       {1, 2, 3, 4, 5, 6, 99},
       {1, 2, 3, 4, 5, 6, 99}},
      // "12" leaves out 120 and 12ab but not 110100; "ab" leaves out AB10 whatever its case;
      // an article the suite lacks has no goods group, which no entry leaves out.
      {"goods-group prefixes",
       {false, {"12", "ab"}, {}},
       {1, 2, 4},
       {1, 2, 3, 4, 5, 6, 99},
       {1, 2, 4, 99}},
      {"a prefix longer than the group leaves nothing out",
       {false, {"5201000"}, {}},
       {1, 2, 3, 4, 5, 6},
       {1, 2, 3, 4, 5, 6, 99},
       {1, 2, 3, 4, 5, 6, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArtikelAuswahl a(c.regeln);
    a.Oeffnen("test");
    EXPECT_EQ(Gewaehlte(a), c.pass);
    Ids bestand, wgn;
    for (int64_t id : {1, 2, 3, 4, 5, 6, 99}) {
      if (a.BestandTest(id)) bestand.push_back(id);
      if (a.WGNTest(id)) wgn.push_back(id);
    }
    EXPECT_EQ(bestand, c.bestand_test);
    EXPECT_EQ(wgn, c.wgn_test);
    a.Schliessen("test");
  }
}

TEST_F(ArtikelAuswahlTest, ReadsEachSizeRunOnceAndKnowsTheMissingOnes) {
  TArtikelAuswahl a({false, {}, {}});
  a.Oeffnen("test");
  const int32_t i = a.GroessenlaufIndex("101");
  EXPECT_EQ(a.GroessenlaufIndex("999"), i + 1);
  EXPECT_EQ(a.GroessenlaufIndex("101"), i);
  ASSERT_NE(a.Groessenlauf(i), nullptr);
  EXPECT_EQ(a.Groessenlauf(i)->FirstPosition(), 1);
  EXPECT_EQ(a.Groessenlauf(i)->LastPosition(), 3);
  EXPECT_EQ(a.Groessenlauf(i + 1), nullptr);
  EXPECT_EQ(a.GroessenlaufId(i + 1), "999");
  EXPECT_EQ(a.Groessenlauf(-1), nullptr);
  EXPECT_EQ(a.GroessenlaufAnzahl(), 2);
}

TEST_F(ArtikelAuswahlTest, PricesInEffectByKindBranchAndDay) {
  struct Case {
    const char* kind;
    int branch;
    // Cents at positions 2, 5 and 9, and the ranges (first, last, cents).
    int64_t at2, at5, at9;
    std::vector<std::array<int64_t, 3>> bereiche;
  };
  const Case cases[] = {
      // The row of 2020 replaces the one without a date; the one of 2999 is not in effect yet.
      {"retail", 0, 1200, 750, 0, {{1, 3, 1200}, {4, 5, 750}}},
      {"calc", 0, 800, 800, 0, {{1, 5, 800}}},
      {"retail", 1, 1100, 1100, 0, {{1, 5, 1100}}},
      {"retail", 7, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.branch));
    TPreisAuswahl p(c.kind, c.branch, "2025-06-01");
    // Beside a pass, out of its order, and alone: the same rows.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      p.Lesen(1);
      const std::vector<Preis> rows = round == 2 ? p.LesenEinzeln(4) : p.Lesen(4);
      EXPECT_EQ(TPreisAuswahl::FuerPosition(rows, 2), c.at2);
      EXPECT_EQ(TPreisAuswahl::FuerPosition(rows, 5), c.at5);
      EXPECT_EQ(TPreisAuswahl::FuerPosition(rows, 9), c.at9);
      std::vector<std::array<int64_t, 3>> bereiche;
      for (const Preis& b : TPreisAuswahl::Bereiche(rows)) {
        bereiche.push_back({b.first, b.last, platform::Cents(b.amount)});
      }
      EXPECT_EQ(bereiche, c.bereiche);
    }
    // The same article twice in a row reads its rows again.
    EXPECT_EQ(p.Lesen(4).size(), p.Lesen(4).size());
    EXPECT_EQ(p.Lesen(5).size(), c.kind == std::string("retail") && c.branch == 0 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vela::generators::terminal
