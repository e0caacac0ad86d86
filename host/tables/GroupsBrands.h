// The suite's main groups, brands and the map of outside numbers to the suite's keys, and the
// bookings an import makes into them and into the goods-group systems and goods groups
// (docs/suite-data.md). Readers and their errors as in host/Reader.h; a booking that the suite
// refuses raises WriteError, a suite that stays locked by another process BusyError.
//
//   auto bracket = tables.OpenBracket(host::kBrandTable);  // one transaction
//   {
//     auto one = tables.OpenBracket(host::kBrandTable);   // a savepoint inside it
//     const int64_t id = tables.PostBrand({.name = "Lauf"});
//     tables.StoreExternalNumber({host::kExternalBrand, "512", std::to_string(id), 1});
//     one->Commit();
//   }
//   bracket->Commit();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/Reader.h"
#include "host/tables/Articles.h"

namespace vela::host {

// Key: key. The table's order is the key order.
struct MainGroup {
  std::string key, name;
};

// Key: id.
struct Brand {
  int64_t id = 0;
  std::string name, description, url, email;
  std::string last_modified;  // "YYYY-MM-DD" or empty
  int flag = 0;
};

// Key: number_kind, external_no.
struct ExternalNumber {
  int number_kind = 0;
  std::string external_no;   // the outside number as decimal text
  std::string internal_key;  // a goods group's number, a brand's id as text
  int flag = 0;
};

// The kinds of outside numbers (code list "external_number_kind").
inline constexpr int kExternalCategory = 1;
inline constexpr int kExternalBrand = 2;
// The suite's table number of the brands (the bracket around brand bookings).
inline constexpr int kBrandTable = 55;

// Bookings inside a bracket stay only when it is committed; a bracket that ends without Commit
// gives them up. The outermost open bracket is one transaction of the suite (it waits for a
// suite locked by another process and raises BusyError when the lock stays); a bracket opened
// while another is open is part of it and can be given up alone (a savepoint). Brackets end in
// the reverse order of their opening.
class BookingBracket {
 public:
  virtual ~BookingBracket() = default;
  // Raises WriteError (BusyError) when the suite does not take the bookings.
  virtual void Commit() = 0;
};

class GroupBrandTables {
 public:
  virtual ~GroupBrandTables() = default;
  virtual std::unique_ptr<Reader<MainGroup>> MainGroups() = 0;
  virtual std::unique_ptr<Reader<Brand>> Brands() = 0;
  virtual std::unique_ptr<Reader<ExternalNumber>> ExternalNumbers() = 0;
  // The code of the entry of a code list that has this name (exactly); nothing when none.
  virtual std::optional<int64_t> CodeOfName(std::string_view list, std::string_view name) = 0;

  // Opens a bracket around the bookings of a table (a suite table number, kBrandTable).
  virtual std::unique_ptr<BookingBracket> OpenBracket(int table_no) = 0;

  // Books a goods-group system: a new one is made (not the default system); an existing one
  // takes the name, the pattern and the record flags and keeps the rest (is_default among them).
  virtual void PostGoodsGroupSystem(const GoodsGroupSystem& system,
                                    std::string_view record_flags) = 0;
  // Books a goods group: a new one is made; an existing one takes the text and the main group
  // and keeps its hierarchy text.
  virtual void PostGoodsGroup(const GoodsGroup& group) = 0;
  // Whether the system holds a goods group of this number.
  virtual bool GoodsGroupExists(std::string_view system_key, std::string_view number) = 0;

  // The internal key stored for an outside number; nothing when none is stored.
  virtual std::optional<std::string> LookupExternalNumber(int number_kind,
                                                          std::string_view external_no) = 0;
  // Stores the entry, replacing one of the same kind and number.
  virtual void StoreExternalNumber(const ExternalNumber& entry) = 0;

  // Books a brand and returns its id. With id 0, or an id the suite no longer has, a new brand
  // is made with a new id; an existing one takes the name, the description, the flag and the
  // date of the last change, and keeps its web address and e-mail.
  virtual int64_t PostBrand(const Brand& brand) = 0;
};

}  // namespace vela::host
