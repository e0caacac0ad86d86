/*
 * Builds the readers and queries over the SQLite suite database's tables, all on the connection
 * db_. Most methods describe a table as a TableShape (the FROM clause, the key columns, the select
 * list, and optionally a WHERE clause with its parameters) plus a row function that reads the
 * columns by position, and hand both to SqliteReader through Make. The column indices in each row
 * function must match the order of its select list exactly. A few queries prepare their own
 * statement and wrap it in SqliteRows instead. Dates and times that become parameters are checked
 * first and are rejected with InvalidInput; SalesGroupedSql builds the grouped sales statement and
 * its parameters apart from running it.
 */
#include "host/sqlite/SqliteTables.h"

#include "host/sqlite/Reader.h"
#include "host/sqlite/SqliteBookings.h"

namespace vela::host::sqlite {

namespace {

// The eleven address columns, under the alias a. Every query that uses this string must name the
// addresses table a, as Addresses and Branches do. ReadAddress reads the columns in this order.
constexpr const char* kAddressColumns =
    "a.id, a.name_1, a.name_2, a.name_3, a.street, a.house_no, a.postcode, a.city, "
    "a.country_code, a.phone, a.email";

// Fills an address from the eleven consecutive columns starting at c. Branches passes 7, so the
// address comes from columns 7 to 17 after the branch's own seven.
void ReadAddress(const Statement& s, int c, Address& a) {
  a.id = s.Int(c);
  a.name_1 = s.Text(c + 1);
  a.name_2 = s.Text(c + 2);
  a.name_3 = s.Text(c + 3);
  a.street = s.Text(c + 4);
  a.house_no = s.Text(c + 5);
  a.postcode = s.Text(c + 6);
  a.city = s.Text(c + 7);
  a.country_code = s.Text(c + 8);
  a.phone = s.Text(c + 9);
  a.email = s.Text(c + 10);
}

// Rec is given explicitly and Fn is deduced from the lambda. The shape is moved into the reader,
// and the row function is passed along with it.
template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

}  // namespace

std::unique_ptr<Reader<Address>> SqliteTables::Addresses() {
  // The reader's key is a.id, so the address rows are identified and taken in id order.
  return Make<Address>(db_, {"addresses a", {"a.id"}, kAddressColumns},
                       [](const Statement& s, Address& a) { ReadAddress(s, 0, a); });
}

std::unique_ptr<Reader<Client>> SqliteTables::Clients() {
  // client_no is held as an int in Client, so the 64-bit column value is narrowed. partner_no
  // stays 64-bit.
  return Make<Client>(db_, {"clients", {"client_no"}, "client_no, partner_no, code, name"},
                      [](const Statement& s, Client& c) {
                        c.client_no = static_cast<int>(s.Int(0));
                        c.partner_no = s.Int(1);
                        c.code = s.Text(2);
                        c.name = s.Text(3);
                      });
}

std::unique_ptr<Reader<Branch>> SqliteTables::Branches() {
  // The LEFT JOIN keeps branches that have no address. For those, COALESCE turns the missing
  // address_id into 0, and the joined address columns are NULL.
  return Make<Branch>(
      db_,
      {"branches b LEFT JOIN addresses a ON a.id = b.address_id",
       {"b.branch_no"},
       std::string("b.branch_no, b.name, b.client_no, COALESCE(b.address_id,0), b.gln, "
                   "b.tax_country, b.group_name, ") +
           kAddressColumns},
      [](const Statement& s, Branch& b) {
        // Columns 0 to 6 are the branch's own; the joined address follows from column 7.
        b.branch_no = static_cast<int>(s.Int(0));
        b.name = s.Text(1);
        b.client_no = static_cast<int>(s.Int(2));
        b.address_id = s.Int(3);
        b.gln = s.Text(4);
        b.tax_country = s.Text(5);
        b.group_name = s.Text(6);
        ReadAddress(s, 7, b.address);
      });
}

std::unique_ptr<Reader<Staff>> SqliteTables::StaffMembers() {
  // The key has three columns, client_no, staff_no and partner_no, so one staff number may recur
  // under different clients or partners.
  return Make<Staff>(db_,
                     {"staff",
                      {"client_no", "staff_no", "partner_no"},
                      "client_no, staff_no, partner_no, surname, first_name"},
                     [](const Statement& s, Staff& m) {
                       m.client_no = static_cast<int>(s.Int(0));
                       m.staff_no = s.Int(1);
                       m.partner_no = s.Int(2);
                       m.surname = s.Text(3);
                       m.first_name = s.Text(4);
                     });
}

std::unique_ptr<Reader<BusinessPartner>> SqliteTables::BusinessPartners() {
  // The nullable numeric references (short_no, address_id, gpsr_address_id) come through COALESCE
  // as 0, so the row function reads plain integers.
  return Make<BusinessPartner>(
      db_,
      {"business_partners",
       {"partner_no"},
       "partner_no, client_no, COALESCE(short_no,0), name, COALESCE(address_id,0), iln, vat_id, "
       "customer_no, COALESCE(gpsr_address_id,0), roles"},
      [](const Statement& s, BusinessPartner& p) {
        p.partner_no = s.Int(0);
        p.client_no = static_cast<int>(s.Int(1));
        p.short_no = s.Int(2);
        p.name = s.Text(3);
        p.address_id = s.Int(4);
        p.iln = s.Text(5);
        p.vat_id = s.Text(6);
        p.customer_no = s.Text(7);
        p.gpsr_address_id = s.Int(8);
        p.roles = s.Text(9);
      });
}

std::unique_ptr<Reader<GoodsGroupSystem>> SqliteTables::GoodsGroupSystems() {
  return Make<GoodsGroupSystem>(db_,
                                {"goods_group_systems",
                                 {"key"},
                                 "key, name, hierarchy_name, pattern, COALESCE(is_default,0)"},
                                [](const Statement& s, GoodsGroupSystem& g) {
                                  g.key = s.Text(0);
                                  g.name = s.Text(1);
                                  g.hierarchy_name = s.Text(2);
                                  g.pattern = s.Text(3);
                                  // is_default is stored as a number; any nonzero value counts as
                                  // true, and NULL counts as false through COALESCE.
                                  g.is_default = s.Int(4) != 0;
                                });
}

std::unique_ptr<Reader<GoodsGroup>> SqliteTables::GoodsGroups() {
  // The key is (system_key, number), so group numbers are unique only within their goods group
  // system.
  return Make<GoodsGroup>(db_,
                          {"goods_groups",
                           {"system_key", "number"},
                           "system_key, number, text, main_group, hierarchy_text"},
                          [](const Statement& s, GoodsGroup& g) {
                            g.system_key = s.Text(0);
                            g.number = s.Text(1);
                            g.text = s.Text(2);
                            g.main_group = s.Text(3);
                            g.hierarchy_text = s.Text(4);
                          });
}

std::unique_ptr<Reader<SizePosition>> SqliteTables::SizePositions() {
  // The key (size_run_id, position) puts each run's positions together in position order.
  return Make<SizePosition>(db_,
                            {"size_run_positions",
                             {"size_run_id", "position"},
                             "size_run_id, position, size_number, short_label, long_label"},
                            [](const Statement& s, SizePosition& p) {
                              p.size_run_id = s.Text(0);
                              p.position = static_cast<int>(s.Int(1));
                              p.size_number = static_cast<int>(s.Int(2));
                              p.short_label = s.Text(3);
                              p.long_label = s.Text(4);
                            });
}

std::unique_ptr<Reader<Article>> SqliteTables::Articles() {
  // The select list grows in the loop below: 27 fixed columns (0 to 26) and then two per feature
  // slot.
  std::string from = "articles x";
  // The fallbacks hold as follows: an empty or NULL number_formatted falls back to article_number;
  // product_id_a falls back to client_no and then to 0; product_id_b falls back to the article's
  // own id; and the other nullable numbers fall back to 0.
  std::string select =
      "x.id, COALESCE(x.client_no,0), x.article_number, "
      "COALESCE(NULLIF(x.number_formatted,''), x.article_number), "
      "COALESCE(x.product_id_a, x.client_no, 0), COALESCE(x.product_id_b, x.id), "
      "COALESCE(x.product_id_c, 0), x.type_code, COALESCE(x.is_template,0), x.description, "
      "x.short_text, x.goods_group_no, x.size_run_id, COALESCE(x.supplier_partner_no,0), "
      "x.supplier_article_no, COALESCE(x.wholesaler_partner_no,0), x.order_no, "
      "COALESCE(x.brand_id,0), COALESCE(x.vat_code,0), COALESCE(x.season_no,0), "
      "COALESCE(x.age_season_no,0), x.flyer_code, COALESCE(x.standard_code,0), x.variant_1_id, "
      "x.variant_2_id, x.variant_3_id, x.portal_picture_no";
  // One LEFT JOIN per slot, each with its own alias. Slot 3, for example, adds "LEFT JOIN
  // article_features f3 ON f3.article_id = x.id AND f3.slot = 3" and the columns f3.value and
  // f3.feature_id. An article with no feature in a slot still appears, with NULLs in those two
  // columns.
  for (int slot = 1; slot <= 6; ++slot) {
    std::string f = "f" + std::to_string(slot);
    from += " LEFT JOIN article_features " + f + " ON " + f + ".article_id = x.id AND " + f +
            ".slot = " + std::to_string(slot);
    select += ", " + f + ".value, " + f + ".feature_id";
  }
  // The key is x.id, the article table's own id, not the article number.
  return Make<Article>(db_, {from, {"x.id"}, select}, [](const Statement& s, Article& a) {
    a.id = s.Int(0);
    a.client_no = static_cast<int>(s.Int(1));
    a.article_number = s.Text(2);
    a.number_formatted = s.Text(3);
    a.product_id_a = s.Int(4);
    a.product_id_b = s.Int(5);
    a.product_id_c = s.Int(6);
    a.type_code = s.Text(7);
    a.is_template = s.Int(8) != 0;
    a.description = s.Text(9);
    a.short_text = s.Text(10);
    a.goods_group_no = s.Text(11);
    a.size_run_id = s.Text(12);
    a.supplier_partner_no = s.Int(13);
    a.supplier_article_no = s.Text(14);
    a.wholesaler_partner_no = s.Int(15);
    a.order_no = s.Text(16);
    a.brand_id = s.Int(17);
    a.vat_code = static_cast<int>(s.Int(18));
    a.season_no = static_cast<int>(s.Int(19));
    a.age_season_no = static_cast<int>(s.Int(20));
    a.flyer_code = s.Text(21);
    a.standard_code = static_cast<int>(s.Int(22));
    a.variant_1_id = s.Text(23);
    a.variant_2_id = s.Text(24);
    a.variant_3_id = s.Text(25);
    a.portal_picture_no = s.Text(26);
    // Slot i+1's value and id sit at columns 27+2i and 28+2i. Slot 1 is read from 27 and 28, and
    // slot 6 from 37 and 38, the last of the 39 columns.
    for (int i = 0; i < 6; ++i) {
      a.features[static_cast<size_t>(i)] = s.Text(27 + 2 * i);
      a.feature_ids[static_cast<size_t>(i)] = s.Text(28 + 2 * i);
    }
  });
}

std::unique_ptr<Reader<Barcode>> SqliteTables::Barcodes() {
  return Make<Barcode>(db_,
                       {"barcodes",
                        {"article_id", "size_position", "seq"},
                        "article_id, size_position, seq, kind, code"},
                       [](const Statement& s, Barcode& b) {
                         b.article_id = s.Int(0);
                         b.size_position = static_cast<int>(s.Int(1));
                         b.seq = static_cast<int>(s.Int(2));
                         b.kind = s.Text(3);
                         b.code = s.Text(4);
                       });
}

std::unique_ptr<Reader<ArticleCore>> SqliteTables::SelectedArticles(const ArticleColumns& c) {
  // The core columns first, then only those asked for, in this order (the row function reads
  // them in the same order).
  std::string from = "articles x";
  // The five core columns are always selected and always read as columns 0 to 4.
  std::string select = "x.id, x.article_number, x.type_code, x.goods_group_no, x.size_run_id";
  // Each flag adds its columns at this point in the list. The row function tests the same flags in
  // the same order, so the positions stay in step.
  if (c.partners) {
    select +=
        ", COALESCE(x.supplier_partner_no,0), x.supplier_article_no, "
        "COALESCE(x.wholesaler_partner_no,0)";
  }
  if (c.order_no) select += ", x.order_no";
  if (c.texts) select += ", x.short_text, x.description";
  for (int slot = 1; slot <= 6; ++slot) {
    // Bit slot-1 of the features mask selects slot slot. A mask of 5 (binary 101) joins and
    // selects slots 1 and 3 only, and leaves the other four unjoined.
    if (!(c.features & (1u << (slot - 1)))) continue;
    const std::string f = "f" + std::to_string(slot);
    from += " LEFT JOIN article_features " + f + " ON " + f + ".article_id = x.id AND " + f +
            ".slot = " + std::to_string(slot);
    select += ", " + f + ".value";
  }
  // Physical stock: the kinds 1 and 8, summed over the article's rows of the stock key.
  if (c.physical_stock) {
    // A correlated subquery runs per article. COALESCE makes an article without matching stock
    // rows read 0 instead of NULL.
    select +=
        ", (SELECT COALESCE(SUM(s.quantity),0) FROM stock s WHERE s.article_id = x.id AND "
        "s.stock_kind IN (1, 8))";
  }
  // The VAT code comes last, after the stock sum, which matches the read at the end of the row
  // function.
  if (c.vat_code) select += ", COALESCE(x.vat_code,0)";
  // c is captured by value, so the row function does not depend on the caller's ArticleColumns
  // after this call returns. Walking one layout: with partners, texts and features 5 set, the
  // columns are 0 to 4 for the core, 5 to 7 for the partners, 8 and 9 for the texts, and 10 and 11
  // for features 1 and 3.
  return Make<ArticleCore>(db_, {from, {"x.id"}, select}, [c](const Statement& s, ArticleCore& a) {
    int col = 0;
    a.id = s.Int(col++);
    // assign copies the viewed text into the record's string, so the value stays valid after the
    // statement moves on.
    a.article_number.assign(s.View(col++));
    a.type_code.assign(s.View(col++));
    a.goods_group_no.assign(s.View(col++));
    a.size_run_id.assign(s.View(col++));
    if (c.partners) {
      a.supplier_partner_no = s.Int(col++);
      a.supplier_article_no.assign(s.View(col++));
      a.wholesaler_partner_no = s.Int(col++);
    }
    if (c.order_no) a.order_no.assign(s.View(col++));
    if (c.texts) {
      a.short_text.assign(s.View(col++));
      a.description.assign(s.View(col++));
    }
    // Here i is slot-1, the same bit that was tested when the select list was built. Features that
    // were not selected keep whatever the record already held.
    for (size_t i = 0; i < 6; ++i) {
      if (c.features & (1u << i)) a.features[i].assign(s.View(col++));
    }
    if (c.physical_stock) a.physical_stock = s.Int(col++);
    if (c.vat_code) a.vat_code = static_cast<int>(s.Int(col++));
  });
}

std::unique_ptr<Reader<Barcode>> SqliteTables::BarcodesOfKinds(
    const std::vector<std::string>& kinds) {
  // Same table, key and columns as Barcodes, narrowed by a WHERE clause on kind.
  TableShape shape{"barcodes",
                   {"article_id", "size_position", "seq"},
                   "article_id, size_position, seq, kind, code"};
  // No kind at all selects nothing; each kind is a parameter of its own.
  std::string marks;
  // Each kind gets one placeholder and one parameter, in the same order. Two kinds give "kind IN
  // (?,?)" with both values bound in turn.
  for (const std::string& k : kinds) {
    marks += marks.empty() ? "?" : ",?";
    shape.where_params.emplace_back(k);
  }
  // "1 = 0" avoids the empty list "IN ()" and yields no rows.
  shape.where = kinds.empty() ? "1 = 0" : "kind IN (" + marks + ")";
  return Make<Barcode>(db_, std::move(shape), [](const Statement& s, Barcode& b) {
    b.article_id = s.Int(0);
    b.size_position = static_cast<int>(s.Int(1));
    b.seq = static_cast<int>(s.Int(2));
    b.kind.assign(s.View(3));
    b.code.assign(s.View(4));
  });
}

std::unique_ptr<Reader<StockRow>> SqliteTables::Stock() {
  // The four-column key orders the rows by article, then branch, size position and stock kind. A
  // NULL purchase_value reads as 0.
  return Make<StockRow>(db_,
                        {"stock",
                         {"article_id", "branch_no", "size_position", "stock_kind"},
                         "article_id, branch_no, size_position, stock_kind, quantity, "
                         "COALESCE(purchase_value,0)"},
                        [](const Statement& s, StockRow& r) {
                          r.article_id = s.Int(0);
                          r.branch_no = static_cast<int>(s.Int(1));
                          r.size_position = static_cast<int>(s.Int(2));
                          r.stock_kind = static_cast<int>(s.Int(3));
                          r.quantity = s.Int(4);
                          r.purchase_value = s.Real(5);
                        });
}

std::unique_ptr<Reader<PriceRow>> SqliteTables::Prices() {
  // The key ends in valid_from, so rows that differ only in their start date follow one another
  // oldest first.
  return Make<PriceRow>(
      db_,
      {"prices",
       {"article_id", "branch_no", "price_kind", "first_position", "valid_from"},
       "article_id, branch_no, price_kind, first_position, valid_from, last_position, amount, "
       "currency_code"},
      [](const Statement& s, PriceRow& p) {
        p.article_id = s.Int(0);
        p.branch_no = static_cast<int>(s.Int(1));
        p.price_kind = s.Text(2);
        p.first_position = static_cast<int>(s.Int(3));
        p.valid_from = s.Text(4);
        p.last_position = static_cast<int>(s.Int(5));
        p.amount = s.Real(6);
        p.currency_code = s.Text(7);
      });
}

std::unique_ptr<Reader<PriceRow>> SqliteTables::PricesInEffect(const std::string& price_kind,
                                                               int branch_no,
                                                               const std::string& day) {
  // The whole key in the order, so that the rows come in the primary key's order unsorted; kind
  // and branch are the same in every row. The unary plus (and for the text, appending nothing)
  // keeps SQLite from treating them as constants of the ordering, which made it sort every
  // article's rows; a server reads both forms as well.
  TableShape shape{"prices",
                   {"article_id", "branch_no", "price_kind", "first_position", "valid_from"},
                   "article_id, branch_no, price_kind, first_position, valid_from, last_position, "
                   "amount, currency_code"};
  // These conditions keep every row that started on or before day, not only the current one.
  // Within one article and first position the rows come oldest first by key, so the last of them
  // is the one in effect. valid_from and day are compared as text.
  shape.where = "+branch_no = ? AND price_kind || '' = ? AND valid_from <= ?";
  // The parameters follow the order of the ? marks: branch, then kind, then day. The branch is
  // widened to int64_t to be held as a Value.
  shape.where_params = {int64_t{branch_no}, price_kind, day};
  return Make<PriceRow>(db_, std::move(shape), [](const Statement& s, PriceRow& p) {
    p.article_id = s.Int(0);
    p.branch_no = static_cast<int>(s.Int(1));
    p.price_kind.assign(s.View(2));
    p.first_position = static_cast<int>(s.Int(3));
    p.valid_from.assign(s.View(4));
    p.last_position = static_cast<int>(s.Int(5));
    p.amount = s.Real(6);
    p.currency_code.assign(s.View(7));
  });
}

std::unique_ptr<Reader<GoodsGroupPrice>> SqliteTables::GoodsGroupPrices() {
  // A single-column key, id, so one goods group may have several price rows.
  return Make<GoodsGroupPrice>(
      db_, {"goods_group_prices", {"id"}, "id, goods_group_no, article_id, retail_price, text"},
      [](const Statement& s, GoodsGroupPrice& g) {
        g.id = s.Int(0);
        g.goods_group_no = s.Text(1);
        g.article_id = s.Int(2);
        g.retail_price = s.Real(3);
        g.text = s.Text(4);
      });
}

// The first branch gives one row per article, flagged 1, carrying its VAT code. The second gives
// that kind's price rows, flagged 0. The article row has branch 0, an empty kind, position 0 and
// an empty valid_from, so it sorts ahead of its article's prices whenever they have a positive
// branch or a non-empty kind.
std::unique_ptr<RowStream<ArticleVatOrPrice>> SqliteTables::ArticleVatCodesAndPrices(
    const std::string& price_kind) {
  // Both parts come in their tables' key order, so SQLite merges them without sorting. The unary
  // plus keeps the kind from counting as a constant of the ordering (which made SQLite sort the
  // prices); the article rows carry an empty kind.
  Statement st = db_.Prepare(
      "SELECT id, 1, COALESCE(vat_code,0), 0, '', 0, 0, '', 0 FROM articles "
      "UNION ALL "
      "SELECT article_id, 0, 0, branch_no, price_kind, first_position, last_position, "
      "valid_from, amount FROM prices WHERE +price_kind = ? "
      "ORDER BY 1, 4, 5, 6, 8");
  // The single ? is the kind in the prices branch; the articles branch takes no parameter.
  st.Bind(1, price_kind);
  return std::make_unique<SqliteRows<ArticleVatOrPrice>>(
      std::move(st), [](const Statement& s, ArticleVatOrPrice& r) {
        r.article_id = s.Int(0);
        r.is_article = s.Int(1) != 0;
        r.vat_code = static_cast<int>(s.Int(2));
        r.branch_no = static_cast<int>(s.Int(3));
        // Column 4, the kind, is selected only so that ORDER BY can use it, and is not read: every
        // price row carries the requested kind.
        r.first_position = static_cast<int>(s.Int(5));
        r.last_position = static_cast<int>(s.Int(6));
        // Unlike the other text fields here, valid_from stays a view into the current row. It
        // holds only until the stream moves to the next row.
        r.valid_from = s.View(7);
        r.amount = s.Real(8);
      });
}

std::unique_ptr<Reader<ArticleFormat>> SqliteTables::ArticleFormats() {
  // One row per format key, with its text.
  return Make<ArticleFormat>(db_, {"article_formats", {"key"}, "key, text"},
                             [](const Statement& s, ArticleFormat& f) {
                               f.key = s.Text(0);
                               f.text = s.Text(1);
                             });
}

std::unique_ptr<Reader<LabelKind>> SqliteTables::LabelKinds() {
  // A NULL is_foreign reads as false through the COALESCE.
  return Make<LabelKind>(db_,
                         {"label_kinds", {"kind"}, "kind, name, format, COALESCE(is_foreign,0)"},
                         [](const Statement& s, LabelKind& k) {
                           k.kind = static_cast<int>(s.Int(0));
                           k.name = s.Text(1);
                           k.format = s.Text(2);
                           k.is_foreign = s.Int(3) != 0;
                         });
}

std::unique_ptr<Reader<Label>> SqliteTables::Labels() {
  // The key includes the label kind and number, so one article size may carry several labels. A
  // NULL count reads as 0.
  return Make<Label>(db_,
                     {"labels",
                      {"article_id", "size_position", "label_kind", "number"},
                      "article_id, size_position, label_kind, number, text, COALESCE(count,0)"},
                     [](const Statement& s, Label& l) {
                       l.article_id = s.Int(0);
                       l.size_position = static_cast<int>(s.Int(1));
                       l.label_kind = static_cast<int>(s.Int(2));
                       l.number = s.Text(3);
                       l.text = s.Text(4);
                       l.count = static_cast<int>(s.Int(5));
                     });
}

std::unique_ptr<Reader<Shipment>> SqliteTables::Shipments() {
  // The key starts with date, so shipments come by day, and a shipment number is unique only
  // within its date.
  return Make<Shipment>(
      db_, {"shipments", {"date", "shipment_no"}, "date, shipment_no, COALESCE(partner_no,0)"},
      [](const Statement& s, Shipment& h) {
        h.date = s.Text(0);
        h.shipment_no = s.Text(1);
        h.partner_no = s.Int(2);
      });
}

std::unique_ptr<Reader<ShipmentLine>> SqliteTables::ShipmentLines() {
  // The lines are keyed by shipment_no without the date. Linking them to a Shipment goes through
  // the number alone.
  return Make<ShipmentLine>(
      db_,
      {"shipment_lines",
       {"shipment_no", "line_a", "line_b", "size_position"},
       "shipment_no, line_a, line_b, size_position, article_id, count, COALESCE(state,0)"},
      [](const Statement& s, ShipmentLine& l) {
        l.shipment_no = s.Text(0);
        l.line_a = static_cast<int>(s.Int(1));
        l.line_b = static_cast<int>(s.Int(2));
        l.size_position = static_cast<int>(s.Int(3));
        l.article_id = s.Int(4);
        l.count = s.Int(5);
        l.state = static_cast<int>(s.Int(6));
      });
}

std::unique_ptr<Reader<ArticlePicture>> SqliteTables::ArticlePictures() {
  // The image bytes themselves are not selected. The last column only says whether they exist, so
  // listing pictures never loads the blobs; PictureData fetches them one at a time.
  return Make<ArticlePicture>(
      db_,
      {"article_pictures",
       {"article_id", "seq"},
       "article_id, seq, id, file_name, booking_no, COALESCE(producer_partner_no,0), "
       "producer_item, COALESCE(supplier_partner_no,0), supplier_item, source, variant_text, "
       "created_at, modified_at, COALESCE(size_bytes,0), image_file, image_data IS NOT NULL"},
      [](const Statement& s, ArticlePicture& p) {
        p.article_id = s.Int(0);
        p.seq = static_cast<int>(s.Int(1));
        p.id = s.Int(2);
        p.file_name = s.Text(3);
        p.booking_no = s.Text(4);
        p.producer_partner_no = s.Int(5);
        p.producer_item = s.Text(6);
        p.supplier_partner_no = s.Int(7);
        p.supplier_item = s.Text(8);
        p.source = s.Text(9);
        p.variant_text = s.Text(10);
        p.created_at = s.Text(11);
        p.modified_at = s.Text(12);
        p.size_bytes = s.Int(13);
        p.image_file = s.Text(14);
        p.has_data = s.Int(15) != 0;
      });
}

// Reads one picture's blob. An id with no row gives an empty string.
std::string SqliteTables::PictureData(int64_t picture_id) {
  Statement st = db_.Prepare("SELECT image_data FROM article_pictures WHERE id = ?");
  st.Bind(1, picture_id);
  return st.Step() ? st.Blob(0) : std::string();
}

void SqliteTables::StorePictureData(int64_t picture_id, std::string_view bytes) {
  Statement st = db_.Prepare("UPDATE article_pictures SET image_data = ? WHERE id = ?");
  // The blob is bound as the first parameter and the id as the second, in the order of the ? marks
  // in the UPDATE.
  st.BindBlob(1, bytes).Bind(2, picture_id);
  st.Run();
  // With no row of that id the UPDATE changes nothing. This is reported as invalid input, not
  // silently ignored.
  if (db_.Changes() == 0) {
    throw InvalidInput("the suite has no article picture " + std::to_string(picture_id));
  }
}

namespace {

// Reads the n digits starting at index at as a decimal number and accepts it only if every
// character is a digit and the value lies in [lo, hi]. The caller must make sure at+n is within s;
// CheckDate and CheckTime check the length first, and || stops before Digits on a wrong length.
bool Digits(std::string_view s, size_t at, size_t n, int lo, int hi) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return v >= lo && v <= hi;
}

void CheckDate(const std::string& d, const char* what) {
  // An empty string passes, because the callers treat it as an open end of the range.
  if (d.empty()) return;
  // The layout must be exactly ten characters with dashes at 4 and 7. Each field is checked only
  // against its own range: year 0 to 9999, month 1 to 12, day 1 to 31. A month of 13, for example,
  // throws.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-' || !Digits(d, 0, 4, 0, 9999) ||
      !Digits(d, 5, 2, 1, 12) || !Digits(d, 8, 2, 1, 31)) {
    throw InvalidInput(std::string(what) + " is not a date YYYY-MM-DD: \"" + d + "\"");
  }
}

