// The suite's article master as the generators read it: goods-group systems and goods groups,
// size runs and their positions, articles with their features, bar codes, and the article groups
// with their members (docs/suite-data.md). Readers and their errors as in host/Reader.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"

namespace vela::host {

// Key: key.
struct GoodsGroupSystem {
  std::string key, name, hierarchy_name, pattern;
  bool is_default = false;
};

// Key: system_key, number.
struct GoodsGroup {
  std::string system_key, number, text, main_group, hierarchy_text;
};

// Key: size_run_id, position.
struct SizePosition {
  std::string size_run_id;
  int position = 0;
  int size_number = 0;
  std::string short_label, long_label;
};

// A size run with its positions in position order.
struct SizeRun {
  std::string id, text;
  std::vector<SizePosition> positions;
  int FirstPosition() const { return positions.empty() ? 0 : positions.front().position; }
  int LastPosition() const { return positions.empty() ? 0 : positions.back().position; }
  // The position's entry, or nullptr for a gap or a position outside the run.
  const SizePosition* At(int position) const;
};

// Key: id. The six features are the values of feature slots 1 to 6 (empty when not set).
struct Article {
  int64_t id = 0;
  int client_no = 0;
  std::string article_number, number_formatted;
  int64_t product_id_a = 0, product_id_b = 0, product_id_c = 0;
  std::string type_code;
  bool is_template = false;
  std::string description, short_text, goods_group_no, size_run_id;
  int64_t supplier_partner_no = 0;
  std::string supplier_article_no;
  int64_t wholesaler_partner_no = 0;
  std::string order_no;
  int64_t brand_id = 0;
  int vat_code = 0;
  int season_no = 0, age_season_no = 0;
  std::string flyer_code;
  int standard_code = 0;
  std::string variant_1_id, variant_2_id, variant_3_id, portal_picture_no;
  std::array<std::string, 6> features;
  std::array<std::string, 6> feature_ids;
};

// Which columns a selection of articles reads beside the core (id, article number, type code,
// goods group, size run): an export asks for what its settings use, so a run reads no column and
// joins no table it does not need.
struct ArticleColumns {
  bool partners = false;        // supplier_partner_no, supplier_article_no, wholesaler_partner_no
  bool order_no = false;        // order_no
  bool texts = false;           // short_text, description
  unsigned features = 0;        // bit n-1: the value of feature slot n (1 to 6)
  bool physical_stock = false;  // physical_stock
  bool vat_code = false;        // vat_code (0 when the article has none)
  bool operator==(const ArticleColumns&) const = default;
};

// An article as a selection reads it; the columns it was not asked for stay empty or 0.
// Key: id.
struct ArticleCore {
  int64_t id = 0;
  std::string article_number, type_code, goods_group_no, size_run_id;
  int64_t supplier_partner_no = 0;
  std::string supplier_article_no;
  int64_t wholesaler_partner_no = 0;
  std::string order_no, short_text, description;
  std::array<std::string, 6> features;
  // Stock of the kinds 1 and 8 summed over every branch and size (advised stock does not count).
  int64_t physical_stock = 0;
  int vat_code = 0;
};

// Key: article_id, size_position, seq.
struct Barcode {
  int64_t article_id = 0;
  int size_position = 0;
  int seq = 0;
  std::string kind, code;
};

// What a selection needs of an article before it reads the article's data. Key: id.
struct ArticleKey {
  int64_t id = 0;
  std::string article_number;
  bool is_template = false;
};

// An article group (the shop's item groups, apart from goods groups). Key: id.
struct ArticleGroup {
  std::string id, second_id, description;
};

// An article's membership in an article group. Key of ArticleGroupMembers: group_id, seq,
// article_id (the members of a group in their order; a missing seq reads as 0). Key of
// ArticleGroupsOfArticles: article_id, group_id.
struct ArticleGroupMember {
  std::string group_id;
  int64_t article_id = 0;
  int seq = 0;
};

class ArticleTables {
 public:
  virtual ~ArticleTables() = default;
  virtual std::unique_ptr<Reader<GoodsGroupSystem>> GoodsGroupSystems() = 0;
  virtual std::unique_ptr<Reader<GoodsGroup>> GoodsGroups() = 0;
  virtual std::unique_ptr<Reader<SizePosition>> SizePositions() = 0;
  virtual std::unique_ptr<Reader<Article>> Articles() = 0;
  virtual std::unique_ptr<Reader<Barcode>> Barcodes() = 0;
  // The articles with only the columns asked for, the stock summed by the suite.
  virtual std::unique_ptr<Reader<ArticleCore>> SelectedArticles(const ArticleColumns& columns) = 0;
  // The bar codes of the kinds given ("EAN", "UPC", "QAZ", "FRET"), in key order.
  virtual std::unique_ptr<Reader<Barcode>> BarcodesOfKinds(
      const std::vector<std::string>& kinds) = 0;
  // The article master with only its key, number and template flag, in key order.
  virtual std::unique_ptr<Reader<ArticleKey>> ArticleKeys() = 0;
  virtual std::unique_ptr<Reader<ArticleGroup>> ArticleGroups() = 0;
  // The members group by group, in their order within the group.
  virtual std::unique_ptr<Reader<ArticleGroupMember>> ArticleGroupMembers() = 0;
  // The same memberships article by article, for a pass in article order.
  virtual std::unique_ptr<Reader<ArticleGroupMember>> ArticleGroupsOfArticles() = 0;

  // A size run with its positions; nothing when the suite has no run of that id.
  virtual std::optional<SizeRun> LoadSizeRun(const std::string& id) = 0;
  // The key of the goods-group system that the articles' goods groups belong to.
  virtual std::string DefaultGoodsGroupSystem() = 0;
  // How many articles the suite has (a read of the whole table's key: for deciding between
  // reading articles one by one and all of them in one pass).
  virtual int64_t ArticleCount() = 0;
};

// The suite's EAN check: 8 or 13 digits with a valid GS1 check digit.
bool EanCheck(std::string_view code);
// The UPC-A check: 12 digits with a valid GS1 check digit.
bool UpcCheck(std::string_view code);

}  // namespace vela::host
