// The bookings, article numbers, attributes, the article-identifier resolver, the attribute
// manager, the article-picture manager and the parcel-number importers on the SQLite suite database
// (host/tables/Bookings.h, host/tables/ParcelNumbers.h). SqliteTables hands these calls on.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/Tables.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// The product id of an article row, as SQL over the articles table aliased "a".
inline constexpr const char* kProductColumns =
    "COALESCE(a.product_id_a, a.client_no, 0), COALESCE(a.product_id_b, a.id), "
    "COALESCE(a.product_id_c, 0)";

std::unique_ptr<Reader<Booking>> BookingReader(Database& db);
std::unique_ptr<Reader<ArticleNumber>> ArticleNumberReader(Database& db);
std::unique_ptr<Reader<Attribute>> AttributeReader(Database& db);
std::unique_ptr<Reader<AttributeValue>> AttributeValueReader(Database& db);
std::unique_ptr<Reader<ArticleAttribute>> ArticleAttributeReader(Database& db);

std::optional<ProductId> ProductOfArticleNumber(Database& db, std::string_view number);
std::optional<ProductId> ProductOfLabelNumber(Database& db, std::string_view number);
std::optional<ProductId> ProductOfBarcode(Database& db, std::string_view code);
// The lowest article id with the product id; nothing when none.
std::optional<int64_t> ArticleOfProduct(Database& db, const ProductId& product);
std::vector<ProductId> ProductsWithAttributeValue(Database& db, std::string_view attribute_id,
                                                  std::string_view value, size_t limit);
void SetArticleAttribute(Database& db, const ProductId& product, std::string_view attribute_id,
                         std::string_view value, std::string_view value_id);

// Pictures kept as files (not as stored data) are read through CurrentFiles() for the duplicate
// check.
std::unique_ptr<ArticlePictureManager> NewSqlitePictureManager(Database& db);

std::unique_ptr<Reader<ParcelImporter>> ParcelImporterReader(Database& db);
std::unique_ptr<Reader<ParcelNumberBooking>> ParcelNumberBookingReader(Database& db);
// nullptr when no importer of that name is registered. Files are read through CurrentFiles().
std::unique_ptr<ParcelNumberImporter> NewSqliteParcelImporter(Database& db, std::string_view name);

}  // namespace vela::host::sqlite