// Eighteen shared columns, read by ReadSalesTail as columns 8 to 25. net_value is deliberately
// left without COALESCE, so that a NULL reaches IsNull.
constexpr const char* kSalesColumns =
    "COALESCE(salesperson_no,0), record_kind, booking_flag, COALESCE(reference_kind,0), "
    "COALESCE(ref_till_no,0), COALESCE(ref_receipt_no,0), COALESCE(ref_position,0), "
    "COALESCE(article_id,0), article_number, goods_group_system, goods_group_no, "
    "size_position, cost_value, sales_value, net_value, COALESCE(price_change_amount,0), "
    "quantity, currency_code";

// Columns 0 to 7 are the reader's own (keys first); the shared columns follow from 8.
void ReadSalesTail(const Statement& s, SalesLine& l) {
  l.salesperson_no = static_cast<int>(s.Int(8));
  l.record_kind = s.Text(9);
  l.booking_flag = s.Text(10);
  l.reference_kind = static_cast<int>(s.Int(11));
  l.ref_till_no = static_cast<int>(s.Int(12));
  l.ref_receipt_no = static_cast<int>(s.Int(13));
  l.ref_position = static_cast<int>(s.Int(14));
  l.article_id = s.Int(15);
  l.article_number = s.Text(16);
  l.goods_group_system = s.Text(17);
  l.goods_group_no = s.Text(18);
  l.size_position = static_cast<int>(s.Int(19));
  l.cost_value = s.Real(20);
  l.sales_value = s.Real(21);
  // Resetting first means a NULL leaves net_value empty, even when the same record held a value
  // from an earlier row.
  l.net_value.reset();
  if (!s.IsNull(22)) l.net_value = s.Real(22);
  l.price_change_amount = s.Real(23);
  l.quantity = static_cast<int>(s.Int(24));
  l.currency_code = s.Text(25);
}

}  // namespace

