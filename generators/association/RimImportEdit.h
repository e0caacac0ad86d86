// TRIMImportEdit: the launcher that opens the association import's settings form for an
// initialised generator. The caller brackets it with Init and Done.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TRIMImportEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows TfrmRIMImport modally; true when it closed with OK.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
