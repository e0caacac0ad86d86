// The suite's kind tables: per generator kind (the kind value with its top bit cleared) the
// captions, key text, importer flag, scheduler name and the entry name of its configurations.
// A failing read raises ReadError (host/Error.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vela::host {

struct KindInfo {
  int kind = 0;
  std::string display_caption;
  std::string processing_caption;
  std::string key_text;
  bool is_importer = false;
  std::string scheduler_name;
  std::string store_entry;
  std::string generator_name;  // defaults to display_caption
};

class KindTables {
 public:
  virtual ~KindTables() = default;
  // The entry of (kind & 127); nothing when the suite has no such kind.
  virtual std::optional<KindInfo> Get(uint8_t kind) = 0;
  // Every kind in ascending order.
  virtual std::vector<KindInfo> All() = 0;
};

}  // namespace vela::host