std::unique_ptr<Reader<SalesLine>> SqliteTables::SalesJournal() {
  // Keyed by (date, id), so lines come in day order and then by id.
  return Make<SalesLine>(
      db_,
      {"sales_journal",
       {"date", "id"},
       std::string("date, id, client_code, time, till_no, receipt_no, position, branch_no, ") +
           kSalesColumns},
      [](const Statement& s, SalesLine& l) {
        l.date = s.Text(0);
        l.id = s.Int(1);
        l.client_code = s.Text(2);
        l.time = s.Text(3);
        l.till_no = static_cast<int>(s.Int(4));
        l.receipt_no = static_cast<int>(s.Int(5));
        l.position = static_cast<int>(s.Int(6));
        l.branch_no = static_cast<int>(s.Int(7));
        ReadSalesTail(s, l);
      });
}

std::unique_ptr<Reader<SalesLine>> SqliteTables::SalesJournalByReceipt() {
  // Keyed by receipt (client code, till, receipt, position), so all lines of one receipt come
  // together. The first eight columns are reordered to put this key first, with branch_no still at
  // 7, so ReadSalesTail fits both readers.
  return Make<SalesLine>(
      db_,
      {"sales_journal",
       {"client_code", "till_no", "receipt_no", "position"},
       std::string("client_code, till_no, receipt_no, position, date, id, time, branch_no, ") +
           kSalesColumns},
      [](const Statement& s, SalesLine& l) {
        l.client_code = s.Text(0);
        l.till_no = static_cast<int>(s.Int(1));
        l.receipt_no = static_cast<int>(s.Int(2));
        l.position = static_cast<int>(s.Int(3));
        l.date = s.Text(4);
        l.id = s.Int(5);
        l.time = s.Text(6);
        l.branch_no = static_cast<int>(s.Int(7));
        ReadSalesTail(s, l);
      });
}

