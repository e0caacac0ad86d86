// TZuveZEZEdit: the launcher that opens the staff-planning export's settings form for an
// initialised generator. The caller brackets it with Init and Done, which save what OK took over.
#pragma once

#include "framework/VODOveeratorEdit.h"

namespace vela::generators {

class TZuveZEZEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows TfrmZuveZEZ modally; true when it closed with OK.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
