// What the web-shop export's item reads beside the article master: seasons, VAT rates, variant
// texts, remarks, converted sizes, alternative and foreign numbers, related articles, the suite's
// own GTINs, SKU codes, ASINs, delivery dates of orders, the attributes of goods groups, the
// assignments to other group systems and the free attributes of articles.
//
// The per-article readers are keyed by the article first, so that a pass in article order reads
// each table once beside the article loop (generators/webshop/WebShopFolge.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Reader.h"

namespace vela::host {

// Key: season_no.
struct Season {
  int season_no = 0;
  std::string text, short_code;
};

// Key: country, vat_code, valid_from.
struct VatRate {
  std::string country;
  int vat_code = 0;
  std::string valid_from;  // YYYY-MM-DD
  double rate = 0;
};

// Key: slot, id.
struct VariantText {
  int slot = 0;
  std::string id, text;
};

// An article's remark. Key: article_id, remark_kind.
struct ArticleRemark {
  int64_t article_id = 0;
  int remark_kind = 0;
  std::string text, format;  // format: the code letter of list "text_format"; empty means text
};

// A converted or alternative size matching a position. Key: size_run_id, position, kind, name.
struct SizeConversion {
  std::string size_run_id;
  int position = 0;
  std::string kind;  // "converted" or "alternative"
  std::string name, target_size_run_id;
  int target_position = 0;
  std::string type, long_label;
};

// Key: article_id, number_type, value.
struct AlternativeNumber {
  int64_t article_id = 0;
  int number_type = 0;
  std::string value;
};

// Key: article_id, kind, owner_no, number.
struct ForeignNumber {
  int64_t article_id = 0;
  int kind = 0;
  int64_t owner_no = 0;
  std::string number;
};

// A related article with what the item writes of it. Key: article_id, usage_type, seq,
// related_article_id.
struct ArticleRelation {
  int64_t article_id = 0;
  std::string usage_type;
  int seq = 0;
  int64_t related_article_id = 0;
  std::string relation_id;
  int source_kind = 0;
  // The related article's numbers and partners.
  std::string number, number_formatted, supplier_article_no, order_no;
  int64_t supplier_partner_no = 0, wholesaler_partner_no = 0;
};

// A GTIN the suite assigned itself. Key: article_id, size_position.
struct GtinAssignment {
  int64_t article_id = 0;
  int size_position = 0;
  std::string gtin;
};

// Key: article_id, size_position, sku_type.
struct SkuCode {
  int64_t article_id = 0;
  int size_position = 0;
  int sku_type = 0;
  std::string code;
  bool concluded = false;
};

// Key: article_id, size_position.
struct Asin {
  int64_t article_id = 0;
  int size_position = 0;
  std::string asin;
};

// A date of an order's delivery schedule. Key: article_id, order_id, seq.
struct DeliveryDate {
  int64_t article_id = 0;
  int64_t order_id = 0;  // the order's transaction in price_history
  int seq = 0;
  std::string date;  // YYYY-MM-DD
};

// Key: system_key, number, attribute_id.
struct GoodsGroupAttribute {
  std::string system_key, number, attribute_id, value, name;
  bool is_free = false;
};

// Key: article_id, system_key, group_no.
struct GoodsGroupAssignment {
  int64_t article_id = 0;
  std::string system_key, group_no;
};

// An article's value of a free attribute. Key: article_id, attribute_id.
struct FreeAttributeValue {
  int64_t article_id = 0;
  std::string attribute_id, value;
};

class ItemDetailTables {
 public:
  virtual ~ItemDetailTables() = default;
  virtual std::unique_ptr<Reader<Season>> Seasons() = 0;
  virtual std::unique_ptr<Reader<VatRate>> VatRates() = 0;
  virtual std::unique_ptr<Reader<VariantText>> VariantTexts() = 0;
  // The remarks of articles (owner "ARTICLE").
  virtual std::unique_ptr<Reader<ArticleRemark>> ArticleRemarks() = 0;
  virtual std::unique_ptr<Reader<SizeConversion>> SizeConversions() = 0;
  virtual std::unique_ptr<Reader<AlternativeNumber>> AlternativeNumbers() = 0;
  virtual std::unique_ptr<Reader<ForeignNumber>> ForeignNumbers() = 0;
  // Relations in their order (seq, then the related article) with the related article's data;
  // a relation to an article the suite lacks is left out.
  virtual std::unique_ptr<Reader<ArticleRelation>> ArticleRelations() = 0;
  virtual std::unique_ptr<Reader<GtinAssignment>> GtinAssignments() = 0;
  virtual std::unique_ptr<Reader<SkuCode>> SkuCodes() = 0;
  virtual std::unique_ptr<Reader<Asin>> Asins() = 0;
  // The delivery dates of the orders (transactions "D"), article by article.
  virtual std::unique_ptr<Reader<DeliveryDate>> DeliveryDates() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupAttribute>> GoodsGroupAttributes() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupAssignment>> GoodsGroupAssignments() = 0;
  // The values of attributes marked free, article by article.
  virtual std::unique_ptr<Reader<FreeAttributeValue>> FreeAttributeValues() = 0;

  // The SKU service's bookkeeping: stores the codes (an existing code of the same article, size
  // and type is kept) and marks them concluded, in one transaction. Raises WriteError (BusyError
  // when the suite stays locked); nothing is stored then.
  virtual void ConcludeSkuCodes(const std::vector<SkuCode>& codes) = 0;
};

}  // namespace vela::host