std::unique_ptr<RowStream<SalesLineView>> SqliteTables::SalesLinesOfKind(
    const std::string& from_date, const std::string& to_date, const std::string& record_kind) {
  // Both limits are checked before they are bound. An invalid one throws InvalidInput before any
  // SQL runs.
  CheckDate(from_date, "the first day");
  CheckDate(to_date, "the last day");
  // record_kind is a filter here and is not selected. Columns that might be NULL are read
  // directly, without COALESCE.
  Statement st = db_.Prepare(
      "SELECT id, date, time, till_no, receipt_no, branch_no, salesperson_no, booking_flag, "
      "reference_kind, ref_till_no, ref_receipt_no, ref_position, article_id, article_number, "
      "goods_group_system, goods_group_no, size_position, cost_value, sales_value, quantity "
      "FROM sales_journal WHERE date BETWEEN ? AND ? AND record_kind = ? ORDER BY date, id");
  // The three parameters follow the WHERE clause: the first day, the last day, then the record
  // kind. BETWEEN includes both days.
  st.Bind(1, from_date).Bind(2, to_date).Bind(3, record_kind);
  return std::make_unique<SqliteRows<SalesLineView>>(
      std::move(st), [](const Statement& s, SalesLineView& l) {
        // Each column once, each as one type: a second read of another type would move the views.
        l.id = s.Int(0);
        l.date = s.View(1);
        l.time = s.View(2);
        l.till_no = static_cast<int>(s.Int(3));
        l.receipt_no = static_cast<int>(s.Int(4));
        l.branch_no = static_cast<int>(s.Int(5));
        l.salesperson_no = static_cast<int>(s.Int(6));
        l.booking_flag = s.View(7);
        l.reference_kind = static_cast<int>(s.Int(8));
        l.ref_till_no = static_cast<int>(s.Int(9));
        l.ref_receipt_no = static_cast<int>(s.Int(10));
        l.ref_position = static_cast<int>(s.Int(11));
        l.article_id = s.Int(12);
        l.article_number = s.View(13);
        l.goods_group_system = s.View(14);
        l.goods_group_no = s.View(15);
        l.size_position = static_cast<int>(s.Int(16));
        l.cost_value = s.Real(17);
        l.sales_value = s.Real(18);
        l.quantity = static_cast<int>(s.Int(19));
      });
}

