// The web-shop item's tables on the suite database (host/tables/ItemDetails.h).
#include "host/sqlite/Reader.h"
#include "host/sqlite/SqliteTables.h"

namespace vela::host::sqlite {

namespace {

// Builds a SqliteReader from the table shape and a lambda that fills one record from the current
// row; each lambda below reads columns by their position in the shape's column text, so changing
// that text means changing the indices with it.
template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

}  // namespace

std::unique_ptr<Reader<VariantText>> SqliteTables::VariantTexts() {
  return Make<VariantText>(db_, {"variants", {"slot", "id"}, "slot, id, text"},
                           [](const Statement& s, VariantText& r) {
                             r.slot = static_cast<int>(s.Int(0));
                             r.id = s.Text(1);
                             r.text = s.Text(2);
                           });
}

std::unique_ptr<Reader<ArticleRemark>> SqliteTables::ArticleRemarks() {
  // Only remarks whose owner_kind is 'ARTICLE' are read. A NULL format comes back as '' through
  // COALESCE, so r.format never stays unset.
  return Make<ArticleRemark>(db_,
                             {"remarks",
                              {"owner_id", "remark_kind"},
                              "owner_id, remark_kind, text, COALESCE(format,'')",
                              "owner_kind = 'ARTICLE'"},
                             [](const Statement& s, ArticleRemark& r) {
                               r.article_id = s.Int(0);
                               r.remark_kind = static_cast<int>(s.Int(1));
                               r.text = s.Text(2);
                               r.format = s.Text(3);
                             });
}

std::unique_ptr<Reader<SizeConversion>> SqliteTables::SizeConversions() {
  // COALESCE turns a missing target size run into '' and a missing target position into 0, so a
  // conversion without a target reads as an empty id at position 0.
  return Make<SizeConversion>(
      db_,
      {"size_conversions",
       {"size_run_id", "position", "kind", "name"},
       "size_run_id, position, kind, name, COALESCE(target_size_run_id,''), "
       "COALESCE(target_position,0), type, long_label"},
      [](const Statement& s, SizeConversion& r) {
        r.size_run_id = s.Text(0);
        r.position = static_cast<int>(s.Int(1));
        r.kind = s.Text(2);
        r.name = s.Text(3);
        r.target_size_run_id = s.Text(4);
        r.target_position = static_cast<int>(s.Int(5));
        r.type = s.Text(6);
        r.long_label = s.Text(7);
      });
}

std::unique_ptr<Reader<AlternativeNumber>> SqliteTables::AlternativeNumbers() {
  return Make<AlternativeNumber>(db_,
                                 {"alternative_numbers",
                                  {"article_id", "number_type", "value"},
                                  "article_id, number_type, value"},
                                 [](const Statement& s, AlternativeNumber& r) {
                                   r.article_id = s.Int(0);
                                   r.number_type = static_cast<int>(s.Int(1));
                                   r.value = s.Text(2);
                                 });
}

std::unique_ptr<Reader<ForeignNumber>> SqliteTables::ForeignNumbersByArticle() {
  return Make<ForeignNumber>(db_,
                             {"foreign_numbers",
                              {"article_id", "kind", "owner_no", "number"},
                              "article_id, kind, owner_no, number"},
                             [](const Statement& s, ForeignNumber& r) {
                               r.article_id = s.Int(0);
                               r.kind = static_cast<int>(s.Int(1));
                               r.owner_no = static_cast<int>(s.Int(2));
                               r.number = s.Text(3);
                             });
}

std::unique_ptr<Reader<ArticleRelation>> SqliteTables::ArticleRelations() {
  // An inner join, so a relation is read only when its related article exists. The formatted
  // number falls back to article_number when it is NULL or '': number_formatted '' and
  // article_number 'A-7' give 'A-7'. A NULL seq is read as 0 in both the key and the column, so
  // the two agree.
  return Make<ArticleRelation>(
      db_,
      {"article_relations r JOIN articles a ON a.id = r.related_article_id",
       {"r.article_id", "r.usage_type", "COALESCE(r.seq, 0)", "r.related_article_id"},
       "r.article_id, r.usage_type, COALESCE(r.seq, 0), r.related_article_id, "
       "COALESCE(r.relation_id,''), COALESCE(r.source_kind,0), a.article_number, "
       "COALESCE(NULLIF(a.number_formatted,''), a.article_number), "
       "COALESCE(a.supplier_article_no,''), COALESCE(a.order_no,''), "
       "COALESCE(a.supplier_partner_no,0), COALESCE(a.wholesaler_partner_no,0)"},
      [](const Statement& s, ArticleRelation& r) {
        r.article_id = s.Int(0);
        r.usage_type = s.Text(1);
        r.seq = static_cast<int>(s.Int(2));
        r.related_article_id = s.Int(3);
        r.relation_id = s.Text(4);
        r.source_kind = static_cast<int>(s.Int(5));
        r.number = s.Text(6);
        r.number_formatted = s.Text(7);
        r.supplier_article_no = s.Text(8);
        r.order_no = s.Text(9);
        r.supplier_partner_no = s.Int(10);
        r.wholesaler_partner_no = s.Int(11);
      });
}

std::unique_ptr<Reader<GtinAssignment>> SqliteTables::GtinAssignments() {
  return Make<GtinAssignment>(
      db_, {"gtin_assignments", {"article_id", "size_position"}, "article_id, size_position, gtin"},
      [](const Statement& s, GtinAssignment& r) {
        r.article_id = s.Int(0);
        r.size_position = static_cast<int>(s.Int(1));
        r.gtin = s.Text(2);
      });
}

std::unique_ptr<Reader<SkuCode>> SqliteTables::SkuCodes() {
  return Make<SkuCode>(db_,
                       {"sku_codes",
                        {"article_id", "size_position", "sku_type"},
                        "article_id, size_position, sku_type, code, COALESCE(concluded,0)"},
                       [](const Statement& s, SkuCode& r) {
                         r.article_id = s.Int(0);
                         r.size_position = static_cast<int>(s.Int(1));
                         r.sku_type = static_cast<int>(s.Int(2));
                         r.code = s.Text(3);
                         // A NULL concluded is read as 0 and so as false; any nonzero value is
                         // true.
                         r.concluded = s.Int(4) != 0;
                       });
}

std::unique_ptr<Reader<Asin>> SqliteTables::Asins() {
  return Make<Asin>(db_,
                    {"asins", {"article_id", "size_position"}, "article_id, size_position, asin"},
                    [](const Statement& s, Asin& r) {
                      r.article_id = s.Int(0);
                      r.size_position = static_cast<int>(s.Int(1));
                      r.asin = s.Text(2);
                    });
}

std::unique_ptr<Reader<DeliveryDate>> SqliteTables::DeliveryDates() {
  // Only price-history rows of type 'D' are read, one record per delivery schedule row joined to
  // them; the price-history id is kept as order_id.
  return Make<DeliveryDate>(
      db_,
      {"price_history h JOIN delivery_schedules s ON s.price_history_id = h.id",
       {"h.article_id", "h.id", "s.seq"},
       "h.article_id, h.id, s.seq, s.date",
       "h.type = 'D'"},
      [](const Statement& s, DeliveryDate& r) {
        r.article_id = s.Int(0);
        r.order_id = s.Int(1);
        r.seq = static_cast<int>(s.Int(2));
        r.date = s.Text(3);
      });
}

std::unique_ptr<Reader<GoodsGroupAttribute>> SqliteTables::GoodsGroupAttributes() {
  // A NULL value or name reads as '', and a NULL is_free as false.
  return Make<GoodsGroupAttribute>(
      db_,
      {"goods_group_attributes",
       {"system_key", "number", "attribute_id"},
       "system_key, number, attribute_id, COALESCE(value,''), COALESCE(name,''), "
       "COALESCE(is_free,0)"},
      [](const Statement& s, GoodsGroupAttribute& r) {
        r.system_key = s.Text(0);
        r.number = s.Text(1);
        r.attribute_id = s.Text(2);
        r.value = s.Text(3);
        r.name = s.Text(4);
        r.is_free = s.Int(5) != 0;
      });
}

std::unique_ptr<Reader<GoodsGroupAssignment>> SqliteTables::GoodsGroupAssignmentsByArticle() {
  return Make<GoodsGroupAssignment>(db_,
                                    {"goods_group_assignments",
                                     {"article_id", "system_key", "group_no"},
                                     "article_id, system_key, group_no"},
                                    [](const Statement& s, GoodsGroupAssignment& r) {
                                      r.article_id = s.Int(0);
                                      r.system_key = s.Text(1);
                                      r.group_no = s.Text(2);
                                    });
}

std::unique_ptr<Reader<FreeAttributeValue>> SqliteTables::FreeAttributeValues() {
  // Only values of attributes marked free are read; an attribute whose is_free is NULL counts as
  // not free.
  return Make<FreeAttributeValue>(
      db_,
      {"article_attributes v JOIN attributes t ON t.id = v.attribute_id",
       {"v.article_id", "v.attribute_id"},
       "v.article_id, v.attribute_id, v.value",
       "COALESCE(t.is_free, 0) <> 0"},
      [](const Statement& s, FreeAttributeValue& r) {
        r.article_id = s.Int(0);
        r.attribute_id = s.Text(1);
        r.value = s.Text(2);
      });
}

void SqliteTables::ConcludeSkuCodes(const std::vector<SkuCode>& codes) {
  // An upsert on the key (article_id, size_position, sku_type): a new key is inserted already
  // concluded, while an existing row only gets concluded = 1 and keeps its stored code, so the
  // bound code matters only for new rows.
  Statement keep = db_.Prepare(
      "INSERT INTO sku_codes (article_id, size_position, sku_type, code, concluded) "
      "VALUES (?,?,?,?,1) ON CONFLICT (article_id, size_position, sku_type) "
      "DO UPDATE SET concluded = 1");
  // The statement is prepared once and rebound per code; Commit is reached only after every code
  // ran, so a throwing Run leaves the loop before Commit.
  Transaction tx(db_);
  for (const SkuCode& c : codes) {
    keep.Bind(1, c.article_id).Bind(2, int64_t{c.size_position}).Bind(3, int64_t{c.sku_type});
    keep.Bind(4, c.code);
    keep.Run();
  }
  tx.Commit();
}

}  // namespace vela::host::sqlite
