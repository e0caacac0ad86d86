// TDaudeMDEEdit: the launcher that opens the Daude export's settings form for an initialised
// generator. The caller brackets it with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TDaudeMDEEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows TfrmDaudeMDE modally. The result is always false; callers do not use it.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
