// The suite's tables as the generators read them: records with the fields the exports use and a
// reader per table that streams records in key order.
//
// A reader is opened, optionally restricted to a key range, positioned (First, Find) and moved on
// (Next). Keys are given as their leading parts; a range or a Find on a prefix covers every record
// whose leading key parts match. A failing read raises.
//
//   auto rd = tables.Stock();
//   rd->Open();
//   rd->SetRange({article_id}, {article_id});
//   for (bool ok = rd->First(); ok; ok = rd->Next()) total += rd->Current().quantity;
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vela::host {

using KeyPart = std::variant<int64_t, std::string>;
using Key = std::vector<KeyPart>;

template <class Rec>
class Reader {
 public:
  virtual ~Reader() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Restricts First/Find/Next to records whose leading key parts lie in [from, to]; an empty
  // bound is open.
  virtual void SetRange(Key from, Key to) = 0;
  virtual void ClearRange() = 0;
  // Positions at the first record of the range; false when there is none.
  virtual bool First() = 0;
  // Positions at the first record of the range whose key is not less than key and returns whether
  // its leading parts equal key (the found flag). Eof() tells whether a record is current at all.
  virtual bool Find(const Key& key) = 0;
  // Moves to the next record of the range; false at the end.
  virtual bool Next() = 0;
  virtual bool Eof() const = 0;
  // The current record; only valid while not Eof().
  virtual const Rec& Current() const = 0;
};

struct Address {
  int64_t id = 0;
  std::string name_1, name_2, name_3, street, house_no, postcode, city, country_code, phone, email;
};

struct Client {
  int client_no = 0;
  int64_t partner_no = 0;
  std::string code, name;
};

// Key: branch_no. Carries its address (empty fields when it has none).
struct Branch {
  int branch_no = 0;
  std::string name;
  int client_no = 0;
  int64_t address_id = 0;
  std::string gln, tax_country, group_name;
  Address address;
};

// Key: client_no, staff_no, partner_no.
struct Staff {
  int64_t partner_no = 0;
  int client_no = 0;
  int64_t staff_no = 0;
  std::string surname, first_name;
};

// Key: partner_no.
struct BusinessPartner {
  int64_t partner_no = 0;
  int client_no = 0;
  int64_t short_no = 0;
  std::string name;
  int64_t address_id = 0;
  std::string iln, vat_id, customer_no;
  int64_t gpsr_address_id = 0;
  std::string roles;
};

// Key: system_key, number.
struct GoodsGroup {
  std::string system_key, number, text, main_group, hierarchy_text;
};

struct GoodsGroupSystem {
  std::string key, name, hierarchy_name, pattern;
  bool is_default = false;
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

// Key: article_id, size_position, seq.
struct Barcode {
  int64_t article_id = 0;
  int size_position = 0;
  int seq = 0;
  std::string kind, code;
};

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

// Key: id.
struct GoodsGroupPrice {
  int64_t id = 0;
  std::string goods_group_no;
  int64_t article_id = 0;
  double retail_price = 0;
  std::string text;
};

// Key: key.
struct ArticleFormat {
  std::string key, text;
};

// Key: kind.
struct LabelKind {
  int kind = 0;
  std::string name, format;
  bool is_foreign = false;
};

// Key: article_id, size_position, label_kind, number. Size position 0 is the article as a whole.
struct Label {
  int64_t article_id = 0;
  int size_position = 0;
  int label_kind = 0;
  std::string number, text;
  int count = 0;
};

// Key: date, shipment_no (so that a date range selects the shipments of a period).
struct Shipment {
  std::string date;  // YYYY-MM-DD
  std::string shipment_no;
  int64_t partner_no = 0;
};

// Key: shipment_no, line_a, line_b, size_position.
struct ShipmentLine {
  std::string shipment_no;
  int line_a = 0, line_b = 0;
  int size_position = 0;
  int64_t article_id = 0;
  int64_t count = 0;
  int state = 0;
};

// Key: article_id, seq. The picture itself is a file (image_file, absolute) or stored data.
struct ArticlePicture {
  int64_t id = 0;
  int64_t article_id = 0;
  int seq = 0;
  std::string file_name, booking_no;
  int64_t producer_partner_no = 0;
  std::string producer_item;
  int64_t supplier_partner_no = 0;
  std::string supplier_item, source, variant_text, created_at, modified_at;
  int64_t size_bytes = 0;
  std::string image_file;
  bool has_data = false;  // the picture's bytes are stored in the suite (PictureData)
};

class Tables {
 public:
  virtual ~Tables() = default;
  virtual std::unique_ptr<Reader<Address>> Addresses() = 0;
  virtual std::unique_ptr<Reader<Client>> Clients() = 0;
  virtual std::unique_ptr<Reader<Branch>> Branches() = 0;
  virtual std::unique_ptr<Reader<Staff>> StaffMembers() = 0;
  virtual std::unique_ptr<Reader<BusinessPartner>> BusinessPartners() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupSystem>> GoodsGroupSystems() = 0;
  virtual std::unique_ptr<Reader<GoodsGroup>> GoodsGroups() = 0;
  virtual std::unique_ptr<Reader<SizePosition>> SizePositions() = 0;
  virtual std::unique_ptr<Reader<Article>> Articles() = 0;
  virtual std::unique_ptr<Reader<Barcode>> Barcodes() = 0;
  virtual std::unique_ptr<Reader<StockRow>> Stock() = 0;
  virtual std::unique_ptr<Reader<PriceRow>> Prices() = 0;
  virtual std::unique_ptr<Reader<GoodsGroupPrice>> GoodsGroupPrices() = 0;
  virtual std::unique_ptr<Reader<ArticleFormat>> ArticleFormats() = 0;
  virtual std::unique_ptr<Reader<LabelKind>> LabelKinds() = 0;
  virtual std::unique_ptr<Reader<Label>> Labels() = 0;
  virtual std::unique_ptr<Reader<Shipment>> Shipments() = 0;
  virtual std::unique_ptr<Reader<ShipmentLine>> ShipmentLines() = 0;
  virtual std::unique_ptr<Reader<ArticlePicture>> ArticlePictures() = 0;
  // The stored bytes of a picture that has no file; empty when there are none.
  virtual std::string PictureData(int64_t picture_id) = 0;

  // A size run with its positions; nothing when the suite has no run of that id.
  virtual std::optional<SizeRun> LoadSizeRun(const std::string& id) = 0;
  // The key of the goods-group system that the articles' goods groups belong to.
  virtual std::string DefaultGoodsGroupSystem() = 0;
};

// The suite's EAN check: 8 or 13 digits with a valid GS1 check digit.
bool EanCheck(std::string_view code);
// The UPC-A check: 12 digits with a valid GS1 check digit.
bool UpcCheck(std::string_view code);

}  // namespace vela::host
