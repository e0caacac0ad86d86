// What the mobile-app export and its picture intake read and book beside the journal: the
// currency calculator's rates into the home currency, the articles' foreign numbers (kind 7: the
// number pair of an app picture of goods without an article), the bookings of such pictures, and
// the date of the comparison period (docs/suite-data.md). Readers and their errors as in
// host/Reader.h.
//
//   std::optional<double> r = tables.CurrencyRateAt("CHF", "2026-03-02");  // CHF -> home
//   auto products = tables.ProductsWithForeignNumber(7, "12-345");
//   tables.BookPairPicture(products.back(), "12-345", 0, "noart_0012_0345_….jpg");
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"
#include "host/tables/Bookings.h"

namespace vela::host {

// Key: currency_code, valid_from. rate: home-currency units per one unit of the currency.
struct CurrencyRate {
  std::string currency_code;
  std::string valid_from;  // YYYY-MM-DD
  double rate = 0;
};

// Key: kind, number, article_id, owner_no.
struct ForeignNumber {
  int64_t article_id = 0;
  int kind = 0;
  int owner_no = 0;
  std::string number;
};

// The foreign-number kind of the number pairs of app pictures.
inline constexpr int kForeignNumberPair = 7;

// Key: seq (booking order).
struct PairPictureBooking {
  int64_t seq = 0;
  int64_t article_id = 0;
  std::string pair;  // "a-b"
  int flag = 0;
  std::string file_name;
  std::string booked_at;
};

// The comparison period's day of a day: 364 days before, so that it falls on the same weekday.
inline std::chrono::sys_days ComparisonDate(std::chrono::sys_days day) {
  return day - std::chrono::days{364};
}

class AppDataTables {
 public:
  virtual ~AppDataTables() = default;
  virtual std::unique_ptr<Reader<CurrencyRate>> CurrencyRates() = 0;
  // The currency calculator: the rate of the row with the latest valid_from not after date
  // ("YYYY-MM-DD"); nothing when the currency has no rate by then. Raises ReadError.
  virtual std::optional<double> CurrencyRateAt(std::string_view currency_code,
                                               std::string_view date) = 0;

  virtual std::unique_ptr<Reader<ForeignNumber>> ForeignNumbers() = 0;
  // The foreign-number manager: the products of the articles carrying the number of that kind, in
  // article order. Raises ReadError.
  virtual std::vector<ProductId> ProductsWithForeignNumber(int kind, std::string_view number) = 0;

  virtual std::unique_ptr<Reader<PairPictureBooking>> PairPictureBookings() = 0;
  // The booking service for pictures of goods without an article: books (product's article,
  // pair, file name) once; a repeat books nothing and answers true as well. False when no article
  // has the product. Raises WriteError (BusyError when the suite stays locked).
  virtual bool BookPairPicture(const ProductId& product, std::string_view pair, int flag,
                               std::string_view file_name) = 0;
};

}  // namespace vela::host
