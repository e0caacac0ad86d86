// What the web-shop export writes around the articles: the suppliers' catalogues with their
// articles, sizes and attributes, the brands of producers, the logos of producers and brands,
// and the remarks of producers and brands (docs/suite-data.md). Readers and their errors as in
// host/Reader.h.
//
//   auto rd = tables.CatalogueArticles();
//   rd->Open();
//   rd->SetRange({client_no, catalogue_no}, {client_no, catalogue_no});
//   for (bool ok = rd->First(); ok; ok = rd->Next()) use(rd->Current());
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Reader.h"

namespace vela::host {

// A supplier catalogue's head. Key: client_no, catalogue_no.
struct Catalogue {
  int client_no = 0;
  int64_t catalogue_no = 0;
  int64_t distributor_partner_no = 0;
  std::string name, season;
  std::string order_deadline;  // "YYYY-MM-DD" or empty
  std::string last_modified;   // "YYYY-MM-DD" or empty
};

// An article of a catalogue. Key of CatalogueArticles: client_no, catalogue_no, id (the articles
// of one catalogue by id).
struct CatalogueArticle {
  int64_t id = 0;
  int client_no = 0;
  int64_t catalogue_no = 0;
  int64_t linked_article_id = 0;  // 0: none
  std::string model_name;
  std::string last_order_date;  // "YYYY-MM-DD" or empty
  std::string season;
  int64_t supplier_partner_no = 0;
  std::string supplier_article_no;
  int64_t producer_partner_no = 0;
  std::string producer_article_no, ausf_id, product_id;
};

// A size of a catalogue article with its GTIN and prices. Key: catalogue_article_id, position.
struct CatalogueArticleSize {
  int64_t catalogue_article_id = 0;
  int position = 0;
  std::string short_label, long_label, gtin;
  double purchase_net = 0;
  std::string purchase_currency;  // empty: the home currency
  double retail = 0;
  std::string retail_currency;  // empty: the home currency
};

// An attribute of a catalogue article. Key: catalogue_article_id, seq.
struct CatalogueArticleAttribute {
  int64_t catalogue_article_id = 0;
  int seq = 0;
  std::string attribute_id, value;
};

// A brand of a producer. Key: producer_partner_no, brand_id.
struct ProducerBrand {
  int64_t producer_partner_no = 0;
  int64_t brand_id = 0;
};

// A logo of a producer ("HERST") or a brand ("MARKE"). Key: owner_kind, owner_id, picture_kind,
// id. The picture is a file (image_file, absolute) or stored data (LogoData).
struct Logo {
  int64_t id = 0;
  std::string owner_kind;
  int64_t owner_id = 0;
  std::string picture_kind;  // "LOGO"
  std::string description, image_file;
  bool has_data = false;
};

// A remark of a producer or a brand. Key: owner_kind ("PRODUCER" or "BRAND"), owner_id,
// remark_kind.
struct OwnerRemark {
  std::string owner_kind;
  int64_t owner_id = 0;
  int remark_kind = 0;
  std::string text, format;  // format: the code letter of list "text_format"; empty means text
};

class CatalogueTables {
 public:
  virtual ~CatalogueTables() = default;
  virtual std::unique_ptr<Reader<Catalogue>> Catalogues() = 0;
  virtual std::unique_ptr<Reader<CatalogueArticle>> CatalogueArticles() = 0;
  virtual std::unique_ptr<Reader<CatalogueArticleSize>> CatalogueArticleSizes() = 0;
  virtual std::unique_ptr<Reader<CatalogueArticleAttribute>> CatalogueArticleAttributes() = 0;
  virtual std::unique_ptr<Reader<ProducerBrand>> ProducerBrands() = 0;
  virtual std::unique_ptr<Reader<Logo>> Logos() = 0;
  // The remarks of producers and brands (owners "PRODUCER" and "BRAND").
  virtual std::unique_ptr<Reader<OwnerRemark>> OwnerRemarks() = 0;
  // The stored bytes of a logo that has no file; empty when there are none.
  virtual std::string LogoData(int64_t logo_id) = 0;
};

}  // namespace vela::host
