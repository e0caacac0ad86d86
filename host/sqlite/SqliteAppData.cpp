/*
 * Serves currency rates, foreign numbers and pair-picture bookings from the SQLite suite database.
 * The readers wrap one table each in a SqliteReader with a row-filling lambda. Point look-ups and
 * the booking insert reuse statements cached by Stmt, and reset them after use so they hold no
 * pending row between calls. Bookings resolve a product to its article through ArticleOfProduct
 * before inserting.
 */
#include "host/sqlite/SqliteAppData.h"

#include "host/sqlite/Reader.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteBookings.h"

namespace vela::host::sqlite {

namespace {

// For example, with rates valid from A and C where A < B < C, a date of B gets the rate from A. A
// date before every valid_from gets no rate. Comparison is on the stored text.
constexpr const char* kRateAt =
    "SELECT rate FROM currency_rates WHERE currency_code = ? AND valid_from <= ? "
    "ORDER BY valid_from DESC LIMIT 1";

// The products in article order; kProductColumns reads the article aliased "a".
const std::string kProductsWithNumber =
    std::string("SELECT ") + kProductColumns +
    " FROM foreign_numbers f JOIN articles a ON a.id = f.article_id "
    "WHERE f.kind = ? AND f.number = ? ORDER BY a.id";

constexpr const char* kBookPair =
    "INSERT INTO pair_picture_bookings (article_id, pair, flag, file_name, booked_at) "
    "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING";

}  // namespace

Statement& SqliteAppData::Stmt(const char* sql) {
  // The map is keyed by pointer, not text. The same SQL reached through another pointer gets its
  // own prepared statement.
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, db_.Prepare(sql)).first;
  it->second.Reset();
  return it->second;
}

std::unique_ptr<Reader<CurrencyRate>> SqliteAppData::CurrencyRates() {
  return std::make_unique<SqliteReader<CurrencyRate>>(
      db_,
      TableShape{
          "currency_rates", {"currency_code", "valid_from"}, "currency_code, valid_from, rate"},
      [](const Statement& s, CurrencyRate& r) {
        r.currency_code = s.Text(0);
        r.valid_from = s.Text(1);
        r.rate = s.Real(2);
      });
}

std::optional<double> SqliteAppData::CurrencyRateAt(std::string_view currency_code,
                                                    std::string_view date) {
  Statement& st = Stmt(kRateAt);
  st.Bind(1, currency_code).Bind(2, date);
  std::optional<double> rate;
  // Only the first row is read; the query's ORDER BY and LIMIT make it the newest valid rate.
  if (st.Step()) rate = st.Real(0);
  st.Reset();
  return rate;
}

std::unique_ptr<Reader<ForeignNumber>> SqliteAppData::ForeignNumbers() {
  return std::make_unique<SqliteReader<ForeignNumber>>(
      db_,
      TableShape{"foreign_numbers",
                 {"kind", "number", "article_id", "owner_no"},
                 "kind, number, article_id, owner_no"},
      [](const Statement& s, ForeignNumber& f) {
        f.kind = static_cast<int>(s.Int(0));
        f.number = s.Text(1);
        f.article_id = s.Int(2);
        f.owner_no = static_cast<int>(s.Int(3));
      });
}

std::vector<ProductId> SqliteAppData::ProductsWithForeignNumber(int kind, std::string_view number) {
  Statement& st = Stmt(kProductsWithNumber.c_str());
  st.Bind(1, kind).Bind(2, number);
  std::vector<ProductId> out;
  while (st.Step()) {
    out.push_back({static_cast<int32_t>(st.Int(0)), static_cast<int32_t>(st.Int(1)),
                   static_cast<int32_t>(st.Int(2))});
  }
  // Resetting again after the loop leaves the cached statement idle until its next use.
  st.Reset();
  return out;
}

std::unique_ptr<Reader<PairPictureBooking>> SqliteAppData::PairPictureBookings() {
  return std::make_unique<SqliteReader<PairPictureBooking>>(
      db_,
      TableShape{"pair_picture_bookings",
                 {"seq"},
                 "seq, article_id, pair, flag, file_name, COALESCE(booked_at, '')"},
      [](const Statement& s, PairPictureBooking& b) {
        b.seq = s.Int(0);
        b.article_id = s.Int(1);
        b.pair = s.Text(2);
        b.flag = static_cast<int>(s.Int(3));
        b.file_name = s.Text(4);
        b.booked_at = s.Text(5);
      });
}

bool SqliteAppData::BookPairPicture(const ProductId& product, std::string_view pair, int flag,
                                    std::string_view file_name) {
  const std::optional<int64_t> article = ArticleOfProduct(db_, product);
  // A product with no matching article books nothing and returns false.
  if (!article) return false;
  Statement& st = Stmt(kBookPair);
  st.Bind(1, *article).Bind(2, pair).Bind(3, flag).Bind(4, file_name).Bind(5, NowText());
  st.Run();
  // True also when ON CONFLICT skipped the insert, since the article existed.
  return true;
}

}  // namespace vela::host::sqlite
