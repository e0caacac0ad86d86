// The interactive runner (main window in the browser). Not part of this build yet: it says so
// and ends with status 2.
#pragma once

#include "framework/Types.h"

namespace vela::shell {

int RunInteractive(framework::TProgrammModus mode);

}  // namespace vela::shell
