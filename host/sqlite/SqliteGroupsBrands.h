// Main groups, brands, the map of outside numbers and the bookings into them and into the
// goods-group systems and goods groups, on the SQLite suite database (host/tables/GroupsBrands.h).
// The statements of the bookings are prepared once and reused.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/sqlite/Database.h"
#include "host/tables/GroupsBrands.h"

namespace vela::host::sqlite {

class SqliteGroupsBrands : public GroupBrandTables {
 public:
  explicit SqliteGroupsBrands(Database& db) : db_(db) {}
  std::unique_ptr<Reader<MainGroup>> MainGroups() override;
  std::unique_ptr<Reader<Brand>> Brands() override;
  std::unique_ptr<Reader<ExternalNumber>> ExternalNumbers() override;
  std::optional<int64_t> CodeOfName(std::string_view list, std::string_view name) override;
  std::unique_ptr<BookingBracket> OpenBracket(int table_no) override;
  void PostGoodsGroupSystem(const GoodsGroupSystem& system, std::string_view record_flags) override;
  void PostGoodsGroup(const GoodsGroup& group) override;
  bool GoodsGroupExists(std::string_view system_key, std::string_view number) override;
  std::optional<std::string> LookupExternalNumber(int number_kind,
                                                  std::string_view external_no) override;
  void StoreExternalNumber(const ExternalNumber& entry) override;
  int64_t PostBrand(const Brand& brand) override;

 private:
  class Bracket;
  // The statement of this text, prepared on first use; reset before it is handed out.
  Statement& Stmt(const char* sql);

  // The savepoint statements of a depth ("SAVEPOINT klammer2", its rollback and its release),
  // prepared on first use and kept: a booking of many brands opens and ends one per brand.
  struct Savepoint {
    Statement open, rollback, release;
  };
  Savepoint& SavepointAt(int depth);
  static void RunSavepoint(Statement& st);

  Database& db_;
  std::map<const char*, Statement> statements_;
  std::vector<std::unique_ptr<Savepoint>> savepoints_;
  int depth_ = 0;  // open brackets; a savepoint is named after its depth
};

}  // namespace vela::host::sqlite
