// The suite's stock and prices as the generators read them: stock per article, branch, size and
// stock kind, prices by branch, price kind and size range, goods-group prices, an article's
// transaction history (intakes, orders) and the suppliers' available stock (docs/suite-data.md).
// Readers and their errors as in host/Reader.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// An article's VAT code or one of its prices of one kind, as a pass over every article reads them
// (ArticleVatCodesAndPrices). The text is a view into the suite's row, valid until the stream moves
// on.
struct ArticleVatOrPrice {
  int64_t article_id = 0;
  // True: the article's own row (vat_code; the price fields are 0 and empty). False: one of its
  // prices.
  bool is_article = false;
  int vat_code = 0;  // 0: the article has none
  int branch_no = 0;
  int first_position = 0, last_position = 0;
  std::string_view valid_from;
  double amount = 0;
};

// Key: id.
struct GoodsGroupPrice {
  int64_t id = 0;
  std::string goods_group_no;
  int64_t article_id = 0;
  double retail_price = 0;
  std::string text;
};

// One transaction of an article's history: "W" a goods intake, "D" an order (state 3: done),
// others. Key: article_id, id.
struct PriceHistoryRow {
  int64_t id = 0;
  int64_t article_id = 0;
  std::string date;  // YYYY-MM-DD
  std::string type;
  int state = 0;
  int branch_no = 0;      // 0: no branch
  int size_position = 0;  // 0: the article as a whole
  int64_t quantity = 0;
  int64_t open_quantity = 0;
};

// A supplier's available quantity of an article's size, with the time of the figure. Key:
// article_id, size_position, partner_no.
struct SupplierAvailability {
  int64_t partner_no = 0;
  int64_t article_id = 0;
  int size_position = 0;
  int64_t quantity = 0;
  std::string updated_at;  // YYYY-MM-DDTHH:MM:SS, local time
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
  // The VAT codes of every article and their prices of one kind, in one pass in article order:
  // the rows of an article follow each other, its prices in key order (branch, first position,
  // valid_from) with its own row among them; prices of an article id the article table lacks
  // come without one. For a run that meets most articles, instead of a read per article.
  virtual std::unique_ptr<RowStream<ArticleVatOrPrice>> ArticleVatCodesAndPrices(
      const std::string& price_kind) = 0;
  virtual std::unique_ptr<Reader<PriceHistoryRow>> PriceHistory() = 0;
  virtual std::unique_ptr<Reader<SupplierAvailability>> SupplierAvailabilities() = 0;
};

}  // namespace vela::host
