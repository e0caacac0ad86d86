// The catalogues, producer brands, logos and remarks of producers and brands on the suite
// database (host/tables/Catalogues.h).
#include "host/sqlite/Reader.h"
#include "host/sqlite/SqliteTables.h"

namespace vela::host::sqlite {

namespace {

// Wraps the shared SqliteReader so each table below only states its shape and how one row fills a
// record. The shape is the table name, the braced column names, the select list and an optional
// condition. The fill function reads the current row by column index, so its indexes must follow
// the select list's order.
template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

}  // namespace

// Catalogues of every client. The COALESCE defaults make a NULL partner number read as 0 and a
// NULL text read as "", so every field of the record gets a value.
std::unique_ptr<Reader<Catalogue>> SqliteTables::Catalogues() {
  return Make<Catalogue>(
      db_,
      {"catalogues",
       {"client_no", "catalogue_no"},
       "client_no, catalogue_no, COALESCE(distributor_partner_no,0), COALESCE(name,''), "
       "COALESCE(season,''), COALESCE(order_deadline,''), COALESCE(last_modified,'')"},
      [](const Statement& s, Catalogue& r) {
        // The client number is held as an int in the record, while the statement yields a 64-bit
        // value.
        r.client_no = static_cast<int>(s.Int(0));
        r.catalogue_no = s.Int(1);
        r.distributor_partner_no = s.Int(2);
        r.name = s.Text(3);
        r.season = s.Text(4);
        r.order_deadline = s.Text(5);
        r.last_modified = s.Text(6);
      });
}

// Catalogue articles, named by client, catalogue and id. The thirteen select columns are read in
// order into the record at indexes 0 to 12, so adding a column means adding it at the same
// position on both sides.
std::unique_ptr<Reader<CatalogueArticle>> SqliteTables::CatalogueArticles() {
  return Make<CatalogueArticle>(
      db_,
      {"catalogue_articles",
       {"client_no", "catalogue_no", "id"},
       "client_no, catalogue_no, id, COALESCE(linked_article_id,0), COALESCE(model_name,''), "
       "COALESCE(last_order_date,''), COALESCE(season,''), COALESCE(supplier_partner_no,0), "
       "COALESCE(supplier_article_no,''), COALESCE(producer_partner_no,0), "
       "COALESCE(producer_article_no,''), COALESCE(ausf_id,''), COALESCE(product_id,'')"},
      [](const Statement& s, CatalogueArticle& r) {
        r.client_no = static_cast<int>(s.Int(0));
        r.catalogue_no = s.Int(1);
        r.id = s.Int(2);
        r.linked_article_id = s.Int(3);
        r.model_name = s.Text(4);
        r.last_order_date = s.Text(5);
        r.season = s.Text(6);
        r.supplier_partner_no = s.Int(7);
        r.supplier_article_no = s.Text(8);
        r.producer_partner_no = s.Int(9);
        r.producer_article_no = s.Text(10);
        r.ausf_id = s.Text(11);
        r.product_id = s.Text(12);
      });
}

// The sizes of each catalogue article by position. The prices are read as reals, and a NULL price
// reads as 0.
std::unique_ptr<Reader<CatalogueArticleSize>> SqliteTables::CatalogueArticleSizes() {
  return Make<CatalogueArticleSize>(
      db_,
      {"catalogue_article_sizes",
       {"catalogue_article_id", "position"},
       "catalogue_article_id, position, COALESCE(short_label,''), COALESCE(long_label,''), "
       "COALESCE(gtin,''), COALESCE(purchase_net,0), COALESCE(purchase_currency,''), "
       "COALESCE(retail,0), COALESCE(retail_currency,'')"},
      [](const Statement& s, CatalogueArticleSize& r) {
        r.catalogue_article_id = s.Int(0);
        r.position = static_cast<int>(s.Int(1));
        r.short_label = s.Text(2);
        r.long_label = s.Text(3);
        r.gtin = s.Text(4);
        // A purchase price of 0 may be a stored 0 or a missing price, because COALESCE makes the
        // two read alike.
        r.purchase_net = s.Real(5);
        r.purchase_currency = s.Text(6);
        r.retail = s.Real(7);
        r.retail_currency = s.Text(8);
      });
}

// The attribute pairs of each catalogue article, in the order given by seq.
std::unique_ptr<Reader<CatalogueArticleAttribute>> SqliteTables::CatalogueArticleAttributes() {
  return Make<CatalogueArticleAttribute>(
      db_,
      {"catalogue_article_attributes",
       {"catalogue_article_id", "seq"},
       "catalogue_article_id, seq, COALESCE(attribute_id,''), COALESCE(value,'')"},
      [](const Statement& s, CatalogueArticleAttribute& r) {
        r.catalogue_article_id = s.Int(0);
        r.seq = static_cast<int>(s.Int(1));
        r.attribute_id = s.Text(2);
        r.value = s.Text(3);
      });
}

// Producer-to-brand pairs. The table has only the two number columns, so no defaults are needed.
std::unique_ptr<Reader<ProducerBrand>> SqliteTables::ProducerBrands() {
  return Make<ProducerBrand>(
      db_,
      {"producer_brands", {"producer_partner_no", "brand_id"}, "producer_partner_no, brand_id"},
      [](const Statement& s, ProducerBrand& r) {
        r.producer_partner_no = s.Int(0);
        r.brand_id = s.Int(1);
      });
}

// The select list asks only whether image_data is present and not for the data itself, so listing
// logos loads no picture bytes. LogoData fetches them for one logo on demand.
std::unique_ptr<Reader<Logo>> SqliteTables::Logos() {
  return Make<Logo>(db_,
                    {"logos",
                     {"owner_kind", "owner_id", "picture_kind", "id"},
                     "owner_kind, owner_id, picture_kind, id, COALESCE(description,''), "
                     "COALESCE(image_file,''), image_data IS NOT NULL"},
                    [](const Statement& s, Logo& r) {
                      r.owner_kind = s.Text(0);
                      r.owner_id = s.Int(1);
                      r.picture_kind = s.Text(2);
                      r.id = s.Int(3);
                      r.description = s.Text(4);
                      r.image_file = s.Text(5);
                      // has_data is true when the row holds stored image bytes, whatever
                      // image_file says.
                      r.has_data = s.Int(6) != 0;
                    });
}

// Remarks of producers and brands only. The fourth shape element is a condition that leaves out
// remarks of other owner kinds kept in the same table.
std::unique_ptr<Reader<OwnerRemark>> SqliteTables::OwnerRemarks() {
  return Make<OwnerRemark>(db_,
                           {"remarks",
                            {"owner_kind", "owner_id", "remark_kind"},
                            "owner_kind, owner_id, remark_kind, text, COALESCE(format,'')",
                            "owner_kind IN ('PRODUCER','BRAND')"},
                           [](const Statement& s, OwnerRemark& r) {
                             r.owner_kind = s.Text(0);
                             r.owner_id = s.Int(1);
                             r.remark_kind = static_cast<int>(s.Int(2));
                             r.text = s.Text(3);
                             r.format = s.Text(4);
                           });
}

// Loads the stored picture bytes of one logo by its id alone. When no logo has the id, it returns
// an empty string.
std::string SqliteTables::LogoData(int64_t logo_id) {
  Statement st = db_.Prepare("SELECT image_data FROM logos WHERE id = ?");
  st.Bind(1, logo_id);
  return st.Step() ? st.Blob(0) : std::string();
}

}  // namespace vela::host::sqlite
