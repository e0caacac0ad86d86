/*
 * Registers each production generator class with the framework registry, pairing it with the
 * editor class given as the second argument. Several terminal generators share one editor, and the
 * association import is registered last.
 */
#include "generators/RegisterAll.h"

#include "framework/Registry.h"
#include "framework/VODOveeratorEdit.h"
#include "generators/association/RimImport.h"
#include "generators/association/RimImportEdit.h"
#include "generators/imports/BildImport.h"
#include "generators/imports/ImportEdits.h"
#include "generators/imports/PaketnummernImport.h"
#include "generators/limitplanning/Quotaplan.h"
#include "generators/limitplanning/QuotaplanForm.h"
#include "generators/mobileapp/MobileAppDataGen.h"
#include "generators/mobileapp/MobileAppForm.h"
#include "generators/staffplanning/FreqMess.h"
#include "generators/staffplanning/FreqMessEdit.h"
#include "generators/staffplanning/ZuveZEZ.h"
#include "generators/staffplanning/ZuveZEZEdit.h"
#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/DaudeMDEEdit.h"
#include "generators/terminals/MotoMDE.h"
#include "generators/terminals/MotoMDEEdit.h"
#include "generators/terminals/MotoVariants.h"
#include "generators/webshop/WebShop.h"
#include "generators/webshop/WebShopEdit.h"

namespace vela::generators {

// The number of registered classes and their order depend only on these calls. Nothing here stops
// a second call from registering everything again.
void RegisterAllGenerators() {
  // Each generator family adds its RegisterVODOveerator calls here, in kind order.
  framework::RegisterVODOveerator(TDaudeMDE::Class(), &TDaudeMDEEdit::Class());
  // TMotoMDE, TAndroidMDE, TKlauserMDE and TNBInvAuf all get TMotoMDEEdit as their editor.
  framework::RegisterVODOveerator(TMotoMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TAndroidMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TKlauserMDE::Class(), &TMotoMDEEdit::Class());
  framework::RegisterVODOveerator(TNBInvAuf::Class(), &TMotoMDEEdit::Class());
  // Until the web shop has a form of its own, the generic settings dialog edits its lines.
  framework::RegisterVODOveerator(TWebShop::Class(), &TWebShopEdit::Class());
  // The edit class for this generator is the one whose name ends in "_Edit", not a separate form
  // name.
  framework::RegisterVODOveerator(TORB_Mobile_App_DataGen::Class(),
                                  &TORB_Mobile_App_DataGen_Edit::Class());
  framework::RegisterVODOveerator(TZuveZEZ::Class(), &TZuveZEZEdit::Class());
  framework::RegisterVODOveerator(TFreqMess::Class(), &TFreqMessEdit::Class());
  framework::RegisterVODOveerator(TQuotaplan::Class(), &TQuotaplanEdit::Class());
  framework::RegisterVODOveerator(TBildImport::Class(), &TBildImportEdit::Class());
  framework::RegisterVODOveerator(TPaketnummernImport::Class(), &TPaketnummernImportEdit::Class());
  // TRIMImport is kind 59 according to its own Class(), and its editor is TRIMImportEdit.
  framework::RegisterVODOveerator(TRIMImport::Class(), &TRIMImportEdit::Class());
}

}  // namespace vela::generators
