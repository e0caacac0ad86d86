/*
 * Reads bookings, article numbers and attributes from the SQLite suite database, and maps product
 * ids to articles. Each reader joins the articles table to build a ProductId from three columns.
 * These use the same COALESCE rules as ArticleOfProduct, so a product read here looks up its own
 * article again. The product look-ups by number, label or barcode share FirstProduct, which picks
 * the lowest article id. Attribute writes resolve the product to an article first.
 */
#include "host/sqlite/SqliteBookings.h"

#include <string>

#include "host/sqlite/Reader.h"

namespace vela::host::sqlite {

namespace {

ProductId ReadProduct(const Statement& s, int c) {
  // Reads three consecutive columns starting at c, so callers place the product columns next to
  // each other.
  return {static_cast<int32_t>(s.Int(c)), static_cast<int32_t>(s.Int(c + 1)),
          static_cast<int32_t>(s.Int(c + 2))};
}

template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

// The product of the first article (lowest id) of a query that selects article ids with one
// text parameter.
std::optional<ProductId> FirstProduct(Database& db, const std::string& article_ids,
                                      std::string_view text) {
  Statement st =
      db.Prepare(std::string("SELECT ") + kProductColumns +
                 " FROM articles a WHERE a.id = (SELECT MIN(x.id) FROM (" + article_ids + ") x)");
  st.Bind(1, text);
  if (!st.Step()) return std::nullopt;
  return ReadProduct(st, 0);
}

}  // namespace

std::unique_ptr<Reader<Booking>> BookingReader(Database& db) {
  return Make<Booking>(db,
                       {"bookings b LEFT JOIN articles a ON a.id = b.article_id",
                        {"b.booking_no"},
                        std::string("b.booking_no, b.article_id, b.date, ") +
                            "CASE WHEN a.id IS NULL THEN 0 ELSE COALESCE(a.product_id_a, "
                            "a.client_no, 0) END, COALESCE(a.product_id_b, a.id, 0), "
                            "COALESCE(a.product_id_c, 0)"},
                       [](const Statement& s, Booking& b) {
                         b.booking_no = s.Text(0);
                         b.article_id = s.Int(1);
                         b.date = s.Text(2);
                         b.product = ReadProduct(s, 3);
                       });
}

std::unique_ptr<Reader<ArticleNumber>> ArticleNumberReader(Database& db) {
  return Make<ArticleNumber>(
      db,
      {"article_numbers n LEFT JOIN articles a ON a.id = "
       "n.article_id",
       {"COALESCE(n.seq, 0)", "n.article_id", "n.booking_no"},
       "COALESCE(n.seq, 0), n.article_id, n.booking_no, n.manufacturer_no, n.supplier_no, "
       "CASE WHEN a.id IS NULL THEN 0 ELSE COALESCE(a.product_id_a, a.client_no, 0) END, "
       "COALESCE(a.product_id_b, a.id, 0), COALESCE(a.product_id_c, 0)"},
      [](const Statement& s, ArticleNumber& n) {
        n.seq = static_cast<int>(s.Int(0));
        n.article_id = s.Int(1);
        n.booking_no = s.Text(2);
        n.manufacturer_no = s.Text(3);
        n.supplier_no = s.Text(4);
        n.product = ReadProduct(s, 5);
      });
}

std::unique_ptr<Reader<Attribute>> AttributeReader(Database& db) {
  return Make<Attribute>(db, {"attributes", {"id"}, "id, name, data_type, COALESCE(is_free, 0)"},
                         [](const Statement& s, Attribute& a) {
                           a.id = s.Text(0);
                           a.name = s.Text(1);
                           a.data_type = static_cast<int>(s.Int(2));
                           a.is_free = s.Int(3) != 0;
                         });
}

std::unique_ptr<Reader<AttributeValue>> AttributeValueReader(Database& db) {
  return Make<AttributeValue>(
      db, {"attribute_values", {"attribute_id", "value_id"}, "attribute_id, value_id, text"},
      [](const Statement& s, AttributeValue& v) {
        v.attribute_id = s.Text(0);
        v.value_id = s.Text(1);
        v.text = s.Text(2);
      });
}

std::unique_ptr<Reader<ArticleAttribute>> ArticleAttributeReader(Database& db) {
  return Make<ArticleAttribute>(db,
                                {"article_attributes",
                                 {"article_id", "attribute_id"},
                                 "article_id, attribute_id, value, "
                                 "value_id"},
                                [](const Statement& s, ArticleAttribute& v) {
                                  v.article_id = s.Int(0);
                                  v.attribute_id = s.Text(1);
                                  v.value = s.Text(2);
                                  v.value_id = s.Text(3);
                                });
}

std::optional<ProductId> ProductOfArticleNumber(Database& db, std::string_view number) {
  // An empty number returns nothing without querying.
  if (number.empty()) return std::nullopt;
  return FirstProduct(db, "SELECT id FROM articles WHERE article_number = ?1", number);
}

std::optional<ProductId> ProductOfLabelNumber(Database& db, std::string_view number) {
  if (number.empty()) return std::nullopt;
  return FirstProduct(db, "SELECT article_id AS id FROM labels WHERE number = ?1", number);
}

std::optional<ProductId> ProductOfBarcode(Database& db, std::string_view code) {
  if (code.empty()) return std::nullopt;
  return FirstProduct(db, "SELECT article_id AS id FROM barcodes WHERE code = ?1", code);
}

std::optional<int64_t> ArticleOfProduct(Database& db, const ProductId& p) {
  Statement st = db.Prepare(
      "SELECT MIN(id) FROM articles WHERE COALESCE(product_id_a, client_no, 0) = ? AND "
      "COALESCE(product_id_b, id) = ? AND COALESCE(product_id_c, 0) = ?");
  st.Bind(1, p.a).Bind(2, p.b).Bind(3, p.c);
  // MIN always yields one row, so a missing article shows as NULL and becomes nullopt.
  if (!st.Step() || st.IsNull(0)) return std::nullopt;
  return st.Int(0);
}

std::vector<ProductId> ProductsWithAttributeValue(Database& db, std::string_view attribute_id,
                                                  std::string_view value, size_t limit) {
  Statement st = db.Prepare(std::string("SELECT ") + kProductColumns +
                            " FROM article_attributes v JOIN articles a ON a.id = v.article_id "
                            "WHERE v.attribute_id = ? AND v.value = ? ORDER BY a.id" +
                            (limit > 0 ? " LIMIT " + std::to_string(limit) : std::string()));
  st.Bind(1, attribute_id).Bind(2, value);
  std::vector<ProductId> out;
  while (st.Step()) out.push_back(ReadProduct(st, 0));
  return out;
}

void SetArticleAttribute(Database& db, const ProductId& product, std::string_view attribute_id,
                         std::string_view value, std::string_view value_id) {
  const std::optional<int64_t> article = ArticleOfProduct(db, product);
  // The attribute is stored per article, so a product without one cannot be given a value.
  if (!article) throw InvalidInput("no article has the product id " + ProductIdText(product));
  Statement st = db.Prepare(
      "INSERT INTO article_attributes (article_id, attribute_id, value, value_id) "
      "VALUES (?, ?, ?, ?) ON CONFLICT (article_id, attribute_id) DO UPDATE SET "
      "value = excluded.value, value_id = excluded.value_id");
  st.Bind(1, *article).Bind(2, attribute_id).Bind(3, value);
  if (value_id.empty()) {
    // An empty value_id is stored as NULL, not as empty text. The upsert replaces both value and
    // value_id of an existing pair.
    st.BindNull(4);
  } else {
    st.Bind(4, value_id);
  }
  st.Run();
}

}  // namespace vela::host::sqlite
