// The web-shop export's bookkeeping in the suite: the shop-export table (per generator and
// configuration, the MD5 hash of every article, catalogue article and document sent, so that a
// difference export sends only what changed), the activity register, and the one-time permission
// that lets a run through the guard against mass deletion (docs/suite-data.md, docs/webshop.md).
//
// A run never writes the shop-export table while it writes its file. It collects its bookings in
// a ShopExportStaging and hands them to ApplyShopExport in one transaction once its file is safe
// (saved, later also validated and delivered); a run that is cancelled or fails drops the staging
// and the table stays as it was.
//
//   host::ShopExportStaging staging({5, "Onlineshop-Export", "STANDARD"});
//   staging.Book('A', 100001, "100000002", hash);   // while the run writes
//   staging.Delete('A', 100007);
//   tables.ApplyShopExport(staging, context.BookingStamp());   // after the file is saved
//
// Failures: readers as in host/Reader.h; writes raise WriteError, BusyError when the suite stays
// locked by another process (host/Error.h). ApplyShopExport is all or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Reader.h"

namespace vela::host {

// Whose bookings: the generator kind, the generator name of the suite's kind table and the
// configuration name.
struct ShopExportScope {
  int generator_kind = 0;
  std::string generator_name;
  std::string config_name;
  bool operator==(const ShopExportScope&) const = default;
};

// Key: generator_kind, generator_name, config_name, object_type, object_id. object_type "A" an
// article, "K" a catalogue article, "B" a document.
struct ShopExportRecord {
  int generator_kind = 0;
  std::string generator_name, config_name;
  std::string object_type;
  int64_t object_id = 0;
  std::string object_number;  // the article number sent with the booking (empty for older rows)
  std::string hash;           // 32 lower-case hexadecimal digits
  std::string stamp, updated_at;
};

// The bookings of one run, kept compact until they are applied: per change the object's type, key,
// hash and number. Changes are applied in the order they were staged; a later change of an object
// wins.
class ShopExportStaging {
 public:
  struct Change {
    char object_type = 'A';
    bool remove = false;
    int64_t object_id = 0;
    std::array<char, 32> hash{};
    std::string object_number;
    std::string_view Hash() const { return {hash.data(), hash.size()}; }
  };

  ShopExportStaging() = default;
  explicit ShopExportStaging(ShopExportScope scope) : scope_(std::move(scope)) {}
  const ShopExportScope& Scope() const { return scope_; }
  void SetScope(ShopExportScope scope) { scope_ = std::move(scope); }

  // Books the object with its hash (32 hexadecimal digits; raises InvalidInput otherwise).
  void Book(char object_type, int64_t object_id, std::string_view object_number,
            std::string_view hash);
  // Deletes the object's booking.
  void Delete(char object_type, int64_t object_id);
  // Forgets every staged change (a run that keeps nothing).
  void Clear() { changes_.clear(); }
  bool Empty() const { return changes_.empty(); }
  size_t Size() const { return changes_.size(); }
  const std::vector<Change>& Changes() const { return changes_; }

 private:
  ShopExportScope scope_;
  std::vector<Change> changes_;
};

// Key: seq.
struct Activity {
  int64_t seq = 0;
  std::string activity, user;
  int value = 0;
  std::string started_at, ended_at;  // ended_at empty while it runs
};

class ShopBookkeepingTables {
 public:
  virtual ~ShopBookkeepingTables() = default;
  virtual std::unique_ptr<Reader<ShopExportRecord>> ShopExport() = 0;
  // Applies the staged changes of the staging's scope in one transaction: a booking inserts or
  // replaces the record (hash, number, the stamp, the time), a deletion removes it. Writes
  // nothing else, so no log entry ever waits for it.
  virtual void ApplyShopExport(const ShopExportStaging& staging, std::string_view stamp) = 0;

  // The activity register: an activity starts (its number is returned) and ends.
  virtual int64_t StartActivity(std::string_view activity, std::string_view user, int value) = 0;
  virtual void EndActivity(int64_t seq) = 0;
  virtual std::unique_ptr<Reader<Activity>> Activities() = 0;

  // The one-time permission for a run of the scope to pass the guard against mass deletion.
  virtual void AllowDeletions(const ShopExportScope& scope) = 0;
  virtual bool DeletionsAllowed(const ShopExportScope& scope) = 0;
  // Uses the permission up; true when there was one.
  virtual bool TakeDeletionPermission(const ShopExportScope& scope) = 0;
};

}  // namespace vela::host
