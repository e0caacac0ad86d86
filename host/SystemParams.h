// The suite's system parameters: Boolean, integer and text values by key. A missing key gives the
// type's default (false, 0, empty). A failing read raises ReadError, a failing write WriteError
// (BusyError when the suite stays locked); see host/Error.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Error.h"
#include "platform/Text.h"

namespace vela::host {

struct SystemParam {
  std::string key;
  std::string type;  // "bool", "int" or "text"
  std::string value;
};

class SystemParams {
 public:
  virtual ~SystemParams() = default;
  virtual bool GetBool(std::string_view key) = 0;
  virtual int64_t GetInt(std::string_view key) = 0;
  virtual std::string GetText(std::string_view key) = 0;
  virtual std::optional<SystemParam> Get(std::string_view key) = 0;
  // Keys are stored in upper case. Raises InvalidInput for a value the type cannot hold.
  virtual void Set(std::string_view key, std::string_view type, std::string_view value) = 0;
  virtual std::vector<SystemParam> All() = 0;
};

// The suite's regional settings; a missing or empty parameter keeps the German default, a
// separator takes the first character of its text. Raises ReadError as the parameters do.
platform::RegionalSettings ReadRegionalSettings(SystemParams& params);

}  // namespace vela::host
