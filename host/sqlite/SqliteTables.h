// The suite's tables on the SQLite suite database.
#pragma once

#include "host/Tables.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/SqliteAppData.h"
#include "host/sqlite/SqliteGroupsBrands.h"

namespace vela::host::sqlite {

// The statement that answers a grouped read of the sales journal, with its parameters in order.
struct SalesGroupedStatement {
  // Statement text whose placeholders take the values of params, first value to first placeholder,
  // so the two must be built together and kept in step.
  std::string sql;
  // One value per placeholder in sql, in order; adding a condition to sql without adding its value
  // here shifts every later binding onto the wrong placeholder.
  std::vector<Value> params;
};
// A free function that needs no SqliteTables object or open database, so the text and parameters
// built from a SalesQuery can be produced and inspected on their own.
SalesGroupedStatement SalesGroupedSql(const SalesQuery& query);

// Implements the Tables interface over one Database. The methods declared without bodies are
// defined in separate sources, grouped by the comments below. The methods with inline bodies only
// forward to groups_brands_ or app_data_, so changes to their behaviour belong in
// SqliteGroupsBrands or SqliteAppData.
class SqliteTables : public Tables {
 public:
  // Keeps a reference to db and builds both helper objects on the same db, so every read and write
  // here goes through one connection; the Database must outlive this object, which SuiteHost
  // arranges by declaring its db_ before its tables_.
  explicit SqliteTables(Database& db) : db_(db), groups_brands_(db), app_data_(db) {}
  std::unique_ptr<Reader<Address>> Addresses() override;
  std::unique_ptr<Reader<Client>> Clients() override;
  std::unique_ptr<Reader<Branch>> Branches() override;
  std::unique_ptr<Reader<Staff>> StaffMembers() override;
  std::unique_ptr<Reader<BusinessPartner>> BusinessPartners() override;
  std::unique_ptr<Reader<GoodsGroupSystem>> GoodsGroupSystems() override;
  std::unique_ptr<Reader<GoodsGroup>> GoodsGroups() override;
  std::unique_ptr<Reader<SizePosition>> SizePositions() override;
  std::unique_ptr<Reader<Article>> Articles() override;
  std::unique_ptr<Reader<Barcode>> Barcodes() override;
  // Unlike Articles, takes the columns to read as an argument and yields ArticleCore rows rather
  // than Article rows.
  std::unique_ptr<Reader<ArticleCore>> SelectedArticles(const ArticleColumns& columns) override;
  std::unique_ptr<Reader<Barcode>> BarcodesOfKinds(const std::vector<std::string>& kinds) override;
  std::unique_ptr<Reader<StockRow>> Stock() override;
  std::unique_ptr<Reader<PriceRow>> Prices() override;
  std::unique_ptr<Reader<PriceRow>> PricesInEffect(const std::string& price_kind, int branch_no,
                                                   const std::string& day) override;
  std::unique_ptr<Reader<GoodsGroupPrice>> GoodsGroupPrices() override;
  // Returns a RowStream rather than a Reader, as SalesLinesOfKind and SalesGrouped also do, so
  // callers use a different interface here than for the plain table readers.
  std::unique_ptr<RowStream<ArticleVatOrPrice>> ArticleVatCodesAndPrices(
      const std::string& price_kind) override;
  std::unique_ptr<Reader<ArticleFormat>> ArticleFormats() override;
  std::unique_ptr<Reader<LabelKind>> LabelKinds() override;
  std::unique_ptr<Reader<Label>> Labels() override;
  std::unique_ptr<Reader<Shipment>> Shipments() override;
  std::unique_ptr<Reader<ShipmentLine>> ShipmentLines() override;
  std::unique_ptr<Reader<ArticlePicture>> ArticlePictures() override;
  // Returns one picture's stored bytes in a std::string, which can hold any byte value, including
  // zeros.
  std::string PictureData(int64_t picture_id) override;
  // bytes is a non-owning view, so the caller's buffer only has to stay alive for the duration of
  // the call.
  void StorePictureData(int64_t picture_id, std::string_view bytes) override;
  std::unique_ptr<Reader<SalesLine>> SalesJournal() override;
  std::unique_ptr<Reader<SalesLine>> SalesJournalByReceipt() override;
  std::unique_ptr<RowStream<SalesLineView>> SalesLinesOfKind(
      const std::string& from_date, const std::string& to_date,
      const std::string& record_kind) override;
  std::unique_ptr<Reader<WorkingTime>> WorkingTimes() override;
  std::unique_ptr<Reader<Till>> Tills() override;
  // Takes the same SalesQuery type from which SalesGroupedSql builds its statement text and
  // parameters.
  std::unique_ptr<RowStream<SalesGroup>> SalesGrouped(const SalesQuery& query) override;
  std::unique_ptr<Reader<ArticleKey>> ArticleKeys() override;
  std::unique_ptr<Reader<ArticleGroup>> ArticleGroups() override;
  std::unique_ptr<Reader<ArticleGroupMember>> ArticleGroupMembers() override;
  std::unique_ptr<Reader<ArticleGroupMember>> ArticleGroupsOfArticles() override;
  std::unique_ptr<Reader<PriceHistoryRow>> PriceHistory() override;
  std::unique_ptr<Reader<SupplierAvailability>> SupplierAvailabilities() override;
  std::unique_ptr<Reader<CodeListEntry>> CodeLists() override;
  std::unique_ptr<Reader<ShopExportRecord>> ShopExport() override;
  void ApplyShopExport(const ShopExportStaging& staging, std::string_view stamp) override;
  // Returns an int64_t; EndActivity takes a seq of the same type.
  int64_t StartActivity(std::string_view activity, std::string_view user, int value) override;
  void EndActivity(int64_t seq) override;
  std::unique_ptr<Reader<Activity>> Activities() override;
  void AllowDeletions(const ShopExportScope& scope) override;
  bool DeletionsAllowed(const ShopExportScope& scope) override;
  bool TakeDeletionPermission(const ShopExportScope& scope) override;
  std::optional<SizeRun> LoadSizeRun(const std::string& id) override;
  std::string DefaultGoodsGroupSystem() override;
  int64_t ArticleCount() override;
  // The web-shop item's details (SqliteItemDetails.cpp).
  std::unique_ptr<Reader<VariantText>> VariantTexts() override;
  std::unique_ptr<Reader<ArticleRemark>> ArticleRemarks() override;
  std::unique_ptr<Reader<SizeConversion>> SizeConversions() override;
  std::unique_ptr<Reader<AlternativeNumber>> AlternativeNumbers() override;
  std::unique_ptr<Reader<ForeignNumber>> ForeignNumbersByArticle() override;
  std::unique_ptr<Reader<ArticleRelation>> ArticleRelations() override;
  std::unique_ptr<Reader<GtinAssignment>> GtinAssignments() override;
  std::unique_ptr<Reader<SkuCode>> SkuCodes() override;
  std::unique_ptr<Reader<Asin>> Asins() override;
  std::unique_ptr<Reader<DeliveryDate>> DeliveryDates() override;
  std::unique_ptr<Reader<GoodsGroupAttribute>> GoodsGroupAttributes() override;
  std::unique_ptr<Reader<GoodsGroupAssignment>> GoodsGroupAssignmentsByArticle() override;
  std::unique_ptr<Reader<FreeAttributeValue>> FreeAttributeValues() override;
  // Takes the codes by const reference, so the caller's vector is left unchanged by the call.
  void ConcludeSkuCodes(const std::vector<SkuCode>& codes) override;
  // Catalogues, producer brands, logos and remarks of producers and brands
  // (SqliteCatalogues.cpp).
  std::unique_ptr<Reader<Catalogue>> Catalogues() override;
  std::unique_ptr<Reader<CatalogueArticle>> CatalogueArticles() override;
  std::unique_ptr<Reader<CatalogueArticleSize>> CatalogueArticleSizes() override;
  std::unique_ptr<Reader<CatalogueArticleAttribute>> CatalogueArticleAttributes() override;
  std::unique_ptr<Reader<ProducerBrand>> ProducerBrands() override;
  std::unique_ptr<Reader<Logo>> Logos() override;
  std::unique_ptr<Reader<OwnerRemark>> OwnerRemarks() override;
  // Returns a logo's bytes in a string, like PictureData, but unlike pictures no method for
  // storing logo data is declared here.
  std::string LogoData(int64_t logo_id) override;
  // Bookings, attributes and the picture imports' services (SqliteBookings.h).
  std::unique_ptr<Reader<Booking>> Bookings() override;
  std::unique_ptr<Reader<ArticleNumber>> ArticleNumbers() override;
  std::unique_ptr<Reader<Attribute>> Attributes() override;
  std::unique_ptr<Reader<AttributeValue>> AttributeValues() override;
  std::unique_ptr<Reader<ArticleAttribute>> ArticleAttributes() override;
  std::optional<ProductId> ProductOfArticleNumber(std::string_view number) override;
  std::optional<ProductId> ProductOfLabelNumber(std::string_view number) override;
  bool ProductExists(const ProductId& product) override;
  std::optional<ProductId> ProductOfOtherIdentifier(std::string_view text) override;
  std::vector<ProductId> ProductsWithAttributeValue(std::string_view attribute_id,
                                                    std::string_view value, size_t limit) override;
  void SetArticleAttribute(const ProductId& product, std::string_view attribute_id,
                           std::string_view value, std::string_view value_id) override;
  // The caller owns the returned manager through the unique_ptr and decides how long it lives.
  std::unique_ptr<ArticlePictureManager> NewPictureManager() override;
  // The limit planning's tables (SqlitePlanning.cpp).
  std::unique_ptr<Reader<Season>> Seasons() override;
  std::unique_ptr<Reader<GoodsGroupAssignment>> GoodsGroupAssignments() override;
  std::unique_ptr<Reader<StockMovement>> StockMovements() override;
  std::unique_ptr<Reader<VatRate>> VatRates() override;
  // Parcel numbers (SqliteBookings.h).
  std::unique_ptr<Reader<ParcelImporter>> ParcelImporters() override;
  std::unique_ptr<Reader<ParcelNumberBooking>> ParcelNumberBookings() override;
  // As with NewPictureManager, ownership of the new importer passes to the caller.
  std::unique_ptr<ParcelNumberImporter> NewParcelImporter(std::string_view name) override;

