// What the limit planning reads beside the articles and the sales journal: the season table, the
// assignments of articles to the groups of the non-default goods-group systems ("EIGEN"), the
// stock movements (goods receipts among them) through their date index, and the VAT rates
// (docs/suite-data.md). Readers and their errors as in host/Reader.h.
//
//   auto rd = tables.GoodsGroupAssignments();
//   rd->Open();
//   rd->SetRange({"EIGEN"}, {"EIGEN"});
//   for (bool ok = rd->First(); ok; ok = rd->Next()) use(rd->Current().article_id);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Reader.h"

namespace vela::host {

// Key: season_no.
struct Season {
  int season_no = 0;
  std::string text, short_code;
  std::string type;  // "H/W" or "F/S"; empty when the season has none
  int year = 0;
  std::string description;
};

// An article's group in a goods-group system other than the default one. Key: system_key,
// group_no, article_id.
struct GoodsGroupAssignment {
  std::string system_key, group_no;
  int64_t article_id = 0;
};

// The kind of stock movement that is a goods receipt.
inline constexpr int kGoodsReceipt = 9;

// Key: date, id (the date index).
struct StockMovement {
  int64_t id = 0;
  int64_t article_id = 0;
  int branch_no = 0;
  int size_position = 0;
  std::string date;  // YYYY-MM-DD
  int movement_kind = 0;
  int64_t quantity = 0;
  double purchase_value = 0;
  double retail_value = 0;
};

// Key: country, vat_code, valid_from.
struct VatRate {
  std::string country;
  int vat_code = 0;
  std::string valid_from;  // YYYY-MM-DD
  double rate = 0;         // per cent
};

class PlanningTables {
 public:
  virtual ~PlanningTables() = default;
  virtual std::unique_ptr<Reader<Season>> Seasons() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupAssignment>> GoodsGroupAssignments() = 0;
  // SetRange({from_date}, {to_date}) gives the movements of a period.
  virtual std::unique_ptr<Reader<StockMovement>> StockMovements() = 0;
  virtual std::unique_ptr<Reader<VatRate>> VatRates() = 0;
};

}  // namespace vela::host
