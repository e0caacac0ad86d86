// Builds a deterministic demo suite of a German footwear retailer: branches with addresses and
// GLNs, staff, suppliers, goods groups, EU size runs, articles with features and valid EAN-13
// codes, stock, prices and goods-group prices. The same seed and scale give the same data.
//
// Rows are streamed through prepared statements in batched transactions, so memory stays flat
// whatever the scale.
#pragma once

#include <cstdint>
#include <functional>

#include "host/sqlite/Database.h"

namespace vela::tools {

struct DemoOptions {
  int64_t articles = 2000;  // the scale
  uint64_t seed = 1;
  // Called now and then with the articles written so far.
  std::function<void(int64_t done, int64_t total)> progress;
};

struct DemoCounts {
  int64_t branches = 0, staff = 0, suppliers = 0, articles = 0, barcodes = 0, stock = 0,
          prices = 0, goods_group_prices = 0;
};

// Replaces the data families the demo fills; leaves logs and configurations alone.
DemoCounts BuildDemoSuite(host::sqlite::Database& db, const DemoOptions& options);

// Appends the GS1 check digit to a string of digits.
std::string WithCheckDigit(const std::string& digits);

}  // namespace vela::tools
