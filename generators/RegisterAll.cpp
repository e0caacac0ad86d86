#include "generators/RegisterAll.h"

#include "framework/Registry.h"
#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/DaudeMDEEdit.h"

namespace vela::generators {

void RegisterAllGenerators() {
  // Each generator family adds its RegisterVODOveerator calls here, in kind order.
  framework::RegisterVODOveerator(TDaudeMDE::Class(), &TDaudeMDEEdit::Class());
}

}  // namespace vela::generators
