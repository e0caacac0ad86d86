// The suite's order documents (customer orders, their deliveries, invoices and returns) as the
// web-shop export's document export reads them: a list server that lists document heads of some
// kinds in a period, an edit server that loads one document with all its parts, the suite's own
// GTIN store, the external customer numbers, and the one write of the export: its pending
// bookings and "platform informed" flags, applied together (docs/suite-data.md, docs/webshop.md).
//
//   host::DocumentServices& docs = host::Current().Documents();
//   if (!docs.Available()) return;
//   auto list = docs.ListServer();
//   host::DocumentListQuery q{.kinds = {5, 13, 14, 26, 33}, .from_date = "2026-11-01",
//                             .to_date = "2026-12-13"};
//   for (auto rows = list->List(q); rows->Next();) use(rows->Current());
//   auto edit = docs.EditServer();
//   std::optional<host::Document> d = edit->Load({1, 4711});
//
// Failures: reads raise ReadError, writes WriteError (BusyError when the suite stays locked by
// another process), as host/Error.h says. A document that is not there is nullopt, not an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"
#include "host/tables/ShopBookkeeping.h"

namespace vela::host {

// A document: its client and its number in the suite (the key trio is (client_no, id, 0)).
struct DocumentKey {
  int client_no = 0;
  int64_t id = 0;
  bool operator==(const DocumentKey&) const = default;
};

// What the list server gives per document: enough to filter it and to walk its chain.
struct DocumentListRow {
  DocumentKey key;
  int kind = 0;
  std::string date;  // YYYY-MM-DD
  int origin = 0;
  int64_t customer_partner_no = 0;  // 0: none
  int booking_branch_no = 0;        // 0: none
  int64_t base_document_id = 0;     // 0: none
  int64_t predecessor_id = 0;       // 0: none
};

// Documents of the kinds whose date lies in [from_date, to_date] (an empty bound is open),
// optionally of one customer or one booking store; in the order of date, then id.
struct DocumentListQuery {
  std::vector<int> kinds;
  std::string from_date, to_date;
  std::optional<int64_t> customer_partner_no;
  std::optional<int> booking_branch_no;
};

struct DocumentHead {
  DocumentKey key;
  int kind = 0;
  std::string number;
  std::string date;  // YYYY-MM-DD; empty when the document has none
  int origin = 0;
  std::string shop_order_id, shop_order_head_id, foreign_order_id;
  std::string order_number, order_key;
  std::string completion_code;  // one character, empty when none
  std::string currency_code;
  double amount_gross = 0;
  std::string comment;
  bool cancelled = false, paid = false;
  int64_t customer_partner_no = 0;
  std::string customer_no;  // the customer's number in the suite (business partner)
  bool customer_informed = false;
  std::string payment_kind;
  int booking_branch_no = 0;
  std::string booking_branch_name;
  std::string shipping_type;
  int delivery_kind = 0;
  int shipping_branch_no = 0;
  std::string shipping_mode;
  int64_t base_document_id = 0, predecessor_id = 0;
  bool platform_informed = false;
};

struct DocumentPositionSize {
  int size_position = 0;
  int64_t quantity = 0, count_open = 0, count_ready = 0, count_delivered = 0, count_returned = 0;
  // The suite's GTIN of the article size as Load read it; empty when it had none (then ask
  // DocumentServices::CreateGtin, which gives the one a later assignment made).
  std::string gtin;
};

// What the export writes of a successor position's document.
struct SuccessorDocument {
  int kind = 0;
  std::string number;
  std::string date;  // YYYY-MM-DD; empty when it has none
};

struct DocumentSuccessor {
  int64_t position_id = 0;  // the successor position
  int64_t document_id = 0;  // its document (0: unknown)
  // That document (of the loaded document's client), read with it; nullopt when the suite has
  // no such document.
  std::optional<SuccessorDocument> document;
};

// The part of a head that a walk along a chain needs.
struct DocumentChainLink {
  DocumentKey key;
  int kind = 0;
  std::string date;              // YYYY-MM-DD
  int64_t base_document_id = 0;  // 0: none
  int64_t predecessor_id = 0;    // 0: none
};

struct DocumentPosition {
  int64_t id = 0;
  int part_no = 0, seq = 0;
  std::string pos_type;  // "A" article, "L" service
  int64_t article_id = 0;
  // The article's product id and size grid code, when the position has an article the suite
  // knows.
  std::string product_id;
  std::string size_grid_code;
  std::string wws_id, shop_id, shop_order_pos_id, foreign_pos_id, status;
  double price = 0;
  std::string comment, service;
  bool paid = false;
  std::vector<DocumentPositionSize> sizes;    // in size order
  std::vector<DocumentSuccessor> successors;  // in successor order
};

struct DocumentTracking {
  int seq = 0;
  std::string tracking_id;
  int shipper_code = 0;  // 0: none
  std::string shipper_service;
  bool is_return = false;
};

// One document with every part the export writes.
struct Document {
  DocumentHead head;
  std::vector<DocumentPosition> positions;  // all parts, in part and position order
  std::vector<DocumentTracking> tracking;   // in their order
  std::vector<DocumentKey> links;           // the documents linked to it
};

class DocumentListServer {
 public:
  virtual ~DocumentListServer() = default;
  virtual std::unique_ptr<RowStream<DocumentListRow>> List(const DocumentListQuery& query) = 0;
};

class DocumentEditServer {
 public:
  virtual ~DocumentEditServer() = default;
  // The document with all its parts; nullopt when the suite has no such document.
  virtual std::optional<Document> Load(const DocumentKey& key) = 0;
  // The head alone; nullopt when there is no such document.
  virtual std::optional<DocumentHead> LoadHead(const DocumentKey& key) = 0;
  // What a walk along a chain needs of a head (cheaper than LoadHead); nullopt when there is no
  // such document.
  virtual std::optional<DocumentChainLink> LoadChainLink(const DocumentKey& key) {
    std::optional<DocumentHead> h = LoadHead(key);
    if (!h) return std::nullopt;
    return DocumentChainLink{h->key, h->kind, h->date, h->base_document_id, h->predecessor_id};
  }
  // The shipping mode of a loaded document (empty when none).
  virtual std::string GetVersandart(const Document& d) { return d.head.shipping_mode; }
};

// A kind of external customer number (a shop's or a platform's), by its key pair.
struct ExternalCustomerIdKind {
  int kind_a = 0, kind_b = 0;
  std::string name;
};

class DocumentServices {
 public:
  virtual ~DocumentServices() = default;
  // Whether the suite serves documents at all.
  virtual bool Available() = 0;
  // From BeginReading to EndReading the reads of these services and of their servers see one
  // state of the suite, which saves each read taking and releasing the suite's lock. A write of
  // these services (CreateGtin, ApplyDocumentExport) ends the reading first; so must every other
  // write of the caller's. Begin is idempotent; End without Begin does nothing. Raises ReadError.
  virtual void BeginReading() {}
  virtual void EndReading() {}
  virtual std::unique_ptr<DocumentListServer> ListServer() = 0;
  virtual std::unique_ptr<DocumentEditServer> EditServer() = 0;

