// The suite's program settings file: text values addressed by (program, section, key), e.g.
// ("STANDARD", "KLAUSER", "Lokalverzeichnis"), the folder a terminal export is copied into.
// Names compare without regard to case; a missing entry reads as the empty text. A failing read
// raises ReadError, a failing write WriteError (BusyError when the suite stays locked).
#pragma once

#include <string>
#include <string_view>

namespace vela::host {

class ProgramSettings {
 public:
  virtual ~ProgramSettings() = default;
  virtual std::string Get(std::string_view program, std::string_view section,
                          std::string_view key) = 0;
  // Stores the value, replacing an older one; an empty value removes the entry.
  virtual void Set(std::string_view program, std::string_view section, std::string_view key,
                   std::string_view value) = 0;
};

}  // namespace vela::host
