/*
 * Serves order documents from the suite database. A list server picks documents by kind, date
 * range, customer and booking branch, and an edit server loads one document's head, positions with
 * sizes and GTINs, position successors, tracking entries and links. BeginReading and EndReading
 * wrap reads in a transaction this service opens only when none is running. CreateGtin and
 * ApplyDocumentExport end that read transaction before opening their own Transaction. Gtin and
 * ExternalCustomerId prepare their statements on first use and reset them after each lookup, so
 * the cached statements are never left mid-read.
 */
#include "host/sqlite/SqliteDocuments.h"

#include <unordered_map>

#include "host/sqlite/Reader.h"
#include "host/sqlite/Services.h"

namespace vela::host::sqlite {

namespace {

// Columns are read without COALESCE: a NULL reads as "" or 0 (Statement), and SQLite copies no
// text for a plain column.
constexpr const char* kHeadSelect =
    "SELECT d.id, d.client_no, d.kind, d.number, d.date, d.origin, "
    "d.shop_order_id, d.shop_order_head_id, "
    "d.foreign_order_id, d.order_number, d.order_key, "
    "d.completion_code, d.currency_code, d.amount_gross, "
    "d.comment, d.cancelled, d.paid, d.customer_partner_no, "
    "p.customer_no, d.customer_informed, d.payment_kind, "
    "d.booking_branch_no, b.name, d.shipping_type, "
    "d.delivery_kind, d.shipping_branch_no, "
    "d.shipping_mode, d.base_document_id, "
    "d.predecessor_id, d.platform_informed "
    "FROM documents d LEFT JOIN business_partners p ON p.partner_no = d.customer_partner_no "
    "LEFT JOIN branches b ON b.branch_no = d.booking_branch_no "
    "WHERE d.id = ? AND d.client_no = ?";

void ReadHead(const Statement& s, DocumentHead& h) {
  // The key is built as client number then id, taken from columns 1 and 0. All indexes here follow
  // the order of kHeadSelect. customer_no and the branch name come from left joins, so they are
  // empty when no partner or branch matches.
  h.key = {static_cast<int>(s.Int(1)), s.Int(0)};
  h.kind = static_cast<int>(s.Int(2));
  h.number = s.Text(3);
  h.date = s.Text(4);
  h.origin = static_cast<int>(s.Int(5));
  h.shop_order_id = s.Text(6);
  h.shop_order_head_id = s.Text(7);
  h.foreign_order_id = s.Text(8);
  h.order_number = s.Text(9);
  h.order_key = s.Text(10);
  h.completion_code = s.Text(11);
  h.currency_code = s.Text(12);
  h.amount_gross = s.Real(13);
  h.comment = s.Text(14);
  h.cancelled = s.Int(15) != 0;
  h.paid = s.Int(16) != 0;
  h.customer_partner_no = s.Int(17);
  h.customer_no = s.Text(18);
  h.customer_informed = s.Int(19) != 0;
  h.payment_kind = s.Text(20);
  h.booking_branch_no = static_cast<int>(s.Int(21));
  h.booking_branch_name = s.Text(22);
  h.shipping_type = s.Text(23);
  h.delivery_kind = static_cast<int>(s.Int(24));
  h.shipping_branch_no = static_cast<int>(s.Int(25));
  h.shipping_mode = s.Text(26);
  h.base_document_id = s.Int(27);
  h.predecessor_id = s.Int(28);
  h.platform_informed = s.Int(29) != 0;
}

class SqliteListServer : public DocumentListServer {
 public:
  explicit SqliteListServer(Database& db) : db_(db) {}
  // The SQL gets one placeholder per requested kind, then one clause per filter that is set. The
  // binds below walk the same sequence with one counter, so clauses and binds must stay in the
  // same order. For kinds {1,3} and a from_date, the SQL reads "kind IN (?,?) AND date >= ?" with
  // binds 1, 3 and the date.
  std::unique_ptr<RowStream<DocumentListRow>> List(const DocumentListQuery& q) override {
    std::string sql =
        "SELECT id, client_no, kind, date, origin, customer_partner_no, "
        "booking_branch_no, base_document_id, "
        "predecessor_id FROM documents WHERE kind IN (";
    for (size_t i = 0; i < q.kinds.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    if (!q.from_date.empty()) sql += " AND date >= ?";
    if (!q.to_date.empty()) sql += " AND date <= ?";
    if (q.customer_partner_no) sql += " AND customer_partner_no = ?";
    if (q.booking_branch_no) sql += " AND booking_branch_no = ?";
    // Dates are compared and sorted as stored text, and id breaks ties within a date.
    sql += " ORDER BY date, id";
    Statement st = db_.Prepare(sql);
    int i = 1;
    for (int k : q.kinds) st.Bind(i++, k);
    if (!q.from_date.empty()) st.Bind(i++, q.from_date);
    if (!q.to_date.empty()) st.Bind(i++, q.to_date);
    if (q.customer_partner_no) st.Bind(i++, *q.customer_partner_no);
    if (q.booking_branch_no) st.Bind(i++, *q.booking_branch_no);
    // The row stream takes over the statement, and each row fills a list entry by the select
    // list's indexes.
    return std::make_unique<SqliteRows<DocumentListRow>>(
        std::move(st), [](const Statement& s, DocumentListRow& r) {
          r.key = {static_cast<int>(s.Int(1)), s.Int(0)};
          r.kind = static_cast<int>(s.Int(2));
          r.date = s.Text(3);
          r.origin = static_cast<int>(s.Int(4));
          r.customer_partner_no = s.Int(5);
          r.booking_branch_no = static_cast<int>(s.Int(6));
          r.base_document_id = s.Int(7);
          r.predecessor_id = s.Int(8);
        });
  }

 private:
  Database& db_;
};

class SqliteEditServer : public DocumentEditServer {
 public:
  // All six statements are prepared once per edit server and reused across loads through Reset.
  // The successors query names its parameters ?1 for the document id and ?2 for the client number.
  explicit SqliteEditServer(Database& db)
      : head_(db.Prepare(kHeadSelect)),
        // The positions with their sizes and the sizes' GTINs: one row per size (a position
        // without sizes gives one row without), in part, position and size order.
        positions_(db.Prepare(
            "SELECT p.id, p.part_no, p.seq, p.pos_type, p.article_id, "
            "CASE WHEN a.id IS NULL THEN '' ELSE COALESCE(a.product_id_a, a.client_no, 0) || '-' "
            "|| COALESCE(a.product_id_b, a.id) || '-' || COALESCE(a.product_id_c, 0) END, "
            "a.size_run_id, p.wws_id, p.shop_id, "
            "p.shop_order_pos_id, p.foreign_pos_id, "
            "p.status, p.price, p.comment, p.service, "
            "p.paid, s.size_position, s.quantity, s.count_open, s.count_ready, s.count_delivered, "
            "s.count_returned, g.gtin FROM document_positions p "
            "LEFT JOIN articles a ON a.id = p.article_id "
            "LEFT JOIN document_position_sizes s ON s.position_id = p.id "
            "LEFT JOIN gtin_assignments g ON g.article_id = p.article_id AND g.size_position = "
            "s.size_position WHERE p.document_id = ? ORDER BY p.part_no, p.seq, p.id, "
            "s.size_position")),
        // The successors with their documents' heads, of every position of a document in one
        // read (in the positions' order, which their index gives without sorting).
        successors_(db.Prepare(
            "SELECT s.position_id, s.successor_position_id, s.successor_document_id, "
            "d.id, d.kind, d.number, d.date FROM document_positions p "
            "JOIN document_position_successors s ON s.position_id = p.id LEFT JOIN documents d "
            "ON d.id = s.successor_document_id AND d.client_no = ?2 "
            "WHERE p.document_id = ?1 ORDER BY p.part_no, p.seq, p.id, s.successor_position_id")),
        tracking_(db.Prepare("SELECT seq, tracking_id, shipper_code, "
                             "shipper_service, is_return FROM document_tracking WHERE "
                             "document_id = ? ORDER BY seq")),
        links_(db.Prepare(
            "SELECT d.client_no, l.linked_document_id FROM document_links l JOIN documents d ON "
            "d.id = l.linked_document_id WHERE l.document_id = ? ORDER BY l.linked_document_id")),
        chain_(db.Prepare("SELECT kind, date, base_document_id, "
                          "predecessor_id FROM documents WHERE id = ? AND "
                          "client_no = ?")) {}