  // The suite's GTIN of an article size; empty when it has none.
  virtual std::string Gtin(int64_t article_id, int size_position) = 0;
  // Assigns a new GTIN to an article size (or returns the one it has): the prefix (7 to 11
  // digits), the next free item reference, the GS1 check digit; unique over the assigned GTINs
  // and the bar codes. Raises InvalidInput for a bad prefix or a prefix with no reference left,
  // WriteError.
  virtual std::string CreateGtin(int64_t article_id, int size_position,
                                 std::string_view prefix) = 0;

  // A customer's external number of a kind; empty when it has none.
  virtual std::string ExternalCustomerId(int64_t customer_partner_no, int kind_a, int kind_b) = 0;
  // The kinds of external customer numbers, in key order.
  virtual std::vector<ExternalCustomerIdKind> ExternalCustomerIdKinds() = 0;

  // In one transaction: the staged bookings (host/tables/ShopBookkeeping.h) and the flag
  // "platform informed" of the documents. All or nothing.
  virtual void ApplyDocumentExport(const ShopExportStaging& staging, std::string_view stamp,
                                   const std::vector<DocumentKey>& informed) = 0;
};

// The GS1 check digit of the digits of a GTIN without it.
char Gs1CheckDigit(std::string_view digits);

}  // namespace vela::host
