#include "generators/RegisterAll.h"

#include "framework/Registry.h"
#include "framework/VODOveeratorEdit.h"
#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/DaudeMDEEdit.h"
#include "generators/terminals/MotoMDE.h"
#include "generators/terminals/MotoVariants.h"

namespace vela::generators {

void RegisterAllGenerators() {
  // Each generator family adds its RegisterVODOveerator calls here, in kind order.
  framework::RegisterVODOveerator(TDaudeMDE::Class(), &TDaudeMDEEdit::Class());
  // The generic settings dialog until the tagged file has its own settings form.
  framework::RegisterVODOveerator(TMotoMDE::Class(), &framework::TVODOveeratorEdit::Class());
  framework::RegisterVODOveerator(TAndroidMDE::Class(), &framework::TVODOveeratorEdit::Class());
  framework::RegisterVODOveerator(TKlauserMDE::Class(), &framework::TVODOveeratorEdit::Class());
  framework::RegisterVODOveerator(TNBInvAuf::Class(), &framework::TVODOveeratorEdit::Class());
}

}  // namespace vela::generators
