// TFreqMessEdit: the launcher that opens the footfall export's settings form for an initialised
// generator. The caller brackets it with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TFreqMessEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows TfrmFreqMess modally; true when it closed with OK.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