std::unique_ptr<Reader<WorkingTime>> SqliteTables::WorkingTimes() {
  // Keyed by client, date and id, so each client's entries come by day.
  return Make<WorkingTime>(db_,
                           {"working_time_journal",
                            {"client_no", "date", "id"},
                            "client_no, date, id, start_time, end_time, till_no, partner_no"},
                           [](const Statement& s, WorkingTime& w) {
                             w.client_no = static_cast<int>(s.Int(0));
                             w.date = s.Text(1);
                             w.id = s.Int(2);
                             w.start_time = s.Text(3);
                             w.end_time = s.Text(4);
                             w.till_no = static_cast<int>(s.Int(5));
                             w.partner_no = s.Int(6);
                           });
}

std::unique_ptr<Reader<Till>> SqliteTables::Tills() {
  // Two LEFT JOINs keep tills that have no branch, or whose branch has no client. In those cases
  // the missing numbers read as 0.
  return Make<Till>(db_,
                    {"tills t LEFT JOIN branches b ON b.branch_no = t.branch_no "
                     "LEFT JOIN clients c ON c.client_no = b.client_no",
                     {"t.till_no"},
                     "t.till_no, t.name, COALESCE(t.branch_no,0), COALESCE(c.client_no,0), "
                     "COALESCE(c.partner_no,0)"},
                    [](const Statement& s, Till& t) {
                      t.till_no = static_cast<int>(s.Int(0));
                      t.name = s.Text(1);
                      t.branch_no = static_cast<int>(s.Int(2));
                      t.client_no = static_cast<int>(s.Int(3));
                      t.partner_no = s.Int(4);
                    });
}

