/*
 * Builds regional settings from the DEZIMALTRENNER, TAUSENDERTRENNER, ZEITTRENNER and DATUMSFORMAT
 * parameters, keeping each default whose text is empty.
 */
#include "host/SystemParams.h"

namespace vela::host {

platform::RegionalSettings ReadRegionalSettings(SystemParams& params) {
  platform::RegionalSettings r;
  auto zeichen = [&](std::string_view key, char& out) {
    const std::string text = params.GetText(key);
    // Only the first byte counts, so a text of ",x" sets ','.
    if (!text.empty()) out = text.front();
  };
  zeichen("DEZIMALTRENNER", r.decimal_separator);
  zeichen("TAUSENDERTRENNER", r.thousands_separator);
  zeichen("ZEITTRENNER", r.time_separator);
  std::string datum = params.GetText("DATUMSFORMAT");
  if (!datum.empty()) r.date_format = std::move(datum);
  return r;
}

}  // namespace vela::host
