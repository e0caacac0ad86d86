// Builds a deterministic demo suite of a German footwear retailer: branches with addresses and
// GLNs, staff, suppliers, goods groups, EU size runs, articles with features and valid EAN-13
// codes, stock, prices and goods-group prices, bookings with manufacturer's and supplier's
// numbers, and attributes with value lists. The same seed and scale give the same data.
//
// Records are streamed through the suite's record writer (host/SuiteAdmin.h) in batches, so
// memory stays flat whatever the scale. On request it adds till sales lines of past days, drawn
// apart from everything else, so that the rest of the suite stays the same with or without them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/SuiteAdmin.h"

namespace vela::tools {

struct DemoOptions {
  int64_t articles = 2000;  // the scale
  uint64_t seed = 1;
  // The day the suite is built for ("YYYY-MM-DD"): open shipments are dated around it. Empty
  // means today; with the same day, seed and scale the suite is always the same.
  std::string today;
  // Folder for the demo's article pictures (empty: no pictures); its subfolder "bildimport" gets
  // pictures for the picture import, one subfolder per matching way.
  std::filesystem::path picture_folder;
  // How many articles (the first ones) have pictures, one to four each, when there is a picture
  // folder; the picture files (a few dozen, some of camera size) and the logos of producers and
  // brands are written into it.
  int64_t pictures = 1000;
  // Folder for the demo's stored answers of the association's service (empty: none): a
  // three-level category tree in "Kategorien", brands in "Marken".
  std::filesystem::path rim_folder;
  // Days of till sales lines, ending the day before today (0: none; at most 3660); about five
  // lines per article and year.
  int sales_days = 0;
  // Document chains (web order, order, delivery, invoice, some returns) of the 90 days before
  // today; -1: one chain per two articles.
  int64_t documents = -1;
  // Called now and then with the articles written so far.
  std::function<void(int64_t done, int64_t total)> progress;
  // Called before each day of sales lines with the days written so far.
  std::function<void(int64_t done, int64_t total)> sales_progress;
};

struct DemoCounts {
  int64_t branches = 0, staff = 0, suppliers = 0, articles = 0, barcodes = 0, stock = 0, prices = 0,
          goods_group_prices = 0, labels = 0, shipment_lines = 0, pictures = 0, sales_lines = 0,
          cancelled_receipts = 0, bookings = 0, attributes = 0, import_pictures = 0,
          main_groups = 0, rim_categories = 0, rim_brands = 0, group_members = 0, history = 0,
          availability = 0, seasons = 0, assignments = 0, movements = 0, app_pictures = 0,
          tills = 0, working_times = 0, brands = 0, articles_with_pictures = 0, catalogues = 0,
          catalogue_articles = 0, logos = 0, customers = 0, documents = 0;
};

// Replaces the data families the demo fills (the sales journal among them); leaves logs and
// configurations alone. Raises std::invalid_argument for options out of range.
DemoCounts BuildDemoSuite(host::SuiteAdmin& suite, const DemoOptions& options);

// The demo's configurations of the association import (scheduler name RIMIMPORT): the name and
// the settings lines of each, importing the answers below rim_folder.
std::vector<std::pair<std::string, std::vector<std::string>>> DemoRimConfigurations(
    const std::filesystem::path& rim_folder);

// The demo's default configuration of the mobile-app export (scheduler name MOBILEAPP): three
// apps, each showing other clients, with the comparison period.
std::vector<std::string> DemoMobileAppConfiguration();

// Appends the GS1 check digit to a string of digits.
std::string WithCheckDigit(const std::string& digits);

}  // namespace vela::tools