namespace {

// Times of day "HH:MM:SS"; 24:00:00 is allowed as the end of a window.
void CheckTime(const std::string& t, const char* what) {
  // An empty string passes as an open end of the window.
  if (t.empty()) return;
  // Hours may run 0 to 24, but an hour of 24 is accepted only as exactly "24:00:00". So "24:00:01"
  // and "24:30:00" both throw.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !Digits(t, 0, 2, 0, 24) ||
      !Digits(t, 3, 2, 0, 59) || !Digits(t, 6, 2, 0, 59) ||
      (t.compare(0, 2, "24") == 0 && t != "24:00:00")) {
    throw InvalidInput(std::string(what) + " is not a time HH:MM:SS: \"" + t + "\"");
  }
}

// One row of SalesGroupedSql's statement.
void ReadSalesGroup(const Statement& s, SalesGroup& g) {
  // Columns 0 to 4 are the five dimensions in dims order, 5 to 13 the sums and counts, and 14 the
  // smallest line id of the group.
  g.branch_no = static_cast<int>(s.Int(0));
  g.date = s.Text(1);
  g.hour = static_cast<int>(s.Int(2));
  g.article_id = s.Int(3);
  g.currency_code = s.Text(4);
  g.sales_value = s.Real(5);
  g.sales_cents = s.Int(6);
  g.cost_value = s.Real(7);
  g.net_value = s.Real(8);
  g.lines_without_net_value = s.Int(9);
  g.price_change_amount = s.Real(10);
  g.quantity = s.Int(11);
  g.receipts = s.Int(12);
  g.lines = s.Int(13);
  g.first_line_id = s.Int(14);
}

}  // namespace