  // Resetting before binding restarts a statement an earlier call may have left open. Resetting
  // after the read releases it. The result is nullopt when no document has that id and client
  // number.
  std::optional<DocumentHead> LoadHead(const DocumentKey& key) override {
    head_.Reset();
    head_.Bind(1, key.id).Bind(2, key.client_no);
    if (!head_.Step()) return std::nullopt;
    DocumentHead h;
    ReadHead(head_, h);
    head_.Reset();
    return h;
  }

  // Loads only kind, date, base and predecessor of one document, which is enough to follow a
  // document chain without reading the whole head.
  std::optional<DocumentChainLink> LoadChainLink(const DocumentKey& key) override {
    chain_.Reset();
    chain_.Bind(1, key.id).Bind(2, key.client_no);
    if (!chain_.Step()) return std::nullopt;
    DocumentChainLink l{key, static_cast<int>(chain_.Int(0)), chain_.Text(1), chain_.Int(2),
                        chain_.Int(3)};
    chain_.Reset();
    return l;
  }

  // The head comes first, and a missing head means no document. The positions query returns one
  // row per size, so a new position starts only when the row's id differs from the last position's
  // id. That relies on the ORDER BY keeping a position's rows together. A position with sizes 1
  // and 2 gives two rows: the first creates the position, and each row adds one size.
  std::optional<Document> Load(const DocumentKey& key) override {
    std::optional<DocumentHead> h = LoadHead(key);
    if (!h) return std::nullopt;
    Document d;
    d.head = std::move(*h);
    positions_.Reset();
    positions_.Bind(1, key.id);
    while (positions_.Step()) {
      const Statement& s = positions_;
      if (d.positions.empty() || d.positions.back().id != s.Int(0)) {
        DocumentPosition& p = d.positions.emplace_back();
        p.id = s.Int(0);
        p.part_no = static_cast<int>(s.Int(1));
        p.seq = static_cast<int>(s.Int(2));
        p.pos_type = s.Text(3);
        p.article_id = s.Int(4);
        p.product_id = s.Text(5);
        p.size_grid_code = s.Text(6);
        p.wws_id = s.Text(7);
        p.shop_id = s.Text(8);
        p.shop_order_pos_id = s.Text(9);
        p.foreign_pos_id = s.Text(10);
        p.status = s.Text(11);
        p.price = s.Real(12);
        p.comment = s.Text(13);
        p.service = s.Text(14);
        p.paid = s.Int(15) != 0;
      }
      // A position without sizes comes out of the left join with a NULL size position, so it gets
      // no size entry.
      if (s.IsNull(16)) continue;
      d.positions.back().sizes.push_back({static_cast<int>(s.Int(16)), s.Int(17), s.Int(18),
                                          s.Int(19), s.Int(20), s.Int(21), s.Text(22)});
    }
    positions_.Reset();
    // Positions by id, for the successors.
    std::unordered_map<int64_t, size_t> platz;
    // The map from position id to index lets each successor row find its position without a
    // search.
    for (size_t i = 0; i < d.positions.size(); ++i) platz.emplace(d.positions[i].id, i);
    successors_.Reset();
    successors_.Bind(1, key.id).Bind(2, key.client_no);
    while (successors_.Step()) {
      auto it = platz.find(successors_.Int(0));
      if (it == platz.end()) continue;
      DocumentSuccessor& n = d.positions[it->second].successors.emplace_back();
      n.position_id = successors_.Int(1);
      n.document_id = successors_.Int(2);
      // The successor's document columns are NULL when no document with that id exists for the
      // same client. The successor then keeps its ids but has no document.
      if (!successors_.IsNull(3)) {
        n.document = SuccessorDocument{static_cast<int>(successors_.Int(4)), successors_.Text(5),
                                       successors_.Text(6)};
      }
    }
    successors_.Reset();
    tracking_.Reset();
    tracking_.Bind(1, key.id);
    while (tracking_.Step()) {
      // Each tracking entry is built from seq, tracking id, shipper code, shipper service and the
      // return flag, in the query's seq order.
      d.tracking.push_back({static_cast<int>(tracking_.Int(0)), tracking_.Text(1),
                            static_cast<int>(tracking_.Int(2)), tracking_.Text(3),
                            tracking_.Int(4) != 0});
    }
    tracking_.Reset();
    links_.Reset();
    links_.Bind(1, key.id);
    while (links_.Step()) d.links.push_back({static_cast<int>(links_.Int(0)), links_.Int(1)});
    links_.Reset();
    return d;
  }

