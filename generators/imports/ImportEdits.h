// The launchers of the import settings forms: TBildImportEdit opens TfrmBildImport,
// TPaketnummernImportEdit opens TfrmPaketnummernImport, each for an initialised importer. The
// caller brackets them with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TBildImportEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows the form modally. The result is always false; callers do not use it.
  bool Execute(framework::TVODOveerator& generator) override;
};

class TPaketnummernImportEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
