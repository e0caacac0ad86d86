/*
 * Replaces only the first "%s" with the passed text; with no placeholder, a non-empty passed text
 * follows ": ", and an empty one leaves the catalogue text as it is.
 */
#include "host/Logs.h"

namespace vela::host {

std::string FormatCatalogueText(std::string_view catalogue_text, std::string_view passed) {
  std::string out(catalogue_text);
  auto pos = out.find("%s");
  if (pos != std::string::npos) {
    out.replace(pos, 2, passed);
  } else if (!passed.empty()) {
    out += ": ";
    out += passed;
  }
  return out;
}

}  // namespace vela::host
