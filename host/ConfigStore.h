// The suite's configuration store: named settings lists filed under an address of three texts
// (context, section, entry). Names are stored and compared in upper case (ConfigName) and keep the
// rule of names (host/Names.h); the empty name is the default configuration. Configurations
// survive restarts. A failing read of the store raises ReadError, a failing write WriteError
// (BusyError when the store stays locked); see host/Error.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Error.h"
#include "host/Names.h"

namespace vela::host {

struct StoreAddress {
  std::string context;
  std::string section;
  std::string entry;
  bool operator==(const StoreAddress&) const = default;
};

class ConfigStore {
 public:
  virtual ~ConfigStore() = default;

  // Whether a configuration of that name exists at the address (name compared in upper case).
  virtual bool Exists(const StoreAddress& at, std::string_view name) = 0;
  // The settings lines of a configuration, or nothing when there is none.
  virtual std::optional<std::vector<std::string>> Load(const StoreAddress& at,
                                                       std::string_view name) = 0;
  // Creates or replaces a configuration; the owner text is kept for the suite's own dialogs. A name
  // that breaks the rule of names raises InvalidInput (CheckConfigName), and nothing is stored.
  virtual void Save(const StoreAddress& at, std::string_view name,
                    const std::vector<std::string>& lines, std::string_view owner = "0") = 0;
  // Removes a configuration; false when there was none.
  virtual bool Delete(const StoreAddress& at, std::string_view name) = 0;
  // The names of the configurations at an address, in ascending order ("" first when present).
  virtual std::vector<std::string> List(const StoreAddress& at) = 0;
  // Every address that holds configurations with a section and entry, for administration.
  virtual std::vector<StoreAddress> Addresses(std::string_view context) = 0;
};

// Byte stream to configuration text and back: Base64 (RFC 4648, standard alphabet, padded,
// without line breaks). TextToStream raises InvalidInput on malformed text.
std::string StreamToText(std::string_view bytes);
std::string TextToStream(std::string_view text);

}  // namespace vela::host