// The checks run before any SQL is built, so an invalid date or time throws InvalidInput and
// yields no statement.
SalesGroupedStatement SalesGroupedSql(const SalesQuery& q) {
  CheckDate(q.from_date, "the first day");
  CheckDate(q.to_date, "the last day");
  CheckTime(q.from_time, "the start of the window");
  CheckTime(q.to_time, "the end of the window");

  // The dimensions in the row function's order; those not chosen read as NULL.
  struct Dim {
    // Whether the caller chose this dimension.
    bool on;
    const char* expr;
  };
  // Each chosen dimension also goes into GROUP BY. The hour is the integer from the first two
  // characters of time; a missing article or currency is grouped as 0 or the empty string.
  const Dim dims[] = {{q.by_branch, "branch_no"},
                      {q.by_date, "date"},
                      {q.by_hour, "CAST(substr(time, 1, 2) AS INTEGER)"},
                      {q.by_article, "COALESCE(article_id, 0)"},
                      {q.by_currency, "COALESCE(currency_code, '')"}};
  std::string select, group;
  // A dimension that is not chosen still takes its column, as NULL, so the sums always start at
  // column 5. Choosing branch and hour gives the select start "branch_no, NULL, CAST(…), NULL,
  // NULL, ", grouped by branch_no and the hour expression.
  for (const Dim& d : dims) {
    select += d.on ? d.expr : "NULL";
    select += ", ";
    if (d.on) group += (group.empty() ? "" : ", ") + std::string(d.expr);
  }
  // A receipt is (till, receipt number) of its day. Within a day both numbers are 32-bit and fit
  // one 64-bit key; across days the date joins the key.
  const char* receipt = q.by_date ? "(till_no << 32) | (receipt_no & 4294967295)"
                                  : "date || ' ' || till_no || ' ' || receipt_no";
  // Cents from the value's decimal form: ROUND(v, 2) rounds the decimal digits (1.005 to 1.01),
  // where ROUND(v * 100) would round the binary product (100.49999…).
  select +=
      "COALESCE(SUM(sales_value), 0.0), SUM(CAST(ROUND(ROUND(sales_value, 2) * 100) AS BIGINT)), ";
  // Every further sum widens what the grouping sorts: only when asked for.
  select += q.sum_cost_and_net ? "COALESCE(SUM(cost_value), 0.0), COALESCE(SUM(net_value), 0.0), "
                                 "SUM(CASE WHEN net_value IS NULL THEN 1 ELSE 0 END), "
                                 "COALESCE(SUM(price_change_amount), 0.0), "
                               : "0.0, 0.0, 0, 0.0, ";
  // The receipt count uses DISTINCT over the key chosen above. COUNT(*) gives the number of lines,
  // and MIN(id) the first line of each group.
  select += "SUM(quantity), COUNT(DISTINCT " + std::string(receipt) + "), COUNT(*), MIN(id)";

  // params collects the values in the order their ? marks are appended to where.
  SalesGroupedStatement out;
  std::string where;
  // Adds one condition and its single parameter together, so marks and values cannot get out of
  // step.
  auto cond = [&](const std::string& c, Value v) {
    where += (where.empty() ? " WHERE " : " AND ") + c;
    out.params.push_back(std::move(v));
  };
  // An empty limit adds no condition, which leaves that end of the range open.
  if (!q.from_date.empty()) cond("date >= ?", q.from_date);
  if (!q.to_date.empty()) cond("date <= ?", q.to_date);
  // A list is one parameter per number: the form both engines read.
  auto in_list = [&](const char* column, const char* op, const std::vector<int>& numbers) {
    // One ? per number. A list of three branches gives "branch_no IN (?,?,?)" with three int64
    // parameters.
    std::string marks;
    for (size_t i = 0; i < numbers.size(); ++i) marks += i ? ",?" : "?";
    where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + op + "(" + marks + ")";
    for (int n : numbers) out.params.emplace_back(int64_t{n});
  };
  // The empty checks keep in_list from ever writing an empty "()".
  if (!q.branches.empty()) in_list("branch_no", " IN ", q.branches);
  if (!q.excluded_branches.empty()) in_list("branch_no", " NOT IN ", q.excluded_branches);
  // The window is half-open, from_time included and to_time excluded. That is why "24:00:00" is
  // allowed as an end: with it, the window includes the whole last hour.
  if (!q.from_time.empty()) cond("time >= ?", q.from_time);
  if (!q.to_time.empty()) cond("time < ?", q.to_time);
  // Booking flags are text and are bound as strings, one placeholder each.
  if (!q.booking_flags.empty()) {
    std::string in;
    for (size_t i = 0; i < q.booking_flags.size(); ++i) in += i ? ",?" : "?";
    where += (where.empty() ? " WHERE " : " AND ") + ("booking_flag IN (" + in + ")");
    for (const auto& f : q.booking_flags) out.params.emplace_back(f);
  }
  // This condition is a correlated NOT EXISTS without a parameter, so params are unaffected. A
  // line is dropped when its till and receipt number appear in cancelled_receipts; the date takes
  // no part in the match.
  if (q.without_cancelled_receipts) {
    where += (where.empty() ? " WHERE " : " AND ") +
             std::string(
                 "NOT EXISTS (SELECT 1 FROM cancelled_receipts c WHERE c.till_no = "
                 "sales_journal.till_no AND c.receipt_no = sales_journal.receipt_no)");
  }
  // The WHERE clause goes after FROM, and the grouping after it.
  out.sql = "SELECT " + select + " FROM sales_journal" + where;
  // Without a dimension the one row of the whole is left out when there are no lines.
  out.sql += group.empty() ? " HAVING COUNT(*) > 0" : " GROUP BY " + group + " ORDER BY " + group;
  // With no dimension, an aggregate without GROUP BY always returns one row, and the HAVING clause
  // removes it when no line matched. With dimensions, the groups are ordered by the same
  // expressions they are grouped by.
  return out;
}

