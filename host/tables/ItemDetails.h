// What the web-shop export's item reads beside the article master: variant texts, remarks,
// converted sizes, alternative numbers, foreign numbers by article, related articles, the suite's
// own GTINs, SKU codes, ASINs, delivery dates of orders, the attributes of goods groups, the
// assignments to other group systems by article and the free attributes of articles. Seasons and
// VAT rates are the limit planning's readers (host/tables/Planning.h), the foreign-number record
// the mobile apps' (host/tables/AppData.h).
//
// The per-article readers are keyed by the article first, so that a pass in article order reads
// each table once beside the article loop (generators/webshop/WebShopFolge.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Reader.h"
#include "host/tables/AppData.h"
#include "host/tables/Planning.h"

namespace vela::host {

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

// An article's value of a free attribute. Key: article_id, attribute_id.
struct FreeAttributeValue {
  int64_t article_id = 0;
  std::string attribute_id, value;
};

class ItemDetailTables {
 public:
  virtual ~ItemDetailTables() = default;
  virtual std::unique_ptr<Reader<VariantText>> VariantTexts() = 0;
  // The remarks of articles (owner "ARTICLE").
  virtual std::unique_ptr<Reader<ArticleRemark>> ArticleRemarks() = 0;
  virtual std::unique_ptr<Reader<SizeConversion>> SizeConversions() = 0;
  virtual std::unique_ptr<Reader<AlternativeNumber>> AlternativeNumbers() = 0;
  virtual std::unique_ptr<Reader<ForeignNumber>> ForeignNumbersByArticle() = 0;
  // Relations in their order (seq, then the related article) with the related article's data;
  // a relation to an article the suite lacks is left out.
  virtual std::unique_ptr<Reader<ArticleRelation>> ArticleRelations() = 0;
  virtual std::unique_ptr<Reader<GtinAssignment>> GtinAssignments() = 0;
  virtual std::unique_ptr<Reader<SkuCode>> SkuCodes() = 0;
  virtual std::unique_ptr<Reader<Asin>> Asins() = 0;
  // The delivery dates of the orders (transactions "D"), article by article.
  virtual std::unique_ptr<Reader<DeliveryDate>> DeliveryDates() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupAttribute>> GoodsGroupAttributes() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupAssignment>> GoodsGroupAssignmentsByArticle() = 0;
  // The values of attributes marked free, article by article.
  virtual std::unique_ptr<Reader<FreeAttributeValue>> FreeAttributeValues() = 0;

  // The SKU service's bookkeeping: stores the codes (an existing code of the same article, size
  // and type is kept) and marks them concluded, in one transaction. Raises WriteError (BusyError
  // when the suite stays locked); nothing is stored then.
  virtual void ConcludeSkuCodes(const std::vector<SkuCode>& codes) = 0;
};

}  // namespace vela::host
