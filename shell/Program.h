// The program entry of the runner after the generators are registered: interactive start or
// unattended run on the suite in VELA_HOME. Returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace vela::shell {

int RunDatenexport(const std::vector<std::string>& params);

}  // namespace vela::shell
