#include "host/sqlite/SqliteTables.h"

#include "host/sqlite/Reader.h"

namespace vela::host::sqlite {

namespace {

constexpr const char* kAddressColumns =
    "a.id, a.name_1, a.name_2, a.name_3, a.street, a.house_no, a.postcode, a.city, "
    "a.country_code, a.phone, a.email";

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

template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

}  // namespace

std::unique_ptr<Reader<Address>> SqliteTables::Addresses() {
  return Make<Address>(db_, {"addresses a", {"a.id"}, kAddressColumns},
                       [](const Statement& s, Address& a) { ReadAddress(s, 0, a); });
}

std::unique_ptr<Reader<Client>> SqliteTables::Clients() {
  return Make<Client>(db_, {"clients", {"client_no"}, "client_no, partner_no, code, name"},
                      [](const Statement& s, Client& c) {
                        c.client_no = static_cast<int>(s.Int(0));
                        c.partner_no = s.Int(1);
                        c.code = s.Text(2);
                        c.name = s.Text(3);
                      });
}

std::unique_ptr<Reader<Branch>> SqliteTables::Branches() {
  return Make<Branch>(
      db_,
      {"branches b LEFT JOIN addresses a ON a.id = b.address_id",
       {"b.branch_no"},
       std::string("b.branch_no, b.name, b.client_no, COALESCE(b.address_id,0), b.gln, "
                   "b.tax_country, b.group_name, ") +
           kAddressColumns},
      [](const Statement& s, Branch& b) {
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
                                  g.is_default = s.Int(4) != 0;
                                });
}

std::unique_ptr<Reader<GoodsGroup>> SqliteTables::GoodsGroups() {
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
  std::string from = "articles x";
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
  for (int slot = 1; slot <= 6; ++slot) {
    std::string f = "f" + std::to_string(slot);
    from += " LEFT JOIN article_features " + f + " ON " + f + ".article_id = x.id AND " + f +
            ".slot = " + std::to_string(slot);
    select += ", " + f + ".value, " + f + ".feature_id";
  }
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

std::unique_ptr<Reader<StockRow>> SqliteTables::Stock() {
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

std::unique_ptr<Reader<GoodsGroupPrice>> SqliteTables::GoodsGroupPrices() {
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

std::unique_ptr<Reader<ArticleFormat>> SqliteTables::ArticleFormats() {
  return Make<ArticleFormat>(db_, {"article_formats", {"key"}, "key, text"},
                             [](const Statement& s, ArticleFormat& f) {
                               f.key = s.Text(0);
                               f.text = s.Text(1);
                             });
}

std::unique_ptr<Reader<LabelKind>> SqliteTables::LabelKinds() {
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
  return Make<Shipment>(
      db_, {"shipments", {"date", "shipment_no"}, "date, shipment_no, COALESCE(partner_no,0)"},
      [](const Statement& s, Shipment& h) {
        h.date = s.Text(0);
        h.shipment_no = s.Text(1);
        h.partner_no = s.Int(2);
      });
}

std::unique_ptr<Reader<ShipmentLine>> SqliteTables::ShipmentLines() {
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

std::string SqliteTables::PictureData(int64_t picture_id) {
  Statement st = db_.Prepare("SELECT image_data FROM article_pictures WHERE id = ?");
  st.Bind(1, picture_id);
  return st.Step() ? st.Blob(0) : std::string();
}

std::optional<SizeRun> SqliteTables::LoadSizeRun(const std::string& id) {
  Statement head = db_.Prepare("SELECT id, text FROM size_runs WHERE id = ?");
  head.Bind(1, id);
  if (!head.Step()) return std::nullopt;
  SizeRun run{head.Text(0), head.Text(1), {}};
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

std::string SqliteTables::DefaultGoodsGroupSystem() {
  Statement st = db_.Prepare(
      "SELECT key FROM goods_group_systems ORDER BY COALESCE(is_default,0) DESC, key LIMIT 1");
  return st.Step() ? st.Text(0) : std::string();
}

}  // namespace vela::host::sqlite
