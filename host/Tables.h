// The suite's tables as the generators read them: one interface over every domain, so that a
// generator asks one object for any reader. The records and readers of each domain are declared
// in host/tables/ (organisation, articles, stock and prices, labels and pictures, journals,
// bookings and parcel numbers, the limit planning's seasons, group assignments and movements, main
// groups and brands with their bookings, code lists, the web-shop bookkeeping, the mobile apps'
// currency rates, foreign numbers and picture bookings, the web-shop item's details, the
// catalogues, producer brands, logos and remarks of producers and brands); how readers work and
// fail is in host/Reader.h.
//
//   host::Tables& tables = host::Current().Data();
//   auto rd = tables.Stock();
#pragma once

#include "host/Reader.h"
#include "host/tables/AppData.h"
#include "host/tables/Articles.h"
#include "host/tables/Bookings.h"
#include "host/tables/Catalogues.h"
#include "host/tables/CodeLists.h"
#include "host/tables/GroupsBrands.h"
#include "host/tables/ItemDetails.h"
#include "host/tables/Journals.h"
#include "host/tables/LabelsPictures.h"
#include "host/tables/Organisation.h"
#include "host/tables/ParcelNumbers.h"
#include "host/tables/Planning.h"
#include "host/tables/ShopBookkeeping.h"
#include "host/tables/StockPrices.h"

namespace vela::host {

class Tables : public OrganisationTables,
               public ArticleTables,
               public StockPriceTables,
               public LabelPictureTables,
               public JournalTables,
               public BookingTables,
               public ParcelNumberTables,
               public PlanningTables,
               public GroupBrandTables,
               public CodeListTables,
               public ShopBookkeepingTables,
               public AppDataTables,
               public ItemDetailTables,
               public CatalogueTables {
 public:
  ~Tables() override = default;
};

}  // namespace vela::host
