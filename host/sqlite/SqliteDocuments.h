// The order documents on the suite database (host/Documents.h).
#pragma once

#include "host/Documents.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// DocumentServices over a Database held by reference, which must outlive this object.
class SqliteDocuments : public DocumentServices {
 public:
  explicit SqliteDocuments(Database& db) : db_(db) {}
  bool Available() override;
  void BeginReading() override;
  void EndReading() override;
  std::unique_ptr<DocumentListServer> ListServer() override;
  std::unique_ptr<DocumentEditServer> EditServer() override;
  std::string Gtin(int64_t article_id, int size_position) override;
  std::string CreateGtin(int64_t article_id, int size_position, std::string_view prefix) override;
  std::string ExternalCustomerId(int64_t customer_partner_no, int kind_a, int kind_b) override;
  std::vector<ExternalCustomerIdKind> ExternalCustomerIdKinds() override;
  void ApplyDocumentExport(const ShopExportStaging& staging, std::string_view stamp,
                           const std::vector<DocumentKey>& informed) override;

 private:
  Database& db_;
  // These statements are prepared on first use by Gtin and ExternalCustomerId and stay invalid
  // until then.
  Statement gtin_, ext_id_;
  bool reading_ = false;  // this service began the transaction the reads run in
};

}  // namespace vela::host::sqlite