  // Currency rates, foreign numbers and app-picture bookings (SqliteAppData.h).
  std::unique_ptr<Reader<CurrencyRate>> CurrencyRates() override {
    // Each app-data method in this block returns exactly what app_data_ returns, so SqliteTables
    // adds no checks or caching of its own.
    return app_data_.CurrencyRates();
  }
  std::optional<double> CurrencyRateAt(std::string_view currency_code,
                                       std::string_view date) override {
    // The optional comes straight from app_data_, and an empty result is passed on to the caller
    // unchanged.
    return app_data_.CurrencyRateAt(currency_code, date);
  }
  std::unique_ptr<Reader<ForeignNumber>> ForeignNumbers() override {
    return app_data_.ForeignNumbers();
  }
  std::vector<ProductId> ProductsWithForeignNumber(int kind, std::string_view number) override {
    return app_data_.ProductsWithForeignNumber(kind, number);
  }
  std::unique_ptr<Reader<PairPictureBooking>> PairPictureBookings() override {
    return app_data_.PairPictureBookings();
  }
  bool BookPairPicture(const ProductId& product, std::string_view pair, int flag,
                       std::string_view file_name) override {
    return app_data_.BookPairPicture(product, pair, flag, file_name);
  }

  // Main groups, brands, outside numbers and their bookings (SqliteGroupsBrands.h).
  std::unique_ptr<Reader<MainGroup>> MainGroups() override { return groups_brands_.MainGroups(); }
  std::unique_ptr<Reader<Brand>> Brands() override { return groups_brands_.Brands(); }
  std::unique_ptr<Reader<ExternalNumber>> ExternalNumbers() override {
    return groups_brands_.ExternalNumbers();
  }
  std::optional<int64_t> CodeOfName(std::string_view list, std::string_view name) override {
    return groups_brands_.CodeOfName(list, name);
  }
  std::unique_ptr<BookingBracket> OpenBracket(int table_no) override {
    // The returned BookingBracket is owned by the caller, so its lifetime is decided there and not
    // by this object.
    return groups_brands_.OpenBracket(table_no);
  }
  void PostGoodsGroupSystem(const GoodsGroupSystem& system,
                            std::string_view record_flags) override {
    groups_brands_.PostGoodsGroupSystem(system, record_flags);
  }
  void PostGoodsGroup(const GoodsGroup& group) override { groups_brands_.PostGoodsGroup(group); }
  bool GoodsGroupExists(std::string_view system_key, std::string_view number) override {
    return groups_brands_.GoodsGroupExists(system_key, number);
  }
  std::optional<std::string> LookupExternalNumber(int number_kind,
                                                  std::string_view external_no) override {
    return groups_brands_.LookupExternalNumber(number_kind, external_no);
  }
  void StoreExternalNumber(const ExternalNumber& entry) override {
    groups_brands_.StoreExternalNumber(entry);
  }
  // Hands back, unchanged, the int64_t that groups_brands_.PostBrand returns.
  int64_t PostBrand(const Brand& brand) override { return groups_brands_.PostBrand(brand); }

 private:
  // Not owned: the referenced Database must stay alive and at the same address for as long as this
  // object, because the helper objects below were also built on it.
  Database& db_;
  // Declared after db_ and before app_data_, the same order in which the constructor's initializer
  // list names them, so members are constructed in the order the list reads.
  SqliteGroupsBrands groups_brands_;
  SqliteAppData app_data_;
};

}  // namespace vela::host::sqlite
