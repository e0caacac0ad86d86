// Small types shared by the runner, the generators and their settings.
#pragma once

#include <cstdint>

namespace vela::framework {

// Whether the program works as exporter or importer.
enum class TProgrammModus { pmImport, pmExport };

// A point in time as the suite passes periods: days since 1899-12-30, the fraction being the
// time of day. 0 means "no date".
using TDateTime = double;

}  // namespace vela::framework
