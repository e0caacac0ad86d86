// The limit planning's tables on the suite database: seasons, goods-group assignments, stock
// movements by their date index, VAT rates.
#include "host/sqlite/Reader.h"
#include "host/sqlite/SqliteTables.h"

namespace vela::host::sqlite {

namespace {

// Wraps a SqliteReader for Rec around a table shape (the table name, a list of its columns and the
// select list) and a row function; fn gets each result row and must read columns by their position
// in that select list.
template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

}  // namespace

std::unique_ptr<Reader<Season>> SqliteTables::Seasons() {
  return Make<Season>(db_,
                      {"seasons",
                       {"season_no"},
                       "season_no, text, short_code, type, COALESCE(year,0), description"},
                      [](const Statement& s, Season& r) {
                        // Positions follow the select list; int fields are narrowed from the
                        // 64-bit column value.
                        r.season_no = static_cast<int>(s.Int(0));
                        r.text = s.Text(1);
                        r.short_code = s.Text(2);
                        r.type = s.Text(3);
                        // COALESCE turns a NULL year into 0, so a season without a year reads 0.
                        r.year = static_cast<int>(s.Int(4));
                        r.description = s.Text(5);
                      });
}

std::unique_ptr<Reader<GoodsGroupAssignment>> SqliteTables::GoodsGroupAssignments() {
  return Make<GoodsGroupAssignment>(db_,
                                    {"goods_group_assignments",
                                     {"system_key", "group_no", "article_id"},
                                     "system_key, group_no, article_id"},
                                    [](const Statement& s, GoodsGroupAssignment& r) {
                                      r.system_key = s.Text(0);
                                      r.group_no = s.Text(1);
                                      // article_id stays 64-bit, while system_key and group_no are
                                      // kept as text.
                                      r.article_id = s.Int(2);
                                    });
}

std::unique_ptr<Reader<StockMovement>> SqliteTables::StockMovements() {
  return Make<StockMovement>(
      db_,
      {"stock_movements",
       {"date", "id"},
       "date, id, article_id, branch_no, COALESCE(size_position,0), movement_kind, quantity, "
       "purchase_value, COALESCE(retail_value,0)"},
      [](const Statement& s, StockMovement& r) {
        // The select list begins with date and id, the same columns the shape lists, and the date
        // is kept as its text.
        r.date = s.Text(0);
        r.id = s.Int(1);
        r.article_id = s.Int(2);
        r.branch_no = static_cast<int>(s.Int(3));
        // size_position and retail_value read 0 where the stored value is NULL; the other columns
        // are taken as stored.
        r.size_position = static_cast<int>(s.Int(4));
        r.movement_kind = static_cast<int>(s.Int(5));
        r.quantity = s.Int(6);
        r.purchase_value = s.Real(7);
        r.retail_value = s.Real(8);
      });
}

std::unique_ptr<Reader<VatRate>> SqliteTables::VatRates() {
  return Make<VatRate>(
      db_,
      {"vat_rates", {"country", "vat_code", "valid_from"}, "country, vat_code, valid_from, rate"},
      [](const Statement& s, VatRate& r) {
        r.country = s.Text(0);
        r.vat_code = static_cast<int>(s.Int(1));
        // valid_from stays text; together with country and vat_code it forms the shape's column
        // list.
        r.valid_from = s.Text(2);
        r.rate = s.Real(3);
      });
}

}  // namespace vela::host::sqlite