std::unique_ptr<RowStream<SalesGroup>> SqliteTables::SalesGrouped(const SalesQuery& q) {
  // Building the SQL also validates the query, so an invalid one throws before anything is
  // prepared.
  SalesGroupedStatement statement = SalesGroupedSql(q);
  // Parameters are numbered from 1, so params[i] binds to i+1. This matches the order in which
  // SalesGroupedSql appended its ? marks.
  Statement st = db_.Prepare(statement.sql);
  for (size_t i = 0; i < statement.params.size(); ++i)
    st.BindValue(static_cast<int>(i + 1), statement.params[i]);

  // ReadSalesGroup reads each row in the fixed column layout that SalesGroupedSql guarantees.
  return std::make_unique<SqliteRows<SalesGroup>>(std::move(st), ReadSalesGroup);
}

std::optional<SizeRun> SqliteTables::LoadSizeRun(const std::string& id) {
  Statement head = db_.Prepare("SELECT id, text FROM size_runs WHERE id = ?");
  head.Bind(1, id);
  // An unknown id gives no run at all, as distinct from a run that has no positions.
  if (!head.Step()) return std::nullopt;
  SizeRun run{head.Text(0), head.Text(1), {}};
  // The positions are read in ascending order. A run without positions comes back with an empty
  // list.
  Statement pos = db_.Prepare(
      "SELECT size_run_id, position, size_number, short_label, long_label "
      "FROM size_run_positions WHERE size_run_id = ? ORDER BY position");
  pos.Bind(1, id);
  while (pos.Step()) {
    run.positions.push_back({pos.Text(0), static_cast<int>(pos.Int(1)),
                             static_cast<int>(pos.Int(2)), pos.Text(3), pos.Text(4)});
  }
  return run;
}

int64_t SqliteTables::ArticleCount() {
  // COUNT(*) always yields one row; the 0 covers only a failed step.
  Statement st = db_.Prepare("SELECT COUNT(*) FROM articles");
  return st.Step() ? st.Int(0) : 0;
}

std::string SqliteTables::DefaultGoodsGroupSystem() {
  // A flagged default comes first. Among several flagged systems, or with none flagged, the
  // smallest key wins. An empty table gives the empty string.
  Statement st = db_.Prepare(
      "SELECT key FROM goods_group_systems ORDER BY COALESCE(is_default,0) DESC, key LIMIT 1");
  return st.Step() ? st.Text(0) : std::string();
}

// ---- bookings, attributes and the picture imports' services ----

std::unique_ptr<Reader<Booking>> SqliteTables::Bookings() {
  // This method and the following ones pass this object's connection to free functions of the same
  // namespace and add no logic of their own.
  return BookingReader(db_);
}
std::unique_ptr<Reader<ArticleNumber>> SqliteTables::ArticleNumbers() {
  return ArticleNumberReader(db_);
}
std::unique_ptr<Reader<Attribute>> SqliteTables::Attributes() {
  return AttributeReader(db_);
}
std::unique_ptr<Reader<AttributeValue>> SqliteTables::AttributeValues() {
  return AttributeValueReader(db_);
}
std::unique_ptr<Reader<ArticleAttribute>> SqliteTables::ArticleAttributes() {
  return ArticleAttributeReader(db_);
}
std::optional<ProductId> SqliteTables::ProductOfArticleNumber(std::string_view number) {
  // The sqlite:: qualification calls the free function. An unqualified call inside this member
  // would find the member itself.
  return sqlite::ProductOfArticleNumber(db_, number);
}
std::optional<ProductId> SqliteTables::ProductOfLabelNumber(std::string_view number) {
  return sqlite::ProductOfLabelNumber(db_, number);
}
bool SqliteTables::ProductExists(const ProductId& product) {
  // A product exists when ArticleOfProduct finds an article for it.
  return ArticleOfProduct(db_, product).has_value();
}
std::optional<ProductId> SqliteTables::ProductOfOtherIdentifier(std::string_view text) {
  // Here "other identifier" is looked up as barcode text.
  return ProductOfBarcode(db_, text);
}
std::vector<ProductId> SqliteTables::ProductsWithAttributeValue(std::string_view attribute_id,
                                                                std::string_view value,
                                                                size_t limit) {
  return sqlite::ProductsWithAttributeValue(db_, attribute_id, value, limit);
}
void SqliteTables::SetArticleAttribute(const ProductId& product, std::string_view attribute_id,
                                       std::string_view value, std::string_view value_id) {
  sqlite::SetArticleAttribute(db_, product, attribute_id, value, value_id);
}
std::unique_ptr<ArticlePictureManager> SqliteTables::NewPictureManager() {
  return NewSqlitePictureManager(db_);
}
std::unique_ptr<Reader<ParcelImporter>> SqliteTables::ParcelImporters() {
  return ParcelImporterReader(db_);
}
std::unique_ptr<Reader<ParcelNumberBooking>> SqliteTables::ParcelNumberBookings() {
  return ParcelNumberBookingReader(db_);
}
std::unique_ptr<ParcelNumberImporter> SqliteTables::NewParcelImporter(std::string_view name) {
  return NewSqliteParcelImporter(db_, name);
}

}  // namespace vela::host::sqlite