 private:
  Statement head_, positions_, successors_, tracking_, links_, chain_;
};

}  // namespace

bool SqliteDocuments::Available() {
  // A suite without the document tables (an older schema read as it is) serves no documents.
  return db_.QueryInt(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                "'documents'")
             .value_or(0) > 0;
}

void SqliteDocuments::BeginReading() {
  // Within a transaction of someone else's the reads see its state already.
  if (reading_ || db_.InTransaction()) return;
  db_.Exec("BEGIN");
  reading_ = true;
}

// Only the transaction this service began is committed here. The flag is cleared before COMMIT, so
// a failing commit does not leave the service believing it still reads.
void SqliteDocuments::EndReading() {
  if (!reading_) return;
  reading_ = false;
  db_.Exec("COMMIT");
}

std::unique_ptr<DocumentListServer> SqliteDocuments::ListServer() {
  return std::make_unique<SqliteListServer>(db_);
}

std::unique_ptr<DocumentEditServer> SqliteDocuments::EditServer() {
  return std::make_unique<SqliteEditServer>(db_);
}

std::string SqliteDocuments::Gtin(int64_t article_id, int size_position) {
  // The statement is prepared on first use and kept. The result is an empty string when the
  // article size has no GTIN.
  if (!gtin_.Valid()) {
    gtin_ =
        db_.Prepare("SELECT gtin FROM gtin_assignments WHERE article_id = ? AND size_position = ?");
  }
  gtin_.Reset();
  gtin_.Bind(1, article_id).Bind(2, size_position);
  std::string out = gtin_.Step() ? gtin_.Text(0) : std::string();
  gtin_.Reset();
  return out;
}

std::string SqliteDocuments::CreateGtin(int64_t article_id, int size_position,
                                        std::string_view prefix) {
  // The prefix must be 7 to 11 digits, which leaves the item reference 1 to 5 digits of the 12
  // before the check digit.
  if (prefix.size() < 7 || prefix.size() > 11 ||
      prefix.find_first_not_of("0123456789") != std::string_view::npos) {
    throw InvalidInput("GTIN-Präfix muss 7 bis 11 Ziffern haben: " + std::string(prefix));
  }
  // The read transaction is ended first so that the write Transaction can start.
  EndReading();
  Transaction tx(db_);
  std::string vorhanden = Gtin(article_id, size_position);
  // An article size that already has a GTIN keeps it, so repeated calls return the same code.
  if (!vorhanden.empty()) return vorhanden;
  // The item reference fills the 12 digits before the check digit; the next free one follows the
  // highest reference already assigned under the prefix, skipping codes the bar codes use.
  const size_t ref_digits = 12 - prefix.size();
  int64_t limit = 1;
  for (size_t i = 0; i < ref_digits; ++i) limit *= 10;
  Statement highest = db_.Prepare(
      "SELECT max(CAST(substr(gtin, ?, ?) AS INTEGER)) FROM gtin_assignments WHERE length(gtin) "
      "= 13 AND substr(gtin, 1, ?) = ?");
  highest.Bind(1, static_cast<int64_t>(prefix.size() + 1))
      .Bind(2, static_cast<int64_t>(ref_digits))
      .Bind(3, static_cast<int64_t>(prefix.size()))
      .Bind(4, prefix);
  int64_t next = 1;
  if (highest.Step() && !highest.IsNull(0)) next = highest.Int(0) + 1;
  highest.Reset();
  Statement used = db_.Prepare(
      "SELECT 1 FROM barcodes WHERE code = ?1 UNION ALL SELECT 1 FROM gtin_assignments WHERE "
      "gtin = ?1");
  // A candidate found in the bar codes or among the assigned GTINs is skipped and the next
  // reference is tried. Running past the highest reference with every code taken ends in the error
  // below.
  for (; next < limit; ++next) {
    std::string ref = std::to_string(next);
    std::string code = std::string(prefix) + std::string(ref_digits - ref.size(), '0') + ref;
    code += Gs1CheckDigit(code);
    used.Reset();
    used.Bind(1, code);
    const bool taken = used.Step();
    used.Reset();
    if (taken) continue;
    Statement ins = db_.Prepare(
        "INSERT INTO gtin_assignments (gtin, article_id, size_position, assigned_at) VALUES "
        "(?,?,?,?)");
    ins.Bind(1, code).Bind(2, article_id).Bind(3, size_position).Bind(4, NowText());
    ins.Run();
    // The new assignment is committed in the same transaction that found the free code.
    tx.Commit();
    return code;
  }
  throw InvalidInput("Unter dem GTIN-Präfix " + std::string(prefix) +
                     " ist keine Artikelreferenz mehr frei.");
}

std::string SqliteDocuments::ExternalCustomerId(int64_t customer_partner_no, int kind_a,
                                                int kind_b) {
  // The statement is prepared on first use. The result is an empty string when the customer has no
  // id of that kind pair.
  if (!ext_id_.Valid()) {
    ext_id_ = db_.Prepare(
        "SELECT value FROM external_customer_ids WHERE customer_partner_no = ? AND kind_a = ? "
        "AND kind_b = ?");
  }
  ext_id_.Reset();
  ext_id_.Bind(1, customer_partner_no).Bind(2, kind_a).Bind(3, kind_b);
  std::string out = ext_id_.Step() ? ext_id_.Text(0) : std::string();
  ext_id_.Reset();
  return out;
}

// Lists every kind pair with its name, ordered by both kind numbers.
std::vector<ExternalCustomerIdKind> SqliteDocuments::ExternalCustomerIdKinds() {
  Statement st = db_.Prepare(
      "SELECT kind_a, kind_b, name FROM external_customer_id_kinds ORDER BY kind_a, kind_b");
  std::vector<ExternalCustomerIdKind> out;
  while (st.Step()) {
    out.push_back({static_cast<int>(st.Int(0)), static_cast<int>(st.Int(1)), st.Text(2)});
  }
  return out;
}

// Writes a batch of shop export changes and marks documents as informed. With nothing to write it
// returns at once and leaves any read transaction open. Otherwise the read transaction is ended so
// the write Transaction can begin.
void SqliteDocuments::ApplyDocumentExport(const ShopExportStaging& staging, std::string_view stamp,
                                          const std::vector<DocumentKey>& informed) {
  if (staging.Empty() && informed.empty()) return;
  EndReading();
  const ShopExportScope& scope = staging.Scope();
  Statement book = db_.Prepare(
      "INSERT INTO shop_export (generator_kind, generator_name, config_name, object_type, "
      "object_id, object_number, hash, stamp, updated_at) VALUES (?,?,?,?,?,?,?,?,?) "
      "ON CONFLICT (generator_kind, generator_name, config_name, object_type, object_id) "
      "DO UPDATE SET object_number = excluded.object_number, hash = excluded.hash, "
      "stamp = excluded.stamp, updated_at = excluded.updated_at");
  Statement remove = db_.Prepare(
      "DELETE FROM shop_export WHERE generator_kind = ? AND generator_name = ? AND "
      "config_name = ? AND object_type = ? AND object_id = ?");
  // The scope columns, stamp and update time are bound once and left in place for every change, so
  // only columns 4 onward are rebound per change.
  for (Statement* st : {&book, &remove}) {
    st->Bind(1, scope.generator_kind).Bind(2, scope.generator_name).Bind(3, scope.config_name);
  }
  book.Bind(8, stamp).Bind(9, NowText());
  Statement flag =
      db_.Prepare("UPDATE documents SET platform_informed = 1 WHERE id = ? AND client_no = ?");
  // Every export row and every informed flag is committed together at the end.
  Transaction tx(db_);
  for (const ShopExportStaging::Change& c : staging.Changes()) {
    // The object type is a single character, bound as a one-character text.
    const std::string_view type(&c.object_type, 1);
    if (c.remove) {
      remove.Bind(4, type).Bind(5, c.object_id);
      remove.Run();
    } else {
      // For an existing row with the same scope, type and id, the upsert replaces its number,
      // hash, stamp and update time.
      book.Bind(4, type).Bind(5, c.object_id).Bind(6, c.object_number).Bind(7, c.Hash());
      book.Run();
    }
  }
  for (const DocumentKey& k : informed) {
    flag.Bind(1, k.id).Bind(2, k.client_no);
    flag.Run();
  }
  tx.Commit();
}

}  // namespace vela::host::sqlite
