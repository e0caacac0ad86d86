#include "generators/RegisterAll.h"

#include "framework/Registry.h"
#include "framework/VODOveeratorEdit.h"
#include "generators/association/RimImport.h"
#include "generators/association/RimImportEdit.h"
#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/DaudeMDEEdit.h"
#include "generators/terminals/MotoMDE.h"
#include "generators/terminals/MotoMDEEdit.h"
#include "generators/terminals/MotoVariants.h"

namespace vela::generators {

void RegisterAllGenerators() {
  // Each generator family adds its RegisterVODOveerator calls here, in kind order.
  framework::RegisterVODOveerator(TDaudeMDE::Class(), &TDaudeMDEEdit::Class());
  framework::RegisterVODOveerator(TMotoMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TAndroidMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TKlauserMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TNBInvAuf::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TRIMImport::Class(), &TRIMImportEdit::Class());
}

}  // namespace vela::generators
