/*
 * Stages a shop-export run's bookings and deletions as Change entries appended in call order; Book
 * checks the hash before building its entry, so a rejected hash leaves the list unchanged.
 */
#include "host/tables/ShopBookkeeping.h"

#include <algorithm>

#include "host/Error.h"

namespace vela::host {

namespace {
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace

void ShopExportStaging::Book(char object_type, int64_t object_id, std::string_view object_number,
                             std::string_view hash) {
  if (hash.size() != 32 || !std::all_of(hash.begin(), hash.end(), IsHex)) {
    throw InvalidInput("a shop-export hash has 32 hexadecimal digits");
  }
  Change c;
  c.object_type = object_type;
  c.object_id = object_id;
  // The length check guarantees exactly 32 characters, so this copy fills the fixed array exactly
  // without overrunning it.
  std::copy(hash.begin(), hash.end(), c.hash.begin());
  c.object_number = object_number;
  changes_.push_back(std::move(c));
}

void ShopExportStaging::Delete(char object_type, int64_t object_id) {
  Change c;
  c.object_type = object_type;
  c.object_id = object_id;
  c.remove = true;
  changes_.push_back(std::move(c));
}

}  // namespace vela::host
