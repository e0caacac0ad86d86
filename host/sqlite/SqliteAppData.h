// The currency rates, foreign numbers and app-picture bookings on the SQLite suite database
// (host/tables/AppData.h). The look-ups a run repeats are prepared once and reused.
#pragma once

#include <map>
#include <memory>

#include "host/sqlite/Database.h"
#include "host/tables/AppData.h"

namespace vela::host::sqlite {

class SqliteAppData : public AppDataTables {
 public:
  explicit SqliteAppData(Database& db) : db_(db) {}
  std::unique_ptr<Reader<CurrencyRate>> CurrencyRates() override;
  std::optional<double> CurrencyRateAt(std::string_view currency_code,
                                       std::string_view date) override;
  std::unique_ptr<Reader<ForeignNumber>> ForeignNumbers() override;
  std::vector<ProductId> ProductsWithForeignNumber(int kind, std::string_view number) override;
  std::unique_ptr<Reader<PairPictureBooking>> PairPictureBookings() override;
  bool BookPairPicture(const ProductId& product, std::string_view pair, int flag,
                       std::string_view file_name) override;

 private:
  // The statement of this text, prepared on first use; reset before it is handed out.
  Statement& Stmt(const char* sql);

  Database& db_;
  std::map<const char*, Statement> statements_;
};

}  // namespace vela::host::sqlite
