#include "shell/Interactive.h"

#include <cstdio>

namespace vela::shell {

int RunInteractive(framework::TProgrammModus mode) {
  std::fprintf(stderr,
               "datenexport: der interaktive Daten-%s ist in dieser Version noch nicht verfügbar; "
               "unbeaufsichtigt: datenexport -N:<Planername> [-L:<Benutzer>]\n",
               mode == framework::TProgrammModus::pmImport ? "Import" : "Export");
  return 2;
}

}  // namespace vela::shell
