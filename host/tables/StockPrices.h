// The suite's stock and prices as the generators read them: stock per article, branch, size and
// stock kind, prices by branch, price kind and size range, and goods-group prices
// (docs/suite-data.md). Readers and their errors as in host/Reader.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Reader.h"

namespace vela::host {

// Key: article_id, branch_no, size_position, stock_kind.
struct StockRow {
  int64_t article_id = 0;
  int branch_no = 0;
  int size_position = 0;
  int stock_kind = 0;
  int64_t quantity = 0;
  double purchase_value = 0;
};

// Key: article_id, branch_no, price_kind, first_position, valid_from.
struct PriceRow {
  int64_t article_id = 0;
  int branch_no = 0;
  std::string price_kind;
  int first_position = 0, last_position = 0;
  std::string valid_from;
  double amount = 0;
  std::string currency_code;
};

// Key: id.
struct GoodsGroupPrice {
  int64_t id = 0;
  std::string goods_group_no;
  int64_t article_id = 0;
  double retail_price = 0;
  std::string text;
};

class StockPriceTables {
 public:
  virtual ~StockPriceTables() = default;
  virtual std::unique_ptr<Reader<StockRow>> Stock() = 0;
  virtual std::unique_ptr<Reader<PriceRow>> Prices() = 0;
  // The prices of one kind and branch (0: company-wide) in effect on a day ("YYYY-MM-DD"): rows
  // without valid_from or with one not after the day, in key order (a range or Find by article).
  virtual std::unique_ptr<Reader<PriceRow>> PricesInEffect(const std::string& price_kind,
                                                           int branch_no,
                                                           const std::string& day) = 0;
  virtual std::unique_ptr<Reader<GoodsGroupPrice>> GoodsGroupPrices() = 0;
};

}  // namespace vela::host
