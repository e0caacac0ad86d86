#include "generators/RegisterAll.h"

#include "framework/Registry.h"

namespace vela::generators {

void RegisterAllGenerators() {
  // Each generator family adds its RegisterVODOveerator calls here, in kind order.
}

}  // namespace vela::generators
