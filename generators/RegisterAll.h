// Registers every generator of the program with its launcher, in the order the selection
// dialog lists them. Called once by the program entry before anything looks a generator up.
#pragma once

namespace vela::generators {

void RegisterAllGenerators();

}  // namespace vela::generators
